#pragma once
// One section of the game's configuration file (the file the content tool reads its pack table
// from), read by the game's own reader of that section. A file without the section (a bare pack
// table), or one that cannot be read or parsed, gives nothing and no fault: the pack table's reader
// reports the file's own faults. A fault inside the section is appended to `faults` and gives nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FieldReader.h"
#include "tools/PackFault.h"

namespace tools {

namespace detail {
// The parsed file when it holds `section`.
std::optional<nlohmann::json> TableWithSection(const std::filesystem::path& configFile, const std::string& section);
}  // namespace detail

// `read(FieldReader& root)` reads the section through the game's reader and returns what the tool
// keeps of it.
template <class Read>
auto ReadTableSection(const std::filesystem::path& configFile, const std::string& section, std::vector<PackFault>& faults, Read read)
    -> std::optional<decltype(read(std::declval<engine::FieldReader&>()))> {
  try {
    const std::optional<nlohmann::json> root = detail::TableWithSection(configFile, section);
    if (!root) return std::nullopt;
    engine::FieldReader config(*root, configFile.string());
    return read(config);
  } catch (const engine::FieldError& e) {
    if (e.field.rfind(section, 0) == 0) faults.push_back(PackFault::OfTable(e));
  }
  return std::nullopt;
}

}  // namespace tools
