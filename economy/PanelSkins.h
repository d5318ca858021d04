#pragma once
// The skin shop overlay, so far only opened and closed by the screen's skins buttons. Deliberately
// tiny: the skin buttons, the balance label's channel and the shop's own events come with the
// skins themselves.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class PanelSkins : public engine::Component {
 public:
  void OpenSkinPanel() { gameObject().SetActive(true); }
  void CloseSkinPanel() { gameObject().SetActive(false); }
};
