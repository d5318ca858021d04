#include "app/App.h"

#include "ads/GameAdManager.h"
#include "app/GameScenes.h"
#include "app/scene/HomeBuilder.h"
#include "app/scene/SkinsBuilder.h"
#include "content/AssetBundleManager.h"
#include "core/Channel.h"
#include "core/ContentComponents.h"
#include "core/LevelAsset.h"
#include "engine/services/DeviceProfile.h"
#include "platform/AppAnalyticsPlatform.h"
#include "sdk/AdManager.h"
#include "sdk/Analytics.h"
#include "sdk/GDPRNetworkInfo.h"
#include "ui/DebugTools.h"

namespace app {

std::filesystem::path DefaultAssetsDir() { return std::filesystem::path(TOBIN_BINARY_DIR) / "assets"; }

App::App(AppOptions options) : options_(std::move(options)) {
  config_ = GameConfig::Load(options_.assetsDir / "game.json");
  // The skins' models are content: their templates are checked against the registered components.
  RegisterContentComponents();
  config_.skinModels = LoadSkinModels(options_.assetsDir, config_.skins);
  LoadHomePictures(options_.assetsDir, config_.home);
  LoadScreenPictures(options_.assetsDir, config_.services);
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
  RegisterLevelAssetKind();
  // Starting the runtime puts every static back as a new process has it.
  runtime_ = std::make_unique<engine::Runtime>(std::move(ro));
  // The phone's services exist before anything of the game or the SDK starts, as on a device.
  phone_ = std::make_unique<platform::Phone>(*runtime_, platform::PhoneOptions{std::nullopt, options_.journal});
  if (options_.onRuntimeStarted) options_.onRuntimeStarted(*runtime_);
  loop_ = std::make_unique<engine::FrameLoop>(runtime_->world);
  // The SDK starts before the first scene loads.
  Tandem::Analytics::collectorAddress = options_.collector;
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
