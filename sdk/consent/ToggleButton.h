#pragma once
// ToggleButton: the look of a consent toggle. ToggleState(on) keeps the state and shows `onObject`
// and hides `offObject` when on, the reverse when off. It draws only; the toggle beside it takes
// the taps.
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace Tandem {

class ToggleButton : public engine::Component {
 public:
  engine::Ref<engine::GameObject> onObject;
  engine::Ref<engine::GameObject> offObject;
  bool isOn = false;

  void ToggleState(bool isButtonOn);
};

}  // namespace Tandem
