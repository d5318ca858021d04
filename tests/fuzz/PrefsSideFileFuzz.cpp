// Feeds arbitrary text to the preferences side file's reader (prefs.sqlite.unsaved). A refusal
// (with its message) is the expected answer to nearly every input; changes that are accepted must
// encode to text that decodes to the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/PrefsSideFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<engine::PrefsChanges> changes = engine::PrefsSideFile::Decode(text, error);
  if (!changes) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const std::string encoded = engine::PrefsSideFile::Encode(*changes);
  std::optional<engine::PrefsChanges> again = engine::PrefsSideFile::Decode(encoded, error);
  if (!again || engine::PrefsSideFile::Encode(*again) != encoded) std::abort();
  return 0;
}
