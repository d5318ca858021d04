#pragma once
#include "engine/scene/Component.h"

// The gift box of the new-skin panel.
class Box : public engine::Component {
 public:
  // Off and on again at once, so the box's opening animation restarts from its first frame.
  void PlayBoxOpeningAnimation();
  void DisableBox();
};
