#include "app/scene/SettingsPanelBuilder.h"

#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Image.h"
#include "services/PanelSettings.h"
#include "ui/UIManager.h"

namespace app {

void BuildSettingsPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  auto root = Overlay(b, "panelSettings", safeArea);
  auto* panel = root.Add<PanelSettings>();
  ui.panelSettings = panel;
  auto card = Placed(b, "objSettingsCard", root, {{0.5f, 0.5f}, {0, 0}, {900, 900}}).With<engine::Image>(Tinted(colors::kCard));
  Label(b, "txtSettings", card, {{0.5f, 1}, {0, -120}, {840, 140}}, "SETTINGS", 70);
  ButtonAt(b, "btnClosePanelSettings", card, {{0.5f, 0}, {0, 170}, {500, 160}}, colors::kQuiet, "CLOSE",
           Calls(panel, &PanelSettings::BtnClosePanelSettings));
}

}  // namespace app
