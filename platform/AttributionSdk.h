#pragma once
// The attribution SDK as the publisher SDK uses it: configured with an app token and an
// environment, started once, switched between online and offline, and tracking events by token;
// the attribution-changed callback arrives on the main thread, never inside the call that made it
// due. Attribution is this machine's. Main thread only.
#include <functional>
#include <string>

#include "platform/AttributionRecord.h"

namespace platform {

enum class AttributionEnvironment { Sandbox, Production };
const char* ToString(AttributionEnvironment environment);  // "sandbox", "production"

struct AttributionSettings {
  std::string appToken;
  AttributionEnvironment environment = AttributionEnvironment::Sandbox;
  bool allowSuppressLogLevel = false;
  bool sendInBackground = false;
  std::function<void(const AttributionRecord&)> attributionChanged;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;

  virtual void Start(AttributionSettings settings) = 0;
  virtual void SetOfflineMode(bool offline) = 0;
  virtual void TrackEvent(const std::string& eventToken) = 0;

  // The attribution SDK of the running app (the newest live phone's); std::logic_error when none.
  static AttributionSdk& Current();
  static bool HasCurrent();
};

}  // namespace platform
