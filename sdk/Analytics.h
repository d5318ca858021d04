#pragma once
// Analytics: the one door through which the game and the rest of the SDK report events. Static
// operations over static state (one copy per process), all on the main thread.
//
// What is here now: the endpoint list and the fan-out, the reserved-key filter, the three level
// operations with the highest-level milestone, and the component instance (CreateInstance) that
// forwards frame updates and pause/quit notices to the endpoints. Init (settings, endpoints,
// install, session, hardware info, retention), attribution start-up and the A/B tests build on
// these fields later; until then a driver calls AddEndpoint itself.
//
// Contract:
// - A missing parameters dictionary counts as empty everywhere.
// - Standard events go to every endpoint in the order added; custom events to the endpoints of
//   the addressed type. Endpoints added or removed during a fan-out take effect with the next event.
// - Only the three level operations filter reserved keys; the caller's dictionary is never changed.
// - ResetStatics puts every static back as a new process would have it; it is on the engine's
//   static-state list, so every runtime start (a new process, the driver's `restart`) runs it.
// - The instance: every frame, each endpoint's Update with the frame's scaled time step; on the
//   application's pause notice (not on resume) and on its quit notice, each endpoint's Save.
// - Needs a live engine runtime for time and preferences (the engine's facades fail loudly
//   without one), except ResetStatics.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "sdk/AdType.h"
#include "sdk/AttributionTokenInfo.h"
#include "sdk/Endpoint.h"
#include "sdk/EndpointType.h"
#include "sdk/EventParams.h"
#include "sdk/LogLevel.h"
#include "sdk/StandardEventType.h"
#include "sdk/TandemSettings.h"

namespace engine {
class World;
}

namespace Tandem {

class Analytics : public engine::Component {
 public:
  // ---- static state (Init fills the settings-driven parts later) ----
  // Level id of the last LogLevelStarted.
  static std::string lastPlayedLevel;
  // Unscaled seconds since application start at the last LogLevelStarted. Double, not float:
  // after a long session a float no longer resolves the half second the rounding depends on.
  static double levelStartTime;
  // Endpoints in the order added.
  static std::vector<std::shared_ptr<Endpoint>> loggers;
  // Keys callers may not use in level parameters; empty until ReserveKeys (Init's step).
  static std::vector<std::string> reservedKeywords;
  // This run of the app: 32 lowercase hexadecimal digits of a random version-4 UUID.
  static std::string SESSION_ID;
  // Minimum severity of the SDK's diagnostics that reach the debug log (settings' LogLevel).
  static LogLevel logLevel;
  // Level milestones (settings' LevelAchievedEventsAndroid): first row whose count equals the
  // newly reached level gives the attribution token.
  static std::vector<AttributionTokenInfo> levelAchievedEvents;
  // Tracks one attribution event by token; unset until the attribution SDK is started.
  static std::function<void(const std::string& token)> attributionTracker;
  // The component on "TandemAnalytics"; empty before CreateInstance and once its object is gone.
  static engine::Ref<Analytics> instance;
  // The SDK's settings; a new asset's values until the asset is loaded.
  static TandemSettings settings;

  // Puts all statics back to their start values; `levelStartTime` becomes the current unscaled
  // time (0 without a runtime) and `SESSION_ID` a new random id.
  static void ResetStatics();
  // Fills reservedKeywords with every AnalyticsReservedFields value.
  static void ReserveKeys();
  // Appends an endpoint (null is ignored).
  static void AddEndpoint(std::shared_ptr<Endpoint> endpoint);
  // Init's step 4: a "TandemAnalytics" object that survives scene loads, holding the instance.
  // Nothing when the instance exists already.
  static void CreateInstance(engine::World& world);

  // ---- events ----
  static void LogStandardEvent(StandardEventType eventType, const EventParams* parameters = nullptr);
  static void LogCustomEvent(EndpointType endpointType, const std::string& eventName,
                             const EventParams* parameters = nullptr);
  // A custom event to the Bigquery endpoints; parameters go out unfiltered.
  static void LogEvent(const std::string& eventName, const EventParams* parameters = nullptr);

  // LevelStarted with the caller's (filtered) keys, then "level_id" and "replay". Replay means the
  // same id as the last start. A newly reached level number (stage id / 1000 when >= 1000) is
  // stored in "tn_last_level" and may send its attribution milestone.
  static void LogLevelStarted(const std::string& levelID, const EventParams* parameters = nullptr);
  // LevelSucceeded / LevelFailed with the caller's (filtered) keys, then "level_id" and
  // "level_duration": `seconds` when not 0, else the whole seconds since the last start (halves to
  // even). Neither changes the last start, so a retry of a failed stage counts as a replay.
  static void LogLevelSucceeded(const std::string& levelID, int seconds, const EventParams* parameters = nullptr);
  static void LogLevelFailed(const std::string& levelID, int seconds, const EventParams* parameters = nullptr);

  // Has the attribution SDK track one event with this token (nothing while no tracker is set).
  static void LogAttributionEvent(const std::string& token);
  // The attribution SDK goes offline unless analytics consent is granted (nothing without a phone).
  static void SetHasUserConsent(bool isGranted);

  // ---- advert events: "ad_type" (the enumerator name), "ad_source", then as named ----
  // AdStarted (the advert is on screen) with "ad_network" and "level_id" = lastPlayedLevel.
  static void LogAdStarted(AdType adType, const std::string& source, const std::string& network);
  // AdStarting (a show is about to start), the same keys.
  static void LogAdWillDisplay(AdType adType, const std::string& source, const std::string& network);
  // AdCompleted (rewarded: the reward; interstitial: closed; banner: shown) with "level_id".
  static void LogAdDisplayed(AdType adType, const std::string& source);

  // ---- reserved keys ----
  // A copy of `parameters` without the reserved keys (one error line for each dropped key).
  static EventParams RemoveReservedKeys(const EventParams& parameters);
  // True for a reserved keyword or an "ab_" key, with an ERROR diagnostic saying which.
  static bool isReservedKey(const std::string& key);

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void SaveEndpoints();
  static void LogLevelEnded(StandardEventType eventType, const std::string& levelID, int seconds,
                            const EventParams* parameters);
  static void RecordLevelReached(int achieved);
};

}  // namespace Tandem
