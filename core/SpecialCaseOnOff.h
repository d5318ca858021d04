#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// Story variant switch inside a timeline: on creation it reads the stage flow's special-case
// selection once; 1 shows case1Object, 2 shows case2Object, anything else leaves both as authored.
class SpecialCaseOnOff : public engine::Component {
 public:
  engine::Ref<engine::GameObject> case1Object;
  engine::Ref<engine::GameObject> case2Object;

 protected:
  void Awake() override;
};
