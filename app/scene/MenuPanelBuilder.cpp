/*
 * Builds the menu panel: the money and energy cards, the level numbers, the start and refill
 * buttons, home, skins and the debug buttons. The parts are stored in UIManager fields, and the
 * buttons call UIManager methods when tapped. The level select opener is the exception: it is
 * returned without a listener, for the caller to pass on to the level select builder. The texts
 * and hidden states set here are a starting look.
 */
#include "app/scene/MenuPanelBuilder.h"

#include <memory>

#include "app/config/ScreenIcons.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

namespace app {

namespace {

// Anchors are fractions of the parent, with (0, 0) at the bottom left and (1, 1) at the top right,
// so offsets from a top or right anchor must be negative to move inwards.
constexpr engine::Vec2 kTopLeft{0, 1}, kTopRight{1, 1}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kBottomLeft{0, 0},
    kBottomRight{1, 0}, kLeft{0, 0.5f};

// The parts sit side by side from the card's left edge: the icon covers 14 to 70, the gauge 80 to
// 270 and the amount 280 to 380, which is the card's full width. Widening one means moving the
// others.
void BuildEnergy(engine::SceneBuilder& b, engine::GameObject* panel, UIManager& ui, const ScreenIcons& icons) {
  auto energy = Placed(b, "objMenuEnergyAmountParent", panel, {kTopRight, {-210, -80}, {380, 130}})
                    .With<engine::Image>(Tinted(colors::kCard));
  ui.objMenuEnergyAmountParent = energy.object();
  Icon(b, "objMenuEnergyIcon", energy, {kLeft, {42, 20}, {56, 56}}, icons.energy);
  auto* gauge = Picture(b, "imgMenuEnergyAmount", energy, {kLeft, {175, 20}, {190, 40}}, colors::kPlay);
  // A full gauge agrees with the starting texts "4/4" and "FULL" below.
  gauge->fillAmount = 1;
  ui.imgMenuEnergyAmount = gauge;
  ui.txtMenuEnergyAmount = Label(b, "txtMenuEnergyAmount", energy, {kLeft, {330, 20}, {100, 60}}, "4/4", 40);
  ui.txtMenuRemainingTime = Label(b, "txtMenuRemainingTime", energy, {kLeft, {190, -35}, {340, 50}}, "FULL", 36);
}

}  // namespace

engine::Button* BuildMenuPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons) {
  engine::GameObject* panel = Panel(b, "panelMenu", safeArea);
  ui.panelMenu = panel;

  ui.txtCurrencyMenu = AmountBox(b, "objMenuCurrency", "txtCurrencyMenu", panel, {kTopLeft, {180, -80}, {320, 130}}, icons.coin, "0");
  // AmountBox returns the text, so the box is reached as its parent; this relies on the text being
  // a direct child of the box.
  ui.objMenuCurrency = ui.txtCurrencyMenu->gameObject().parent();
  BuildEnergy(b, panel, ui, icons);

  ui.txtMenuLevel = Edged(Label(b, "txtMenuLevel", panel, {kTop, {-130, -300}, {220, 160}}, "1", 110));
  ui.txtMenuNextLevel = Edged(Label(b, "txtMenuNextLevel", panel, {kTop, {130, -300}, {220, 160}}, "2", 70));
  ui.btnSettingsMenu = IconButtonAt(b, "btnSettingsMenu", panel, {kTopRight, {-90, -260}, {140, 140}}, icons.settings,
                                    Calls(&ui, &UIManager::BtnOpenSettings));
  // No listener yet: BuildLevelSelect adds the one that opens its panel.
  engine::Button* opener =
      IconButtonAt(b, "btnOpenPanelLevels", panel, {kTopLeft, {90, -260}, {140, 140}}, icons.levelSelect, nullptr);

  ui.btnTapToStart = ButtonAt(b, "btnTapToStart", panel, {kBottom, {0, 300}, {720, 200}}, colors::kPlay, "TAP TO START",
                              Calls(&ui, &UIManager::BtnTapToStart));
  // In the start button's place while energy is empty.
  ui.btnMenuPanelRefill = ButtonAt(b, "btnMenuPanelRefill", panel, {kBottom, {0, 300}, {720, 200}}, colors::kAdvert,
                                   "REFILL ENERGY", Calls(&ui, &UIManager::BtnWatchRewardedForEnergyFill));
  MarkAdvert(b, &ui.btnMenuPanelRefill->gameObject(), icons.advert);
  // Starts hidden because it covers exactly the same rectangle as the start button, so only one of
  // the two should be active at a time.
  ui.btnMenuPanelRefill->gameObject().SetActive(false);

  ui.btnHome = ButtonAt(b, "btnHome", panel, {kBottomLeft, {190, 110}, {300, 160}}, colors::kAction, "HOME",
                        Calls(&ui, &UIManager::BtnHome));
  ui.btnSkins = ButtonAt(b, "btnSkins", panel, {kBottomRight, {-190, 110}, {300, 160}}, colors::kAction, "SKINS",
                         Calls(&ui, &UIManager::BtnSkinsPanel));
  // The same size and colour as the skins button above; it is only stored here, not shown.
  ui.spriteSkinsActive = std::make_shared<engine::Sprite>(engine::Sprite{"skinsActive", 300, 160, "", colors::kAction});
  // Drawn over the skins button; taps go through to it.
  auto* locks = Icon(b, "objLockItems", &ui.btnSkins->gameObject(), {{1, 1}, {-26, -26}, {52, 52}}, icons.lock);
  // The 52-unit lock is centred 26 in from the top right corner, so it sits flush with the
  // button's edges.
  ui.objLockItems = &locks->gameObject();

  // Hidden unless the build is a development build.
  ui.abDebugButton = &ButtonAt(b, "abDebugButton", panel, {kLeft, {90, 80}, {150, 110}}, colors::kDebug, "A/B",
                               Calls(&ui, &UIManager::BtnABTestDebugger))
                          ->gameObject();
  // The kind of build is not checked here; both debug buttons simply start inactive.
  ui.abDebugButton->SetActive(false);
  ui.mediationDebugButton = &ButtonAt(b, "mediationDebugButton", panel, {kLeft, {90, -60}, {150, 110}}, colors::kDebug,
                                      "ADS", Calls(&ui, &UIManager::BtnMediationDebugger))
                                 ->gameObject();
  ui.mediationDebugButton->SetActive(false);
  return opener;
}

}  // namespace app
