#include "app/scene/SkinPanelsBuilder.h"

#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "economy/PanelNewSkinUnlock.h"
#include "economy/PanelSkins.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"

namespace app {

void BuildSkinPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  auto skins = Overlay(b, "panelSkins", safeArea);
  ui.panelSkins = skins.Add<PanelSkins>();
  Label(b, "txtSkins", skins, {{0.5f, 1}, {0, -260}, {900, 160}}, "SKINS", 90);
  auto money = Placed(b, "objSkinsCurrency", skins, {{0, 1}, {180, -80}, {320, 130}}).With<engine::Image>(Tinted(colors::kCard));
  ui.txtCurrencySkins = Label(b, "txtCurrencySkins", money, {{0.5f, 0.5f}, {0, 0}, {300, 110}}, "0");
  ButtonAt(b, "btnCloseSkinPanel", skins, {{0.5f, 0}, {0, 220}, {500, 160}}, colors::kQuiet, "CLOSE",
           Calls(&ui, &UIManager::BtnCloseSkinPanel));

  auto newSkin = Overlay(b, "panelNewSkinUnlock", safeArea);
  ui.panelNewSkinUnlock = newSkin.Add<PanelNewSkinUnlock>();
  Label(b, "txtNewSkin", newSkin, {{0.5f, 1}, {0, -260}, {900, 160}}, "NEW SKIN", 90);
}

}  // namespace app
