#pragma once
// Analytics: the one door through which the game and the rest of the SDK report events. Static
// operations over static state (one copy per process), all on the main thread, plus one component
// instance on "TandemAnalytics" that forwards frame updates and pause/quit notices.
//
// Start: Init, once per process before the first scene loads (App calls it): writes
// "Analytics::Init", loads the settings (assets/TandemSettings.json); a second call stops there.
// The first call goes on: the "TandemAnalytics" object (this component and the attribution SDK's
// component, surviving scene loads), the endpoints (Bigquery, then the collector endpoint when a
// collector address is configured), their Init, the A/B tests, the attribution SDK, "." as the
// decimal separator, the install, session and hardware events, the reserved keys, the advertising
// identifier request (answered on a later frame) and the retention check.
//
// Contract:
// - A missing parameters dictionary counts as empty everywhere.
// - Standard events go to every endpoint in the order added; custom events to the endpoints of
//   the addressed type. Endpoints added or removed during a fan-out take effect with the next event.
// - Only the three level operations filter reserved keys; the caller's dictionary is never changed.
// - The SDK's diagnostics pass the settings' LogLevel (SdkLog); lines without a severity always go.
// - Dates: the install date and the retention cohort count local calendar days of the runtime's
//   real clock; the day of install is day 0; cohorts 1, 3, 7 and 14 are reported, each at most
//   once, and only at a start on that very day.
// - ResetStatics puts every static back as a new process would have it; it is on the engine's
//   static-state list, so every runtime start (a new process, the driver's `restart`) runs it.
// - The instance: every frame, each endpoint's Update with the frame's scaled time step; on the
//   application's pause notice (not on resume) and on its quit notice, each endpoint's Save.
// - Needs a live engine runtime for time and preferences (the engine's facades fail loudly
//   without one), except ResetStatics. The attribution SDK is the running app's
//   (platform::AttributionSdk::Current()); without one attribution is left out.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Channel.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "sdk/abtest/ABTest.h"
#include "sdk/adverts/AdType.h"
#include "sdk/analytics/AttributionTokenInfo.h"
#include "sdk/analytics/Endpoint.h"
#include "sdk/analytics/EndpointType.h"
#include "sdk/analytics/EventParams.h"
#include "sdk/analytics/LogLevel.h"
#include "sdk/analytics/StandardEventType.h"
#include "sdk/analytics/TandemSettings.h"

namespace engine {
class GameObject;
class World;
}
namespace platform {
struct AttributionRecord;
}

namespace Tandem {

class Analytics : public engine::Component {
 public:
  // ---- static state ----
  // Level id of the last LogLevelStarted.
  static std::string lastPlayedLevel;
  // Unscaled seconds since application start at the last LogLevelStarted. Double, not float:
  // after a long session a float no longer resolves the half second the rounding depends on.
  static double levelStartTime;
  // Endpoints in the order added.
  static std::vector<std::shared_ptr<Endpoint>> loggers;
  // Keys callers may not use in level parameters; empty until ReserveKeys (Init's step).
  static std::vector<std::string> reservedKeywords;
  // The settings; a new asset's values until Init loads the file. Every SDK part reads them.
  static TandemSettings settings;
  // Replaces the settings' DeltaDNAAPIURL (the front ends' --collector); set before Init.
  static std::optional<std::string> collectorAddress;
  // This run of the app: 32 lowercase hexadecimal digits of a random version-4 UUID.
  static std::string SESSION_ID;
  // Raised once the advertising identifier request is answered, with the identifier ("" when the
  // platform has none), changed or not.
  static inline engine::Channel<std::string> AdvertisingIDReceived{"Analytics.AdvertisingIDReceived"};
  // Tracks one attribution event by token; set when the attribution SDK is started.
  static std::function<void(const std::string& token)> attributionTracker;
  // The component on "TandemAnalytics"; empty before Init and once its object is gone.
  static engine::Ref<Analytics> instance;

  // Puts all statics back to their start values; `levelStartTime` becomes the current unscaled
  // time (0 without a runtime) and `SESSION_ID` a new random id.
  static void ResetStatics();

