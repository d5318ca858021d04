#pragma once
// The preview of the skin the gift flow is about to award: one ready-made model per skin, in
// catalogue order, of which it shows one. A plain switch; nothing is re-bound.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class NewSkinPreview : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> skins;  // set in the scene

  // Shows the model at `currentSkinIndex` and hides the others (all of them for an index outside).
  void LoadNewSkinPreview(int currentSkinIndex);
};
