/*
 * Builds the home panel with its money box and BACK button, and stores the panel and the money
 * text in UIManager.
 */
#include "app/scene/HomePanelBuilder.h"

#include "app/config/ScreenIcons.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"

namespace app {

void BuildHomePanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons) {
  engine::GameObject* panel = Panel(b, "panelHome", safeArea);
  ui.panelHome = panel;
  // The box's centre is 180 in and half its width 160, leaving 20 units to the edge.
  ui.txtCurrencyHome = AmountBox(b, "objHomeCurrency", "txtCurrencyHome", panel, {{0, 1}, {180, -80}, {320, 130}}, icons.coin, "0");
  ButtonAt(b, "btnBackToMenu", panel, {{0, 0}, {190, 110}, {300, 160}}, colors::kAction, "BACK",
           Calls(&ui, &UIManager::BtnBackToMenu));
}

}  // namespace app