  // ---- start ----
  // Throws engine::FieldError when the settings file is missing or wrong (a start-up failure).
  static void Init();
  // Init's step 4 alone: a "TandemAnalytics" object that survives scene loads, holding the instance
  // and the attribution SDK's component. Nothing when the instance exists already.
  static void CreateInstance(engine::World& world);
  // Init's step 11: fills reservedKeywords with every AnalyticsReservedFields value.
  static void ReserveKeys();
  // Appends an endpoint (null is ignored).
  static void AddEndpoint(std::shared_ptr<Endpoint> endpoint);
  // The collector's base address: the override, else the settings' DeltaDNAAPIURL ("" for none).
  static std::string CollectorBaseAddress();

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

  // Advert events: "ad_type" (enumerator name), "ad_source", ("ad_network",) "level_id" = the last
  // started level id.
  static void LogAdStarted(AdType adType, const std::string& source, const std::string& network);
  static void LogAdWillDisplay(AdType adType, const std::string& source, const std::string& network);
  static void LogAdDisplayed(AdType adType, const std::string& source);
  static void LogScreen(const std::string& screenName);
  static void LogButton(const std::string& screenName, const std::string& buttonName);

  // Has the attribution SDK track one event with this token (nothing while no tracker is set).
  static void LogAttributionEvent(const std::string& token);
  // The attribution SDK goes offline unless analytics consent is granted.
  static void SetHasUserConsent(bool isGranted);

  // ---- A/B tests and remote variables (sdk/abtest/AnalyticsABTests.cpp) ----
  // The tests in settings order; made once per process by CreateABTests (Init's step).
  static std::vector<std::shared_ptr<ABTest>> ABTests;
  // The A/B debug panel while shown (only the last one shown).
  static engine::Ref<engine::GameObject> _abTestPanel;
  // Init's step 7: one test per row of the settings' ABTestElements.
  static void CreateABTests();
  static void CreateABTests(const std::vector<ABTestElement>& rows);
  // The group of the first test with this exact name; -1 and an ERROR line when none has it.
  static int GetGroupForABTest(const std::string& abTestName);
  static const std::vector<std::shared_ptr<ABTest>>& GetABTests();
  // {"ab_" + Name: GroupID (int)} over all tests in settings order, for every Bigquery event (a name
  // on two rows appears once, with its first test's group).
  static EventParams GetABTestParameters();
  // The mediation SDK's remote text variable, or defaultValue when it has none.
  static std::string GetMediationVariable(const std::string& key, const std::string& defaultValue);
  // Instantiates the "ABTestCanvas" template (surviving scene loads); HideABTestPanel destroys it.
  static void ShowABTestPanel();
  static void HideABTestPanel();

  // ---- reserved keys ----
  // A copy of `parameters` without the reserved keys (one error line for each dropped key).
  static EventParams RemoveReservedKeys(const EventParams& parameters);
  // True for a reserved keyword or an "ab_" key, with an ERROR diagnostic saying which.
  static bool isReservedKey(const std::string& key);

  // ---- dates (local time of the runtime's real clock) ----
  // The install time, stored on first use as whole UTC seconds ("tn_install_timestamp"), as local time.
  static std::chrono::sys_seconds getInstallDate();
  // Whole local calendar days from the install date to today.
  static int getCohortDate();

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void SaveEndpoints();
  static void LogLevelEnded(StandardEventType eventType, const std::string& levelID, int seconds,
                            const EventParams* parameters);
  static void RecordLevelReached(int achieved);
  static void CreateEndpoints();
  static void InitAttribution();
  static void UseDotAsDecimalSeparator();
  static void LogInstall();
  static void LogSessionStart();
  static void LogHardwareInfo();
  static void LogRetention();
  static void LogAttribution(const platform::AttributionRecord& attribution);
  static void CollectAdvertisingIdentifier();
  // The device's advertising identifier; "" for none (the all-zero one included).
  static std::string AdvertisingIdentifier();
  static void LogAdEvent(StandardEventType eventType, AdType adType, const std::string& source,
                         const std::string* network);
  static engine::Co CoAdvertisingIdentifier();
};

}  // namespace Tandem
