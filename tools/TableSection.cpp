#include "tools/TableSection.h"

#include <fstream>
#include <sstream>

namespace tools::detail {

std::optional<nlohmann::json> TableWithSection(const std::filesystem::path& configFile, const std::string& section) {
  std::ifstream in(configFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  try {
    nlohmann::json root = engine::ParseStrictJson(text.str(), configFile.string());
    if (!root.is_object() || !root.contains(section)) return std::nullopt;
    return root;
  } catch (const engine::FieldError&) {
    return std::nullopt;  // the pack table's reader reports a document the parser refuses
  }
}

}  // namespace tools::detail
