#pragma once
// The preview of the worn skin on the skin panel: one ready-made model per skin, in catalogue
// order, of which it shows the worn one, refreshed on every skin change and every opening of the
// panel. A plain switch; nothing is re-bound. A list shorter than the catalogue shows nothing for
// the skins it lacks.
#include <vector>

#include "core/Subscriptions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class SkinPreview : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> skins;  // set in the scene

  void LoadCurrentSkinPreview();

  // Channel listeners.
  void OnNewSkinSelected();
  void OnPanelSkinsOpen();

 protected:
  void Awake() override;
  void Start() override;

 private:
  core::Subscriptions subscriptions_{*this};
};
