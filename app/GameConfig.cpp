#include "app/GameConfig.h"


#include "core/LevelManager.h"
#include "engine/base/FileBytes.h"

namespace app {

namespace {

// The levels asked for by number (every one, and the first of each group fetched in advance) must
// have a pack, or the game would wait for ever on the download panel.
void RequireAPackForEveryLevel(const GameConfig& c, const engine::FieldReader& game) {
  for (int level = 1; level <= c.levels.totalNumberOfLevels; ++level)
    if (!c.levelPacks.PackOf(level)) game.Fail("LevelPackInfos", "level " + std::to_string(level) + " is in no pack");
  for (int level : LevelManager::kLevelsFetchedInAdvance)
    if (!c.levelPacks.PackOf(level)) game.Fail("LevelPackInfos", "level " + std::to_string(level) + " (fetched in advance) is in no pack");
}

// The packs the app ships, the skins' models, the home's and the screen's pictures share the
// built-in files folder.
void RequireTheModelsFileToStandApart(const GameConfig& c, const engine::FieldReader& game) {
  for (const LevelPackInfo& pack : c.levelPacks.LevelPackInfos) {
    if (pack.id == c.skins.modelsFile)
      game.Fail("skins", "modelsFile '" + c.skins.modelsFile + "' is also the id of a pack; the two files would be one");
    if (pack.id == c.home.picturesFile)
      game.Fail("home", "picturesFile '" + c.home.picturesFile + "' is also the id of a pack; the two files would be one");
    if (pack.id == c.services.picturesFile)
      game.Fail("playerServices", "picturesFile '" + c.services.picturesFile + "' is also the id of a pack; the two files would be one");
  }
  if (c.home.picturesFile == c.skins.modelsFile)
    game.Fail("home", "picturesFile '" + c.home.picturesFile + "' is also the skins' modelsFile; the two files would be one");
  if (c.services.picturesFile == c.skins.modelsFile || c.services.picturesFile == c.home.picturesFile)
    game.Fail("playerServices", "picturesFile '" + c.services.picturesFile + "' is also the skins' modelsFile or the home's picturesFile; the two files would be one");
}

// The home figure is dressed by the worn skin's index, so it shows one ready-made model per skin.
void RequireAHomeFigurePerSkin(const GameConfig& c, const engine::FieldReader& game) {
  if (c.home.figures.size() != c.skins.skins.size())
    game.Fail("home", "figures names " + std::to_string(c.home.figures.size()) + " figures, the skins' catalogue holds " +
                          std::to_string(c.skins.skins.size()) + " skins; the home shows one per skin");
}

}  // namespace

GameConfig GameConfig::Load(const std::filesystem::path& file) {
  // A regular file within its limit only: a FIFO or a device given for it must not hang or exhaust the start.
  const engine::FileContents text = engine::ReadRegularFile(file, kMaxFileBytes);
  if (!text.whole) throw ConfigError(file.string(), "", text.Fault());
  return Parse(text.bytes, file.string());
}

GameConfig GameConfig::Parse(std::string_view text, const std::string& origin) {
  nlohmann::json root = engine::ParseStrictJson(text, origin);
  engine::FieldReader game(root, origin);
  GameConfig c;
  c.levels = LevelsConfig::Read(game);
  c.levelPacks = LevelPacksConfig::Read(game);
  c.stageFlow = StageFlowConfig::Read(game);
  c.economy = EconomyConfig::Read(game);
  c.gameplayPanel = GameplayPanelConfig::Read(game);
  c.failPanels = FailPanelsConfig::Read(game);
  c.levelSelect = LevelSelectConfig::Read(game);
  c.ads = AdsConfig::Read(game);
  c.services = ServicesConfig::Read(game);
  c.home = HomeContent::Read(game);
  c.skins = SkinCatalogue::Read(game);
  game.Finish();
  RequireAPackForEveryLevel(c, game);
  RequireTheModelsFileToStandApart(c, game);
  RequireAHomeFigurePerSkin(c, game);
  return c;
}

}  // namespace app
