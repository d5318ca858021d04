#pragma once
// Endpoint: one destination for analytics events (the native bridge, the HTTP collector, ...).
// The facade fans every standard event out to each endpoint in the order they were added, and
// each custom event to the endpoints of the addressed type. All calls come on the main thread;
// an endpoint that queues work guards its own queue. Implementations must not throw.
#include <string>

#include "sdk/analytics/EndpointType.h"
#include "sdk/analytics/EventParams.h"
#include "sdk/analytics/StandardEventType.h"

namespace Tandem {

class Endpoint {
 public:
  virtual ~Endpoint() = default;

  virtual EndpointType GetLoggerType() = 0;
  virtual void Init() = 0;
  // Persists whatever the endpoint has queued (called on pause and on quit).
  virtual void Save() = 0;
  virtual void LogStandardEvent(StandardEventType standardEventType, const EventParams& parameters) = 0;
  virtual void LogCustomEvent(const std::string& eventName, const EventParams& parameters) = 0;
  // Once per frame with the frame's scaled time step.
  virtual void Update(float deltaTime) = 0;
};

}  // namespace Tandem
