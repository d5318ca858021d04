#pragma once
// The values the game scene takes from assets/game.json: the designers' knobs. Loading refuses a
// malformed or incomplete file, or a key nobody reads, with a message naming the file, the field
// and the fault.
//
// The file is grouped by subsystem in code: each section's keys have a struct under app/config/
// that reads them through the one FieldReader of the file (its Read), which the builder under
// app/scene/ copies into the components it builds and the content tool may read without the
// builders. The first keys stay at the file's top level, where the content tool (tobin-pack) reads
// LevelPackInfos, stageMarks and totalNumberOfLevels too; the screen's, the economy's, the ad
// gateway's, the player services', the home's and the skins' have a section each ("economy",
// "gameplayPanel", "failPanels", "levelSelect", "ads", "playerServices", "home", "skins", the last
// also read by the content tool). The skins' models are a file of their own among the built-in
// files, loaded by LoadSkinModels (app/scene/SkinsBuilder.h) into `skinModels`; the game scene
// needs them. So are the home's pictures, which LoadHomePictures (app/scene/HomeBuilder.h) puts
// into `home`, and the screen's, which LoadScreenPictures (app/config/ServicesConfig.h) puts into
// `services`.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/config/AdsConfig.h"
#include "app/config/EconomyConfig.h"
#include "app/config/FailPanelsConfig.h"
#include "app/config/GameplayPanelConfig.h"
#include "app/config/LevelPacksConfig.h"
#include "app/config/LevelSelectConfig.h"
#include "app/config/LevelsConfig.h"
#include "app/config/ServicesConfig.h"
#include "app/config/StageFlowConfig.h"
#include "economy/SkinCatalogue.h"
#include "engine/assets/ContentBundle.h"
#include "engine/base/FieldReader.h"
#include "home/HomeContent.h"

namespace app {

// A configuration file refused: origin (the file), field and fault.
using ConfigError = engine::FieldError;

struct GameConfig {
  LevelsConfig levels;
  LevelPacksConfig levelPacks;
  StageFlowConfig stageFlow;
  EconomyConfig economy;
  GameplayPanelConfig gameplayPanel;
  FailPanelsConfig failPanels;
  LevelSelectConfig levelSelect;
  AdsConfig ads;
  ServicesConfig services;
  HomeContent home;
  SkinCatalogue skins;
  std::shared_ptr<const engine::ContentBundle> skinModels;  // not in game.json: see above

  // The file is read only as a regular file of at most this size.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
  static GameConfig Load(const std::filesystem::path& file);
  // The file's text; `origin` names it in faults.
  static GameConfig Parse(std::string_view text, const std::string& origin);
};

}  // namespace app
