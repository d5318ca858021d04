#pragma once
#include "engine/scene/Component.h"

// The first scene's only component: loads the game scene (build index 1) before its first frame.
class Loader : public engine::Component {
 protected:
  void Start() override;
};
