#include "app/scene/SettingsPanelBuilder.h"

#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ButtonHaptic.h"
#include "services/PanelSettings.h"
#include "ui/UIManager.h"

namespace app {

namespace {

// One of the haptics button's looks: a picture over the whole button with its caption.
engine::GameObject* Look(engine::SceneBuilder& b, const char* name, engine::GameObject* button, engine::Color color,
                         const char* caption) {
  auto look = b.Object(name, button).Fill().With<engine::Image>(Tinted(color));
  auto* text = look.Add<engine::Text>();
  text->text = caption;
  text->fontSize = 52;
  return look.object();
}

}  // namespace

void BuildSettingsPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  auto root = Overlay(b, "panelSettings", safeArea);
  auto* panel = root.Add<PanelSettings>();
  ui.panelSettings = panel;
  auto card = Placed(b, "objSettingsCard", root, {{0.5f, 0.5f}, {0, 0}, {900, 1000}}).With<engine::Image>(Tinted(colors::kCard));
  Label(b, "txtSettings", card, {{0.5f, 1}, {0, -120}, {840, 140}}, "SETTINGS", 70);

  // An element: its two looks keep the short names a sound button's would have as well.
  auto haptic = Placed(b, "buttonHaptic", card, {{0.5f, 0.5f}, {0, 150}, {640, 170}}).Element().With<engine::Image>(Tinted(colors::kQuiet));
  auto* look = haptic.Add<ButtonHaptic>();
  look->imgEnabled = Look(b, "imgEnabled", haptic, colors::kPlay, "HAPTICS ON");
  look->imgDisabled = Look(b, "imgDisabled", haptic, colors::kQuiet, "HAPTICS OFF");
  look->imgDisabled->SetActive(false);
  haptic.Add<engine::Button>()->AddListener(Calls(panel, &PanelSettings::BtnHaptic));
  panel->buttonHaptic = look;

  // Hidden until an opening finds that consent applies to this player.
  engine::Button* consent = ButtonAt(b, "buttonGDPR", card, {{0.5f, 0.5f}, {0, -80}, {640, 170}}, colors::kAction,
                                     "PRIVACY SETTINGS", Calls(panel, &PanelSettings::BtnGDPR));
  consent->gameObject().SetActive(false);
  panel->buttonGDPR = &consent->gameObject();

  ButtonAt(b, "btnClosePanelSettings", card, {{0.5f, 0}, {0, 170}, {500, 160}}, colors::kQuiet, "CLOSE",
           Calls(panel, &PanelSettings::BtnClosePanelSettings));
}

}  // namespace app
