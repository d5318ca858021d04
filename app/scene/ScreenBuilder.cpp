/*
 * Puts the UIManager on the canvas, then builds the panels under one object that covers the
 * device's safe area. Each builder fills its own part of the UIManager, and the order of the calls
 * is the drawing order, later ones on top. One link runs between builders: the menu returns the
 * button that the level select wires to its panel.
 */
#include "app/scene/ScreenBuilder.h"

#include "app/GameConfig.h"
#include "app/scene/FailPanelsBuilder.h"
#include "app/scene/GameplayPanelBuilder.h"
#include "app/scene/HomePanelBuilder.h"
#include "app/scene/LevelSelectBuilder.h"
#include "app/scene/MenuPanelBuilder.h"
#include "app/scene/NoEnergyPanelBuilder.h"
#include "app/scene/SettingsPanelBuilder.h"
#include "app/scene/SkinPanelsBuilder.h"
#include "app/scene/SuccessPanelBuilder.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneBuilder.h"
#include "ui/UIManager.h"

namespace app {

namespace {

// The device's safe area as anchors on the screen: nothing of the screen's panels lies under the
// camera cut-out or the gesture bar. A profile without one (or a bad one) gets the whole screen.
engine::RectTransform SafeArea(const engine::World& world) {
  const engine::Rect screen = world.screen();
  const engine::Rect safe = world.runtime().device.safeArea;
  engine::RectTransform r = engine::RectTransform::Fill();
  // An empty screen would also mean dividing by zero below.
  if (screen.width <= 0 || screen.height <= 0 || safe.width <= 0 || safe.height <= 0) return r;
  // On a screen 2400 high, a safe area from 60 with height 2220 gives anchors 60 / 2400 = 0.025
  // and 2280 / 2400 = 0.95. Clamping keeps an area that reaches past the screen within it.
  r.anchorMin = {engine::Clamp01(safe.x / screen.width), engine::Clamp01(safe.y / screen.height)};
  r.anchorMax = {engine::Clamp01((safe.x + safe.width) / screen.width), engine::Clamp01((safe.y + safe.height) / screen.height)};
  return r;
}

}  // namespace

UIManager* BuildScreen(engine::SceneBuilder& b, engine::GameObject* canvas, const GameConfig& config) {
  auto* ui = canvas->AddComponent<UIManager>();
  engine::GameObject* safeArea = b.Object("safeArea", canvas).Rect(SafeArea(b.world()));
  const ScreenIcons& icons = config.services.icons;
  BuildHomePanel(b, safeArea, *ui, icons);
  // Must run before BuildLevelSelect, which needs this button.
  engine::Button* levelsOpener = BuildMenuPanel(b, safeArea, *ui, config.services.icons);
  BuildGameplayPanel(b, safeArea, *ui, config.gameplayPanel, config.stageFlow.stageMarks, config.services.icons);
  BuildSuccessPanel(b, safeArea, *ui, icons, config.economy.earningMoneyAmountForLevelPass);
  BuildFailPanels(b, safeArea, *ui, config.failPanels, icons);
  BuildNoEnergyPanel(b, safeArea, *ui, icons);
  // The skin models are dereferenced here, so they must be loaded before the screen is built.
  BuildSkinPanels(b, safeArea, *ui, config.skins, *config.skinModels, icons);
  BuildSettingsPanel(b, safeArea, *ui);
  BuildLevelSelect(b, safeArea, config.levelSelect, *levelsOpener, icons);
  return ui;
}

}  // namespace app
