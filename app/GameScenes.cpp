#include "app/GameScenes.h"

#include "ads/GameAdManager.h"
#include "content/AssetBundleManager.h"
#include "content/DownloadPanel.h"
#include "core/BlackScreen.h"
#include "core/LevelManager.h"
#include "core/Loader.h"
#include "core/StageManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace app {

namespace {

using engine::GameObject;
using engine::RectTransform;

RectTransform Box(engine::Vec2 position, engine::Vec2 size) {
  RectTransform r;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

GameObject* Picture(engine::World& w, const char* name, GameObject* parent, RectTransform rect, engine::Color color,
                    bool active = true) {
  GameObject* o = w.CreateUIObject(name, parent, rect, active);
  o->AddComponent<engine::Image>()->color = color;
  return o;
}

DownloadPanel* BuildDownloadPanel(engine::World& w, GameObject* canvas) {
  GameObject* root = Picture(w, "downloadPanel", canvas, RectTransform::Fill(), {0, 0, 0, 0.8f}, false);
  auto* panel = root->AddComponent<DownloadPanel>();
  panel->imgNewChapter = Picture(w, "imgNewChapter", root, Box({0, 500}, {800, 200}), {1, 0.8f, 0.2f, 1});
  panel->progressBarParent = Picture(w, "progressBarParent", root, Box({0, 0}, {800, 60}), {0.2f, 0.2f, 0.2f, 1});
  panel->imgProgressBar = Picture(w, "imgProgressBar", panel->progressBarParent.get(), RectTransform::Fill(), {0.3f, 0.9f, 0.3f, 1})
                              ->GetComponent<engine::Image>();
  panel->txtProgressRate = w.CreateUIObject("txtProgressRate", panel->progressBarParent.get(), RectTransform::Fill())
                               ->AddComponent<engine::Text>();
  panel->imgPleaseWait = Picture(w, "imgPleaseWait", root, Box({0, -200}, {600, 120}), {1, 1, 1, 1});
  panel->imgCheckInternet = Picture(w, "imgCheckInternet", root, Box({0, -200}, {600, 120}), {1, 0.3f, 0.3f, 1}, false);
  panel->btnRetry = Picture(w, "btnRetry", root, Box({0, -450}, {400, 140}), {0.2f, 0.6f, 1, 1}, false);
  panel->btnRetry->AddComponent<engine::Button>()->AddListener([panel] { panel->BtnRetry(); });
  return panel;
}

}  // namespace

void BuildLoaderScene(engine::World& world) { world.CreateObject("loader")->AddComponent<Loader>(); }

void BuildGameScene(engine::World& w, const GameConfig& config) {
  GameObject* stageHolder = w.CreateObject("stageHolder");

  auto* stageManager = w.CreateObject("stageManager")->AddComponent<StageManager>();
  stageManager->stageHolder = stageHolder;
  stageManager->startTransitionDuration = config.startTransitionDuration;
  stageManager->stopTransitionDuration = config.stopTransitionDuration;

  auto* levelManager = w.CreateObject("levelManager")->AddComponent<LevelManager>();
  levelManager->totalNumberOfLevels = config.totalNumberOfLevels;

  w.CreateObject("gameAdManager")->AddComponent<GameAdManager>();

  GameObject* canvas = w.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  auto* assetBundleManager = w.CreateObject("assetBundleManager")->AddComponent<AssetBundleManager>();
  assetBundleManager->LevelPackInfos = config.LevelPackInfos;
  assetBundleManager->levelPackServerUrl = config.levelPackServerUrl;
  assetBundleManager->localTestServerUrl = config.localTestServerUrl;
  assetBundleManager->downloadPanel = BuildDownloadPanel(w, canvas);

  // Drawn last, over everything; it lets taps through while it is clear.
  GameObject* black = Picture(w, "blackScreen", canvas, RectTransform::Fill(), {0, 0, 0, 1});
  auto* group = black->AddComponent<engine::CanvasGroup>();
  group->alpha = 0;
  group->blocksRaycasts = false;
  black->AddComponent<BlackScreen>();
}

}  // namespace app
