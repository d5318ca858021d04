#pragma once
// The same two-look drawing as ButtonHaptic, for a sound switch. No setting stands behind it and
// nothing in the game calls it; a scene may use it for a button that only shows a state.
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class ButtonSound : public engine::Component {
 public:
  engine::Ref<engine::GameObject> imgEnabled;
  engine::Ref<engine::GameObject> imgDisabled;

  void EnableSound();
  void DisableSound();
};
