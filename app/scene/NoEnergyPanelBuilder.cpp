/*
 * Builds the out-of-energy overlay as one centred card with a title, the remaining time, an icon
 * and two buttons. UIManager receives the overlay and the time text, and its methods answer both
 * buttons.
 */
#include "app/scene/NoEnergyPanelBuilder.h"

#include "app/config/ScreenIcons.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"

namespace app {

void BuildNoEnergyPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons) {
  engine::GameObject* panel = Overlay(b, "panelNoEnergyLeft", safeArea);
  ui.panelNoEnergyLeft = panel;
  auto card = Placed(b, "objNoEnergyCard", panel, {{0.5f, 0.5f}, {0, 0}, {900, 1100}}).With<engine::Image>(Tinted(colors::kCard));
  Label(b, "txtNoEnergyLeft", card, {{0.5f, 1}, {0, -120}, {840, 140}}, "OUT OF ENERGY", 70);
  // Starts empty, so no time shows until one is written into this field.
  ui.txtMenuRemainingTimeInNoEnergyLeftPanel =
      Label(b, "txtMenuRemainingTimeInNoEnergyLeftPanel", card, {{0.5f, 1}, {0, -280}, {600, 130}}, "", 90);
  Icon(b, "imgNoEnergyIcon", card, {{0.5f, 1}, {0, -440}, {110, 110}}, icons.energy);
  // Calls the same method as the menu's refill button, so a change to that method affects both.
  engine::Button* fill = ButtonAt(b, "btnWatchRewardedForEnergyFill", card, {{0.5f, 0}, {0, 420}, {720, 200}}, colors::kAdvert,
                                  "FILL WITH VIDEO", Calls(&ui, &UIManager::BtnWatchRewardedForEnergyFill));
  MarkAdvert(b, &fill->gameObject(), icons.advert);
  ButtonAt(b, "btnNoThanksPanelNoEnergyLeft", card, {{0.5f, 0}, {0, 170}, {500, 160}}, colors::kQuiet, "NO THANKS",
           Calls(&ui, &UIManager::BtnNoThanksPanelNoEnergyLeft));
}

}  // namespace app
