#pragma once
#include "engine/ui/CanvasGroup.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Base of the widgets that take taps (button, toggle). A tap reaches Click only when the widget
// and every opacity group at or above it are interactable: input reads that from the scene view,
// which works it out in its one walk of the tree; IsInteractable answers it for a single widget
// (active or not) where no view is at hand, such as a driver's dump.
class Selectable : public Component {
 public:
  bool interactable = true;
  bool IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
      for (auto* g : o->GetComponents<CanvasGroup>())
        if (!g->interactable) return false;
    return true;
  }
  virtual void Click() = 0;
};

}  // namespace engine
