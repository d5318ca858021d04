#include "tools/TableSection.h"
#include "engine/base/FileBytes.h"


namespace tools::detail {

std::optional<nlohmann::json> TableWithSection(const std::filesystem::path& configFile, const std::string& section) {
  const std::optional<std::string> text = engine::ReadFileBytes(configFile);
  if (!text) return std::nullopt;
  try {
    nlohmann::json root = engine::ParseStrictJson(*text, configFile.string());
    if (!root.is_object() || !root.contains(section)) return std::nullopt;
    return root;
  } catch (const engine::FieldError&) {
    return std::nullopt;  // the pack table's reader reports a document the parser refuses
  }
}

}  // namespace tools::detail
