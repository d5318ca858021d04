// Feeds arbitrary text to the driver as a script (`tobin headless --script`), one command a line,
// against the real app on a data folder of its own. A wrong line is an error line on the output and
// the script goes on; anything escaping, a crash or a sanitizer report is a fault.
//
// Each input starts the app, so this target is slow (a few inputs a second); long waits are cut
// down first (a "wait 100000" is a valid command that would only spend the fuzzer's time).
// The app's files come from TOBIN_FUZZ_ASSETS, else the developer build's (build/assets).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "app/HeadlessDriver.h"

namespace {

std::string Tamed(std::string_view input) {
  std::istringstream in{std::string(input)};
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    if (command == "wait" || command == "frames" || command == "clock") {
      char* end = nullptr;
      const double value = std::strtod(argument.c_str(), &end);
      if (end != argument.c_str() && !(value <= 3)) line = command + " 1";
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  static const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "tobin-driver-fuzz";
  static const std::filesystem::path assets =
      std::getenv("TOBIN_FUZZ_ASSETS") ? std::filesystem::path(std::getenv("TOBIN_FUZZ_ASSETS"))
                                       : std::filesystem::path(TOBIN_SOURCE_DIR) / "build" / "assets";
  app::DriverOptions o;
  o.dataDir = dataDir;
  o.assetsDir = assets;
  o.script = "fuzz";
  std::istringstream script(Tamed(std::string_view(reinterpret_cast<const char*>(data), size)));
  std::ostringstream out, err;
  app::RunHeadless(o, script, out, err);
  return 0;
}
