/*
 * Turns the configuration's pack list into LevelPackInfo rows and answers which pack holds a
 * level. Read loads and parses the file, then hands its reader to ReadPacks, which a caller with a
 * reader of its own can use directly. The first fault ends the reading with an exception, so no
 * partial table is returned.
 */
#include "content/PackTable.h"
#include "engine/base/FileBytes.h"

#include <algorithm>
#include <set>

namespace {

using engine::FieldError;
using engine::FieldReader;
using nlohmann::json;

LevelPackInfo ReadPack(FieldReader& r) {
  LevelPackInfo p;
  p.id = r.Text("id");
  if (!PackTable::IsValidPackId(p.id))
    r.Fail("id", "'" + engine::Excerpt(p.id) + "' is not a usable file name ([A-Za-z0-9._-]+, not starting with '.')");
  p.isIncludedInBuilt = r.Bool("isIncludedInBuilt");
  r.List("levels", [&](const json& v, const std::string& path) {
    // The range check comes before the cast, so the number fits 32 bits.
    p.levels.push_back(static_cast<std::int32_t>(FieldReader::WholeNumber(v, 1, PackTable::kMaxLevel, r.origin(), path)));
  });
  return p;
}

}  // namespace

std::vector<LevelPackInfo> PackTable::ReadPacks(FieldReader& config) {
  std::vector<LevelPackInfo> packs;
  std::set<std::string> ids;
  config.Objects("LevelPackInfos", [&](FieldReader& r, std::size_t) {
    LevelPackInfo p = ReadPack(r);
    // Two entries with one id would be one file written twice; the game would only ever use the first.
    if (!ids.insert(p.id).second) r.Fail("id", "'" + p.id + "' is used by an earlier pack");
    // The set holds its own copy of the id, so moving the row away leaves the duplicate test
    // intact.
    packs.push_back(std::move(p));
  });
  if (packs.empty()) config.Fail("LevelPackInfos", "must list at least one pack");
  return packs;
}

PackTable PackTable::Read(const std::filesystem::path& file) {
  const engine::FileContents text = engine::ReadRegularFile(file, kMaxFileBytes);
  if (!text.whole) throw FieldError(file.string(), "", text.Fault());
  json root = engine::ParseStrictJson(text.bytes, file.string());
  FieldReader r(root, file.string());
  PackTable t;
  t.packs = ReadPacks(r);
  // An absent key leaves the optional empty, so callers can tell "not given" from a value.
  if (r.Has("stageMarks")) t.stageMarks = static_cast<int>(r.Int("stageMarks", 1, 1000));
  if (r.Has("totalNumberOfLevels")) t.totalNumberOfLevels = static_cast<int>(r.Int("totalNumberOfLevels", 1, kMaxLevel));
  return t;
}

// With no '/' allowed and no leading dot, an id such as "../x" or ".." can't name another
// directory.
bool PackTable::IsValidPackId(const std::string& id) {
  if (id.empty() || id.front() == '.') return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// The pointer goes into `packs` and is valid until that vector changes.
const LevelPackInfo* PackTable::PackOf(int level) const {
  for (auto& p : packs)
    if (std::find(p.levels.begin(), p.levels.end(), level) != p.levels.end()) return &p;
  return nullptr;
}
