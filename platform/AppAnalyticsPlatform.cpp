/*
 * Keeps the data-collection switch and the number of calls that set it in static members, and
 * registers Reset with StaticState under the class's name so that both can be put back to their
 * starting values.
 */
#include "platform/AppAnalyticsPlatform.h"

#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"

bool AppAnalyticsPlatform::enabled_ = false;
int AppAnalyticsPlatform::switches_ = 0;

void AppAnalyticsPlatform::Reset() {
  enabled_ = false;
  switches_ = 0;
}

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("AppAnalyticsPlatform", &AppAnalyticsPlatform::Reset);
}  // namespace

void AppAnalyticsPlatform::SetDataCollectionEnabled(bool enabled) {
  enabled_ = enabled;
  // Repeating the current value counts too: on, on, off gives 3.
  ++switches_;
  engine::Runtime::Current().log.Write(engine::Severity::Info,
                                       std::string("AppAnalytics: data collection ") + (enabled ? "on" : "off"));
}
