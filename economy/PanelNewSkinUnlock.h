#pragma once
// The new-skin overlay that opens over the success panel when a level-reward skin is won. Deliberately
// tiny: only shown and hidden; the box, the preview and the advert that grants the skin come with
// the skins themselves.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class PanelNewSkinUnlock : public engine::Component {
 public:
  void OpenPanel() { gameObject().SetActive(true); }
  void ClosePanel() { gameObject().SetActive(false); }
};
