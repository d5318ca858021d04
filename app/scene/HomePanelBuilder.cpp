#include "app/scene/HomePanelBuilder.h"

#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"

namespace app {

void BuildHomePanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  engine::GameObject* panel = Panel(b, "panelHome", safeArea);
  ui.panelHome = panel;
  auto money = Placed(b, "objHomeCurrency", panel, {{0, 1}, {180, -80}, {320, 130}}).With<engine::Image>(Tinted(colors::kCard));
  ui.txtCurrencyHome = Label(b, "txtCurrencyHome", money, {{0.5f, 0.5f}, {0, 0}, {300, 110}}, "0");
  ButtonAt(b, "btnBackToMenu", panel, {{0, 0}, {190, 110}, {300, 160}}, colors::kAction, "BACK",
           Calls(&ui, &UIManager::BtnBackToMenu));
}

}  // namespace app
