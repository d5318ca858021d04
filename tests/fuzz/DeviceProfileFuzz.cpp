// Feeds arbitrary text to the device profile's reader (--device FILE). A refusal (FieldError) is
// the expected answer to nearly every input; anything else escaping, a crash or a sanitizer report
// is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/FieldReader.h"
#include "engine/services/DeviceProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    engine::DeviceProfile::Parse(text, "fuzz");
  } catch (const engine::FieldError&) {
  }
  return 0;
}
