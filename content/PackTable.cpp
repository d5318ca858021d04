#include "content/PackTable.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace tools {

namespace {

using nlohmann::json;

// A fault inside the file: `key` is the top-level key it concerns, `field` the place below it.
struct TableError {
  std::string key;
  std::string field;
  std::string what;
};

PackInfo ReadPack(const json& j, const std::string& where) {
  if (!j.is_object()) throw TableError{"LevelPackInfos", where, "must be an object"};
  PackInfo p;
  if (!j.contains("id") || !j.at("id").is_string()) throw TableError{"LevelPackInfos", where + ".id", "must be a text"};
  p.id = j.at("id").get<std::string>();
  if (!PackTable::IsValidPackId(p.id))
    throw TableError{"LevelPackInfos", where + ".id", "'" + p.id + "' is not a usable file name ([A-Za-z0-9._-]+, not starting with '.')"};
  if (j.contains("isIncludedInBuilt")) {
    if (!j.at("isIncludedInBuilt").is_boolean()) throw TableError{"LevelPackInfos", where + ".isIncludedInBuilt", "must be true or false"};
    p.isIncludedInBuilt = j.at("isIncludedInBuilt").get<bool>();
  }
  if (!j.contains("levels") || !j.at("levels").is_array()) throw TableError{"LevelPackInfos", where + ".levels", "must be a list"};
  for (auto& v : j.at("levels")) {
    if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1000000)
      throw TableError{"LevelPackInfos", where + ".levels", "holds " + v.dump() + ", not a level number"};
    p.levels.push_back(v.get<int>());
  }
  return p;
}

PackTable ReadTable(const json& root) {
  if (!root.is_object()) throw TableError{"-", "-", "the file must hold a JSON object"};
  if (!root.contains("LevelPackInfos") || !root.at("LevelPackInfos").is_array())
    throw TableError{"LevelPackInfos", "-", "must be a list"};
  PackTable t;
  std::set<std::string> ids;
  auto& list = root.at("LevelPackInfos");
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string where = "[" + std::to_string(i) + "]";
    PackInfo p = ReadPack(list[i], where);
    // Two entries with one id would write one file twice; the game would only ever use the first.
    if (!ids.insert(p.id).second) throw TableError{"LevelPackInfos", where + ".id", "'" + p.id + "' is used by an earlier pack"};
    t.packs.push_back(std::move(p));
  }
  if (root.contains("stageMarks")) {
    auto& m = root.at("stageMarks");
    if (!m.is_number_integer() || m.get<long long>() < 1 || m.get<long long>() > 1000)
      throw TableError{"stageMarks", "-", "must be a positive whole number"};
    t.stageMarks = m.get<int>();
  }
  if (root.contains("totalNumberOfLevels")) {
    auto& n = root.at("totalNumberOfLevels");
    if (!n.is_number_integer() || n.get<long long>() < 1 || n.get<long long>() > 1000000)
      throw TableError{"totalNumberOfLevels", "-", "must be a positive whole number"};
    t.totalNumberOfLevels = n.get<int>();
  }
  return t;
}

}  // namespace

bool PackTable::IsValidPackId(const std::string& id) {
  if (id.empty() || id.front() == '.') return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

const PackInfo* PackTable::PackOf(int level) const {
  for (auto& p : packs)
    if (std::find(p.levels.begin(), p.levels.end(), level) != p.levels.end()) return &p;
  return nullptr;
}

std::optional<PackTable> PackTable::Read(const std::filesystem::path& file, std::vector<PackFault>& faults) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    faults.push_back({file.string(), "-", "-", "cannot be opened"});
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return ReadTable(json::parse(text.str()));
  } catch (const json::exception& e) {
    faults.push_back({file.string(), "-", "-", std::string("not valid JSON: ") + e.what()});
  } catch (const TableError& e) {
    faults.push_back({file.string(), e.key, e.field, e.what});
  }
  return std::nullopt;
}

}  // namespace tools
