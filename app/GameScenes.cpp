#include "app/GameScenes.h"

#include "app/scene/AdsBuilder.h"
#include "app/scene/BlackScreenBuilder.h"
#include "app/scene/DownloadPanelBuilder.h"
#include "app/scene/EconomyBuilder.h"
#include "app/scene/EffectsBuilder.h"
#include "app/scene/HomeBuilder.h"
#include "app/scene/LevelPacksBuilder.h"
#include "app/scene/LevelsBuilder.h"
#include "app/scene/RateUsPanelBuilder.h"
#include "app/scene/ScreenBuilder.h"
#include "app/scene/ServicesBuilder.h"
#include "app/scene/SkinsBuilder.h"
#include "app/scene/StageBuilder.h"
#include "content/AssetBundleManager.h"
#include "core/BlackScreen.h"
#include "core/Loader.h"
#include "app/scene/Widgets.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/scene/SceneBuilder.h"
#include "services/PanelRateUsAndroid.h"
#include "ui/UIManager.h"

namespace app {

void BuildLoaderScene(engine::World& world) {
  engine::SceneBuilder b(world);
  b.Object("loader").With<Loader>();
}

// The order of the builders is the scene's order: components start and update in it, and the last
// child of the canvas is drawn over the others. Money and the skins come first: whatever reads the
// balance or the worn skin on its creation or before its first frame finds them loaded.
void BuildGameScene(engine::World& world, const GameConfig& config) {
  if (!config.skinModels) throw engine::SceneBuildError("the game scene needs the skins' models (app::LoadSkinModels)");
  engine::SceneBuilder b(world);
  BuildEconomy(b, config.economy);
  BuildSkins(b, config.skins, *config.skinModels);
  BuildStage(b, config.stageFlow);
  BuildLevels(b, config.levels);
  BuildAds(b, config.ads);
  // After the economy, whose loaded balance and worn skin the home reads before its first frame;
  // before the canvas, so the screen draws over the place.
  MetaPlaceManager* home = BuildHomePlace(b, config.home, config.skins, *config.skinModels);
  engine::GameObject* canvas =
      b.Object("canvas").Fill().With<engine::LayoutUnit>([&](engine::LayoutUnit& u) { u.pixelsPerUnit = ScreenUnit(world); }).object();
  AssetBundleManager* levelPacks = BuildLevelPacks(b, config.levelPacks);
  levelPacks->stageMarks = config.stageFlow.stageMarks;
  UIManager* screen = BuildScreen(b, canvas, config);
  BuildHomeControls(b, *home, *screen, config.home, config.services.icons);
  // Over the screen: the download panel, and the black screen over everything.
  levelPacks->downloadPanel = BuildDownloadPanel(b, canvas);
  {
    // Player services (the settings overlay is one of the screen's panels); the rating prompt lies
    // on the screen's safe area, over its panels.
    engine::GameObject* safeArea = world.FindObject("safeArea");
    PanelRateUsAndroid* rateUs = BuildRateUsPanel(b, safeArea ? safeArea : canvas, config.services.rateUs, config.services.icons);
    // Each celebration under its panel's first child, behind the panel's own widgets.
    BuildHeartParticle(b, world.FindObject("rateUsCelebrations", true), {0, 100}, config.services.heartParticle);
    BuildMoneyRain(b, world.FindObject("successCelebrations", true), config.services.moneyRain);
    BuildServices(b, config.services, rateUs);
  }
  screen->blackScreen = BuildBlackScreen(b, canvas);
}

}  // namespace app
