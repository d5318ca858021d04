#pragma once
// The settings overlay, so far only opened by the screen's settings buttons and closed by its own
// close button. Deliberately tiny: the haptics switch, its channels and the consent button come
// with the settings and haptics themselves.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class PanelSettings : public engine::Component {
 public:
  void EnableSettingsPanel() { gameObject().SetActive(true); }
  void BtnClosePanelSettings();
};
