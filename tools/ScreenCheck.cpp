#include "tools/ScreenCheck.h"

#include <fstream>
#include <sstream>

#include "engine/base/FieldReader.h"

namespace tools {

std::optional<app::ServicesConfig> CheckScreen(const std::filesystem::path& configFile, std::vector<PackFault>& faults) {
  const std::string origin = configFile.string();
  try {
    std::ifstream in(configFile, std::ios::binary);
    if (!in) return std::nullopt;  // the pack table's reader has said so already
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json root = engine::ParseStrictJson(text.str(), origin);
    if (!root.is_object() || !root.contains("playerServices")) return std::nullopt;
    engine::FieldReader config(root, origin);
    return app::ServicesConfig::Read(config);
  } catch (const engine::FieldError& e) {
    // A document the parser refuses is the pack table's fault to report; a bad section is ours.
    if (e.field.rfind("playerServices", 0) == 0) faults.push_back(PackFault::OfTable(e));
  }
  return std::nullopt;
}

}  // namespace tools
