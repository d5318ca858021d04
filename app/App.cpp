#include "app/App.h"

#include <algorithm>

#include "ads/GameAdManager.h"
#include "app/GameScenes.h"
#include "app/scene/HomeBuilder.h"
#include "app/scene/SkinsBuilder.h"
#include "content/AssetBundleManager.h"
#include "core/ContentComponents.h"
#include "core/LevelAsset.h"
#include "economy/SkinContentComponents.h"
#include "engine/assets/BundleReadAhead.h"
#include "engine/base/Channel.h"
#include "engine/services/DeviceProfile.h"
#include "platform/AppAnalyticsPlatform.h"
#include "sdk/adverts/AdManager.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/consent/GDPRNetworkInfo.h"
#include "ui/DebugTools.h"

namespace app {

std::filesystem::path DefaultAssetsDir() { return std::filesystem::path(TOBIN_BINARY_DIR) / "assets"; }

App::App(AppOptions options) : options_(std::move(options)) {
  config_ = GameConfig::Load(options_.assetsDir / "game.json");
  // No read ahead may run while the content's kinds and components are registered.
  engine::BundleReadAhead::Drop();
  // The skins' models are content: their templates are checked against the registered components.
  RegisterContentComponents();
  RegisterSkinContentComponents();
  RegisterLevelAssetKind();
  if (options_.packServer) {
    std::string url = *options_.packServer;
    if (url.empty() || url.back() != '/') url += '/';
    config_.levelPacks.levelPackServerUrl = url;
  }
  engine::RuntimeOptions ro;
  ro.dataDir = options_.dataDir;
  ro.assetsDir = options_.assetsDir;
  if (options_.deviceFile) ro.device = engine::DeviceProfile::Load(*options_.deviceFile);
  ro.seed = options_.seed;
  ro.logToStderr = options_.logToStderr;
  ro.realClock = options_.realClock;
  ro.app.isDevelopmentBuild = options_.developmentBuild;
  // Starting the runtime puts every static back as a new process has it.
  runtime_ = std::make_unique<engine::Runtime>(std::move(ro));
  ReadFirstPackAhead();
  config_.skinModels = LoadSkinModels(options_.assetsDir, config_.skins);
  LoadHomePictures(options_.assetsDir, config_.home);
  LoadScreenPictures(options_.assetsDir, config_.services);
  // The phone's services exist before anything of the game or the SDK starts, as on a device.
  phone_ = std::make_unique<platform::Phone>(*runtime_, platform::PhoneOptions{std::nullopt, options_.journal});
  if (options_.onRuntimeStarted) options_.onRuntimeStarted(*runtime_);
  loop_ = std::make_unique<engine::FrameLoop>(runtime_->world);
  // The SDK starts before the first scene loads. Its advert manager follows once the first scene
  // has loaded; said beforehand, the SDK's start-up events wait for the advert network's word on
  // consent rather than going out with the device's identifiers before it.
  Tandem::Analytics::collectorAddress = options_.collector;
  Tandem::AdManager::AnnounceStartAfterFirstScene();
  Tandem::Analytics::Init();
  Tandem::GDPRNetworkInfo::LoadAtStart(options_.assetsDir);
  // The development build's debug buttons open the SDK's two tools.
  DebugTools::SetABTestPanel(&Tandem::Analytics::ShowABTestPanel);
  DebugTools::SetMediationDebugger([] {
    if (Tandem::AdManager* manager = Tandem::AdManager::Instance()) manager->ShowMediationDebugger();
  });
  auto& world = runtime_->world;
  world.RegisterScene(0, "Loader", BuildLoaderScene);
  world.RegisterScene(1, "Game", [this](engine::World& w) { BuildGameScene(w, config_); });
  world.LoadSceneNow(0);
  // The SDK starts its advert manager once the first scene has loaded.
  Tandem::AdManager::OnFirstSceneLoaded();
}

// The pack of the level LevelManager asks for first (the one after the stored level counter, within
// the level count) is read on a worker thread while the game's scenes come up, when the app carries
// it; the pack's download routine then takes it. A wrong guess costs the worker's time only.
void App::ReadFirstPackAhead() {
  const int total = config_.levels.totalNumberOfLevels;
  const int level = std::max(0, runtime_->prefs.GetInt("level", 0)) % total + 1;
  for (const LevelPackInfo& pack : config_.levelPacks.LevelPackInfos)
    if (pack.isIncludedInBuilt && std::find(pack.levels.begin(), pack.levels.end(), level) != pack.levels.end())
      engine::BundleReadAhead::Start(options_.assetsDir / pack.id);
}

App::~App() {
  Quit();
  runtime_->world.Clear();
  loop_.reset();
  phone_.reset();
  runtime_.reset();
}

void App::Quit() {
  if (quit_) return;
  quit_ = true;
  loop_->Quit();  // the pause notice, then the quit notice: the SDK saves its endpoints on each
  runtime_->prefs.Save();
}

}  // namespace app
