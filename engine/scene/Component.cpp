/*
 * Passes a component's requests on to its object's world, which handles the enabling and disabling
 * and holds the routines.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Component::~Component() = default;

World& Component::world() const { return object_->world(); }

Runtime& Component::runtime() const { return world().runtime(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Until it has awoken, or while its object is inactive, only the flag changes. awoken_ is tested
  // first, so object_ is not read before then.
  if (!awoken_ || !object_->activeInHierarchy()) return;
  if (enabled)
    world().EnableComponent(*this);
  else
    world().DisableComponent(*this);
}

Routine Component::StartRoutine(Co routine) {
  if (!object_ || !object_->activeInHierarchy()) return {};  // an inactive object runs no routines
  return world().routines().Start(this, std::move(routine));
}

void Component::StopAllRoutines() { world().routines().StopAllOf(this); }

}  // namespace engine
