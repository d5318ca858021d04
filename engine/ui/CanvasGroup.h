#pragma once
#include "engine/scene/Component.h"

namespace engine {

// Opacity group: alpha multiplies the subtree's opacity; blocksRaycasts false lets taps pass through
// the subtree; interactable false makes every button and toggle in it refuse taps.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool blocksRaycasts = true;
  bool interactable = true;
};

}  // namespace engine
