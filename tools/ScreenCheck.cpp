/*
 * Passes ServicesConfig::Read to ReadTableSection as the parser of the playerServices section and
 * returns what that gives.
 */
#include "tools/ScreenCheck.h"

#include "tools/TableSection.h"

namespace tools {

std::optional<app::ServicesConfig> CheckScreen(const std::filesystem::path& configFile, std::vector<PackFault>& faults) {
  return ReadTableSection(configFile, "playerServices", faults, [](engine::FieldReader& config) { return app::ServicesConfig::Read(config); });
}

}  // namespace tools
