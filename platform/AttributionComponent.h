#pragma once
// AttributionComponent: the attribution SDK's own component, which the app puts on the scene
// object that is to receive the SDK's callbacks. The SDK is configured with that object's name
// (the callback target); Targeted wraps a callback so that it runs only while an active object of
// that name carrying this component exists in the current runtime's world. A callback whose
// target has gone is dropped instead of reaching an object that no longer exists. Main thread only.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "platform/AttributionRecord.h"

namespace platform {

class AttributionComponent : public engine::Component {
 public:
  using Callback = std::function<void(const AttributionRecord&)>;
  static Callback Targeted(std::string targetObjectName, Callback callback);
};

}  // namespace platform
