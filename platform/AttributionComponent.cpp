/*
 * Wraps an attribution callback in a guard that looks up its target by name at each call rather
 * than when it is wrapped, so the object may be created or replaced in between. An empty callback,
 * a missing runtime or a component that is not active and enabled makes the call do nothing.
 */
#include "platform/AttributionComponent.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace platform {

AttributionComponent::Callback AttributionComponent::Targeted(std::string targetObjectName, Callback callback) {
  return [target = std::move(targetObjectName), callback = std::move(callback)](const AttributionRecord& record) {
    if (!engine::Runtime::HasCurrent() || !callback) return;
    engine::GameObject* object = engine::Runtime::Current().world.FindObject(target);
    auto* component = object ? object->GetComponent<AttributionComponent>() : nullptr;
    if (component && component->isActiveAndEnabled()) callback(record);
  };
}

}  // namespace platform
