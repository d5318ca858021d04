/*
 * Reads the level pack table and the two server addresses from top-level keys, and finds the pack
 * that lists a given level. The reader passed in is the caller's and is not finished here.
 */
#include "app/config/LevelPacksConfig.h"

#include <algorithm>

#include "content/PackTable.h"
#include "engine/base/FieldReader.h"
#include "engine/base/HttpAddress.h"

namespace app {

namespace {

using nlohmann::json;

std::string BaseUrl(engine::FieldReader& game, const std::string& field) {
  std::string url = game.Text(field);
  if (!engine::IsHttpAddress(url)) game.Fail(field, "must be an http:// or https:// address");
  if (url.back() != '/') game.Fail(field, "must end with '/'");
  return url;
}

LevelPackInfo ReadPack(engine::FieldReader& pack) {
  LevelPackInfo info;
  info.id = pack.Text("id");
  if (info.id.empty()) pack.Fail("id", "must be a non-empty text");
  // An empty id has its own message above, so this one is about the characters.
  if (!PackTable::IsValidPackId(info.id)) pack.Fail("id", "must be a plain file name (letters, digits, '.', '_', '-')");
  info.isIncludedInBuilt = pack.Bool("isIncludedInBuilt");
  // Each level is checked with its own path, so a bad number is reported at its element and not at
  // the list as a whole.
  pack.List("levels", [&](const json& level, const std::string& path) {
    info.levels.push_back(static_cast<int>(engine::FieldReader::WholeNumber(level, 1, 1000000, pack.origin(), path)));
  });
  return info;
}

}  // namespace

LevelPacksConfig LevelPacksConfig::Read(engine::FieldReader& game) {
  LevelPacksConfig c;
  const json& table = game.Require("LevelPackInfos");
  if (!table.is_array() || table.empty()) game.Fail("LevelPackInfos", "must be a non-empty list of packs");
  game.Objects("LevelPackInfos", [&](engine::FieldReader& pack, std::size_t) { c.LevelPackInfos.push_back(ReadPack(pack)); });
  c.levelPackServerUrl = BaseUrl(game, "levelPackServerUrl");
  c.localTestServerUrl = BaseUrl(game, "localTestServerUrl");
  return c;
}

// Packs are searched in file order, so a level listed by two packs belongs to the first. The
// pointer goes into LevelPackInfos and must not outlive that vector or a change to it.
const LevelPackInfo* LevelPacksConfig::PackOf(int level) const {
  for (auto& p : LevelPackInfos)
    if (std::find(p.levels.begin(), p.levels.end(), level) != p.levels.end()) return &p;
  return nullptr;
}

}  // namespace app
