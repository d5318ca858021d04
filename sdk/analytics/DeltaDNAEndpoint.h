#pragma once
// DeltaDNAEndpoint: builds the SDK's standard events in the collector's envelope-and-parameters
// schema, queues them on the device (EventQueue, file "tn_an_dl") and sends the queue in batches
// by HTTP PUT to DeltaDNAAPIURL + "/" + key (the development key in a development build, else the
// live key). Custom events do not come here; standard events without a name here are dropped.
//
// An event: {"eventName", "eventTimestamp" (UTC, "yyyy-MM-dd HH:mm:ss.fff"), "sessionID", "userID"
// (the device's unique identifier), "eventUUID" (a fresh random UUID, never fixed by --seed),
// "eventParams" {…}}, its parameters set per kind (level events, attribution, adverts, device).
//
// Sending: every frame (Update), when events wait, no send is in flight and more than the push
// interval has passed since the last send began (unscaled time since start), one send begins on
// the Analytics component: a batch from the queue's head, body {"eventList":[…]} with
// "Content-Type: application/json". A 3xx is followed by this endpoint, by PUT with the same body,
// while it stays on the scheme the address began with (at most kMaxRedirects, never an address
// twice); a redirect that cannot be followed (no Location, another scheme, a loop) is a failure,
// said once per process. Only a 2xx answer delivers the batch and restores the configured
// interval. A permanent refusal (400, 413, 422) halves the next batch so the refused event is
// found; a refused single event is dropped with an ERROR line naming it, but only once the
// collector has accepted some batch in this process: a collector that refuses everything (a wrong
// environment key) would otherwise drain the queue, so until then a refused single event goes
// back behind the others, every refusal adds a second to the interval, and one ERROR line names
// the status. Anything else (no answer, 408, 429, 5xx, other 4xx) returns the batch behind the
// events that arrived meanwhile and adds a second to the interval, up to kMaxPushInterval. Each
// answer gives one "API ERROR: …" line (ERROR) or, on success, the response body on the debug
// log, both cut to kMaxLoggedBodyBytes; the request observer (the driver's collector line) hears
// of every send. The address, which carries the key, is never logged.
//
// Persistence: every change of the queue is in its file before the call that made it returns
// (EventQueue's journal); Save (pause, quit) also syncs it to the disk, and the end of every frame
// rewrites it if a write had failed. See EventQueue for what survives a kill.
//
// Locking: syncLock, a re-entrant lock taken on the main thread only, guards the queue; a send
// holds it from its start to its answer, and events logged meanwhile (same thread) still queue.
// The queue and the observer are process-wide statics on the engine's static-state list.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/WebRequest.h"
#include "sdk/analytics/Endpoint.h"
#include "sdk/queue/EventQueue.h"

namespace engine {
class Co;
}

namespace Tandem {

class DeltaDNAEndpoint : public Endpoint, public std::enable_shared_from_this<DeltaDNAEndpoint> {
 public:
  static constexpr float kMaxPushInterval = 60;  // seconds; a larger PushInterval is kept as it is
  static constexpr std::size_t kMaxLoggedBodyBytes = 200;
  static constexpr std::size_t kMaxLoggedRequestBytes = 4096;
  static constexpr std::size_t kMaxRedirects = 5;

  EndpointType GetLoggerType() override { return EndpointType::DeltaDNA; }
  // Interval from the settings, user id, the queue from its file, and the end-of-frame save.
  void Init() override;
  void Save() override;
  void LogStandardEvent(StandardEventType standardEventType, const EventParams& parameters) override;
  void LogCustomEvent(const std::string&, const EventParams&) override {}
  void Update(float deltaTime) override;

  // "IOS" on an iPhone profile, else "ANDROID": every event's "platform" says the same.
  static std::string GetPlatform();
  // "TABLET" above 6.5 inches when the longer side is less than twice the shorter, else "MOBILE_PHONE".
  static std::string GetDeviceType();
  static float DeviceDiagonalSizeInInches();
  static const std::map<StandardEventType, std::string>& standardEventMapping();

  // The queue of every endpoint of the process (there is one), and who hears of each send:
  // the HTTP status, 0 when no answer came, and the number of events in the batch.
  static EventQueue eventLog;
  static std::function<void(long status, std::size_t events)> requestObserver;
  static void ResetStatics();

  float pushIntervalSeconds() const { return pushInterval; }
  bool requestRunning() const { return isRequestRunning; }

 private:
  struct InFlight;
  friend engine::Co CoAPIRequest(std::shared_ptr<DeltaDNAEndpoint> endpoint);

  const std::string& GetAPIEndpoint();
  static std::string GetOperatingSystem();
  void SetupEvent(StandardEventType type, const EventParams& p, nlohmann::ordered_json& event,
                  nlohmann::ordered_json& e) const;
  void SaveEventLog();
  void LoadEventLog();
  InFlight BeginRequest();
  bool FollowRedirect(InFlight& request);
  void EndRequest(InFlight& request);
  void AbandonRequest(InFlight& request);

  std::string apiEndpoint;
  std::recursive_mutex syncLock;
  float initialPushInterval = 3;
  float pushInterval = 3;
  double lastPush = 0;
  bool isRequestRunning = false;
  bool addressUsable = true;
  bool acceptedThisSession = false;  // the collector has answered 2xx to a send of this process
  bool refusalSaid = false;
  bool redirectFaultSaid = false;
  std::string userId;
  std::size_t batchLimit = EventQueue::kMaxBatchEvents;
};

}  // namespace Tandem
