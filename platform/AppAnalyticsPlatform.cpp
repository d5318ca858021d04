#include "platform/AppAnalyticsPlatform.h"

#include "engine/runtime/Runtime.h"

void AppAnalyticsPlatform::SetDataCollectionEnabled(bool enabled) {
  enabled_ = enabled;
  ++switches_;
  if (engine::Runtime::HasCurrent())
    engine::Runtime::Current().log.Write(engine::Severity::Info,
                                         std::string("AppAnalytics: data collection ") + (enabled ? "on" : "off"));
}
