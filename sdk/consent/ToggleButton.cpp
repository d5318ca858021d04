/*
 * Switches two objects in opposition; if one handle is empty, the other still follows the state.
 */
#include "sdk/consent/ToggleButton.h"

#include "engine/scene/GameObject.h"

namespace Tandem {

void ToggleButton::ToggleState(bool isButtonOn) {
  isOn = isButtonOn;
  if (engine::GameObject* on = onObject.get()) on->SetActive(isButtonOn);
  if (engine::GameObject* off = offObject.get()) off->SetActive(!isButtonOn);
}

}  // namespace Tandem
