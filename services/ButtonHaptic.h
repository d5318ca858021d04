#pragma once
// The haptics button's two looks: exactly one of imgEnabled and imgDisabled is shown.
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class ButtonHaptic : public engine::Component {
 public:
  engine::Ref<engine::GameObject> imgEnabled;
  engine::Ref<engine::GameObject> imgDisabled;

  void EnableHaptic();
  void DisableHaptic();
};
