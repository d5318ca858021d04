/*
 * Gathers game events, adds the common fields and hands each one to the endpoints in a shared
 * list, while milestone tokens go to the attribution SDK on a separate path. The level, advert,
 * screen and button calls build an EventParams and end in LogStandardEvent, which passes it to
 * each endpoint; custom events reach only endpoints of one type. Init must run first, because
 * events logged while the endpoint list is empty go nowhere. The static fields hold the state
 * between calls, above all the last level started, which advert events also report. Player prefs
 * keep what must outlast a run: install, best level, retention day and advertising identifier.
 */
#include "sdk/analytics/Analytics.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <locale>
#include <string_view>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "platform/AttributionComponent.h"
#include "platform/AttributionSdk.h"
#include "sdk/analytics/AnalyticsConsent.h"
#include "sdk/analytics/AnalyticsReservedFields.h"
#include "sdk/analytics/BigqueryEndpoint.h"
#include "sdk/analytics/DecimalText.h"
#include "sdk/analytics/DeltaDNAEndpoint.h"
#include "sdk/analytics/SdkLog.h"
#include "sdk/analytics/Uuid.h"

namespace Tandem {

namespace {

// These names are keys in the stored player prefs. Renaming one makes an updated app forget its
// value, so an install, a level milestone or a retention day would be reported again.
constexpr const char* kLastLevelKey = "tn_last_level";
constexpr const char* kInstallLoggedKey = "INSTALL_LOGGED";
constexpr const char* kInstallTimestampKey = "tn_install_timestamp";
constexpr const char* kLastCohortKey = "tn_last_cohort";
constexpr const char* kIdfaKey = "TN_IDFA";
// Names the scene object and is also the target given to the attribution notices in
// InitAttribution, so both uses must stay equal.
constexpr const char* kObjectName = "TandemAnalytics";
constexpr std::array<int, 4> kRetentionDays = {1, 3, 7, 14};

double Now() { return engine::Time::realtimeSinceStartup(); }

std::string Key(std::string_view key) { return std::string(key); }

// Stage ids are (level index + 1) * 1000 + stage index + 1; the milestone counts whole levels. An
// id that is not a whole decimal number reaches no level.
int AchievedLevel(const std::string& levelID) {
  // Level index 11 with stage index 2 has the id 12003, and 12003 / 1000 gives level 12. A number
  // below 1000 is taken as the level itself, so "7" gives 7.
  int achieved = ParseDecimalInt(levelID).value_or(0);
  return achieved >= 1000 ? achieved / 1000 : achieved;
}

// Lets callers pass null for "no parameters". The shared empty object is const and lives until the
// process ends, so the returned reference stays valid.
const EventParams& OrEmpty(const EventParams* parameters) {
  static const EventParams empty;
  return parameters ? *parameters : empty;
}

// The first row for this count, if any.
const AttributionTokenInfo* TokenFor(const std::vector<AttributionTokenInfo>& rows, int count) {
  // The pointer leads into the caller's vector, so it holds only until that vector changes. The
  // count must match exactly; there is no nearest row.
  auto row = std::find_if(rows.begin(), rows.end(), [&](const AttributionTokenInfo& r) { return r.count == count; });
  return row != rows.end() ? &*row : nullptr;
}

// The current locale's number punctuation with "." as the decimal point. Grouping is switched off
// too: where the decimal point was a comma the group separator is often a point, and a plain number
// written as text never carries group separators.
class DotDecimalPoint : public std::numpunct<char> {
 public:
  // The other punctuation is copied because the base class would otherwise answer with the classic
  // locale's values. The constructor leaves the reference count at its default of 0, so the locale
  // that takes the facet deletes it.
  explicit DotDecimalPoint(const std::locale& base)
      : thousands_(std::use_facet<std::numpunct<char>>(base).thousands_sep()),
        truename_(std::use_facet<std::numpunct<char>>(base).truename()),
        falsename_(std::use_facet<std::numpunct<char>>(base).falsename()) {}

 protected:
  char do_decimal_point() const override { return '.'; }
  // A locale writing 1.234,5 has a point as separator, which would now equal the decimal point, so
  // a comma takes its place.
  char do_thousands_sep() const override { return thousands_ == '.' ? ',' : thousands_; }
  // An empty grouping means digits are never grouped: 1234567 stays 1234567.
  std::string do_grouping() const override { return ""; }
  std::string do_truename() const override { return truename_; }
  std::string do_falsename() const override { return falsename_; }

 private:
  char thousands_;
  std::string truename_, falsename_;
};

}  // namespace

// Each static defined here needs its line in ResetStatics, or its value leaks from one run into
// the next.
std::string Analytics::lastPlayedLevel = "0";
double Analytics::levelStartTime = 0;
std::vector<std::shared_ptr<Endpoint>> Analytics::loggers;
std::vector<std::string> Analytics::reservedKeywords;
TandemSettings Analytics::settings;
std::optional<std::string> Analytics::collectorAddress;
std::string Analytics::SESSION_ID = NewUuidHex();
std::function<void(const std::string&)> Analytics::attributionTracker;
engine::Ref<Analytics> Analytics::instance;

namespace {
// Registration happens as a side effect of initialising this constant, before any call to Init.
const bool kStaticsRegistered = engine::StaticState::Register("Tandem::Analytics", &Analytics::ResetStatics);
}  // namespace

void Analytics::ResetStatics() {
  lastPlayedLevel = "0";
  // The reset also runs while no runtime exists (when a run starts or ends); a run's clock starts at 0.
  levelStartTime = engine::Runtime::HasCurrent() ? Now() : 0.0;
  loggers.clear();
  reservedKeywords.clear();
  settings = TandemSettings();
  collectorAddress.reset();
  // A new run is a new session, so it gets a new id rather than keeping the old one.
  SESSION_ID = NewUuidHex();
  attributionTracker = nullptr;
  instance.Reset();
}

// ---- start ----

void Analytics::Init() {
  engine::Debug::Log("Analytics::Init");
  // Settings are read before the instance check, so a repeated Init refreshes them but creates no
  // second instance and logs no second session start.
  settings = TandemSettings::Load(engine::Application::streamingAssetsPath() / TandemSettings::kFileName);
  if (instance) return;
  CreateInstance(engine::Runtime::Current().world);
  // Endpoints must exist before the first Log call below, since events are not kept for endpoints
  // added later.
  CreateEndpoints();
  CreateABTests();
  // Comes before LogRetention, which may send a token: without the tracker set here
  // LogAttributionEvent drops it.
  InitAttribution();
  UseDotAsDecimalSeparator();
  LogInstall();
  LogSessionStart();
  LogHardwareInfo();
  ReserveKeys();
  // Needs the instance made above, because its routine runs on that component.
  CollectAdvertisingIdentifier();
  LogRetention();
}

void Analytics::CreateInstance(engine::World& world) {
  if (instance) return;
  engine::GameObject* object = world.CreateObject(kObjectName);
  // The object must survive scene changes: its component drives the endpoints' Update and Save and
  // carries the identifier routine.
  world.DontDestroyOnLoad(object);
  auto* component = object->AddComponent<Analytics>();
  object->AddComponent<platform::AttributionComponent>();
  instance = component->RefTo(component);
}

// Steps 5 and 6: the endpoints in their order, then each one's Init in list order.
void Analytics::CreateEndpoints() {
  AddEndpoint(std::make_shared<BigqueryEndpoint>());
  if (!CollectorBaseAddress().empty()) AddEndpoint(std::make_shared<DeltaDNAEndpoint>());
  // Init runs over a copy, so an endpoint that changes the list while starting does not disturb
  // the loop. One added in that moment gets no Init call here.
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints) endpoint->Init();
}

// An override wins as soon as it is set, even when it is empty; an empty result makes
// CreateEndpoints leave out the DeltaDNA endpoint.
std::string Analytics::CollectorBaseAddress() { return collectorAddress.value_or(settings.DeltaDNAAPIURL); }

// Until this has run, isReservedKey can refuse only the "ab_" prefix, because the keyword list is
// still empty.
void Analytics::ReserveKeys() {
  reservedKeywords.assign(AnalyticsReservedFields::All.begin(), AnalyticsReservedFields::All.end());
}

void Analytics::AddEndpoint(std::shared_ptr<Endpoint> endpoint) {
  if (endpoint) loggers.push_back(std::move(endpoint));
}

void Analytics::InitAttribution() {
  // Without the SDK no tracker is set here, and attribution tokens are then ignored.
  if (!platform::AttributionSdk::HasCurrent()) return;
  platform::AttributionSettings config;
  config.appToken = settings.AttributionAndroidToken;
  config.environment = platform::AttributionEnvironment::Production;
  config.allowSuppressLogLevel = true;
  config.sendInBackground = true;
  config.attributionChanged = platform::AttributionComponent::Targeted(
      kObjectName, [](const platform::AttributionRecord& record) { LogAttribution(record); });
  // The SDK is looked up on each call instead of being captured, so a tracker that outlives it
  // does nothing.
  attributionTracker = [](const std::string& token) {
    if (platform::AttributionSdk::HasCurrent()) platform::AttributionSdk::Current().TrackEvent(token);
  };
  platform::AttributionSdk::Current().Start(std::move(config));
}

void Analytics::UseDotAsDecimalSeparator() {
  const std::locale current;
  // The combined locale has no name, and std::locale::global changes the C locale only for a named
  // one; that is why the C side is handled separately below. Streams created earlier keep the
  // locale they had.
  std::locale::global(std::locale(current, new DotDecimalPoint(current)));
  // The C library formats numbers by its own locale; it changes only when it differs, since
  // setlocale is not safe while other threads format numbers.
  const std::lconv* c = std::localeconv();
  if (c && c->decimal_point && std::string_view(c->decimal_point) != ".") std::setlocale(LC_NUMERIC, "C");
}

// ---- the instance ----

void Analytics::Update() {
  const float deltaTime = static_cast<float>(world().clock().deltaTime());
  // The copy holds shared pointers, so an endpoint removed during the loop stays alive until the
  // loop ends.
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints) endpoint->Update(deltaTime);
}

void Analytics::OnApplicationPause(bool paused) {
  // Saves on the way into the background, since a phone may end a paused app without a quit
  // notice. Coming back saves nothing.
  if (paused) SaveEndpoints();
}

void Analytics::OnApplicationQuit() { SaveEndpoints(); }

void Analytics::SaveEndpoints() {
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints) endpoint->Save();
}

// ---- fan-out ----

void Analytics::LogStandardEvent(StandardEventType eventType, const EventParams* parameters) {
  const EventParams& params = OrEmpty(parameters);
  // A snapshot: an endpoint that adds or drops endpoints mid-event must not invalidate this loop.
  const auto endpoints = loggers;
  // Endpoints are called in list order with the same parameters object, and nothing is filtered
  // here: reserved keys must be removed by the caller beforehand.
  for (const auto& endpoint : endpoints) endpoint->LogStandardEvent(eventType, params);
}

void Analytics::LogCustomEvent(EndpointType endpointType, const std::string& eventName,
                               const EventParams* parameters) {
  const EventParams& params = OrEmpty(parameters);
  // Each endpoint of the type gets the event, and with none in the list it is dropped silently.
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints)
    if (endpoint->GetLoggerType() == endpointType) endpoint->LogCustomEvent(eventName, params);
}

void Analytics::LogEvent(const std::string& eventName, const EventParams* parameters) {
  LogCustomEvent(EndpointType::Bigquery, eventName, parameters);
}

// ---- levels ----

void Analytics::LogLevelStarted(const std::string& levelID, const EventParams* parameters) {
  // Must be compared before the next line overwrites the last level, or every start would count as
  // a replay.
  const bool replay = levelID == lastPlayedLevel;
  lastPlayedLevel = levelID;
  levelStartTime = Now();
  RecordLevelReached(AchievedLevel(levelID));

  // The caller's reserved keys are removed first and the own values set afterwards, so a caller
  // can't supply a false level id or replay flag.
  EventParams params = RemoveReservedKeys(OrEmpty(parameters));
  params.Set(Key(AnalyticsReservedFields::LEVEL_ID), levelID);
  params.Set(Key(AnalyticsReservedFields::REPLAY), replay);
  LogStandardEvent(StandardEventType::LevelStarted, &params);
}

void Analytics::LogLevelSucceeded(const std::string& levelID, int seconds, const EventParams* parameters) {
  LogLevelEnded(StandardEventType::LevelSucceeded, levelID, seconds, parameters);
}

void Analytics::LogLevelFailed(const std::string& levelID, int seconds, const EventParams* parameters) {
  LogLevelEnded(StandardEventType::LevelFailed, levelID, seconds, parameters);
}

void Analytics::LogLevelEnded(StandardEventType eventType, const std::string& levelID, int seconds,
                              const EventParams* parameters) {
  EventParams params = RemoveReservedKeys(OrEmpty(parameters));
  params.Set(Key(AnalyticsReservedFields::LEVEL_ID), levelID);
  // nearbyint under the default rounding mode rounds halves to even (2.5 -> 2, 3.5 -> 4).
  const int duration = seconds != 0 ? seconds : static_cast<int>(std::nearbyint(Now() - levelStartTime));
  params.Set(Key(AnalyticsReservedFields::LEVEL_DURATION), duration);
  LogStandardEvent(eventType, &params);
}

// Only a level above the stored best counts, so replays and going back never resend a milestone.
void Analytics::RecordLevelReached(int achieved) {
  // With a stored best of 4, reaching level 7 stores 7 and looks up only the row for 7; reaching 6
  // afterwards returns here.
  if (achieved <= engine::PlayerPrefs::GetInt(kLastLevelKey, 0)) return;
  engine::PlayerPrefs::SetInt(kLastLevelKey, achieved);
  if (const AttributionTokenInfo* row = TokenFor(settings.LevelAchievedEventsAndroid, achieved))
    LogAttributionEvent(row->token);
}

// ---- adverts, screens, buttons ----

void Analytics::LogAdStarted(AdType adType, const std::string& source, const std::string& network) {
  LogAdEvent(StandardEventType::AdStarted, adType, source, &network);
}

void Analytics::LogAdWillDisplay(AdType adType, const std::string& source, const std::string& network) {
  LogAdEvent(StandardEventType::AdStarting, adType, source, &network);
}

// The event types differ from the method names: this one sends AdCompleted, while LogAdWillDisplay
// sends AdStarting. No network is known here, so that field is left out.
void Analytics::LogAdDisplayed(AdType adType, const std::string& source) {
  LogAdEvent(StandardEventType::AdCompleted, adType, source, nullptr);
}

void Analytics::LogAdEvent(StandardEventType eventType, AdType adType, const std::string& source,
                           const std::string* network) {
  EventParams params;
  params.Set(Key(AnalyticsReservedFields::AD_TYPE), adType);
  params.Set(Key(AnalyticsReservedFields::AD_SOURCE), source);
  if (network) params.Set(Key(AnalyticsReservedFields::AD_NETWORK), *network);
  // Adverts carry the level started last, even when it has already ended; before the first start
  // in a run this is "0".
  params.Set(Key(AnalyticsReservedFields::LEVEL_ID), lastPlayedLevel);
  LogStandardEvent(eventType, &params);
}

void Analytics::LogScreen(const std::string& screenName) {
  const EventParams params{{Key(AnalyticsReservedFields::SCREEN_NAME), screenName}};
  LogStandardEvent(StandardEventType::Screen, &params);
}

void Analytics::LogButton(const std::string& screenName, const std::string& buttonName) {
  const EventParams params{{Key(AnalyticsReservedFields::SCREEN_NAME), screenName},
                           {Key(AnalyticsReservedFields::BUTTON_NAME), buttonName}};
  LogStandardEvent(StandardEventType::Button, &params);
}

// ---- attribution ----

void Analytics::LogAttributionEvent(const std::string& token) {
  if (attributionTracker) attributionTracker(token);
}

void Analytics::SetHasUserConsent(bool isGranted) {
  // The flag is inverted: consent granted means offline mode off.
  if (platform::AttributionSdk::HasCurrent()) platform::AttributionSdk::Current().SetOfflineMode(!isGranted);
}

void Analytics::LogAttribution(const platform::AttributionRecord& attribution) {
  EventParams params;
  // Empty values are left out, so an endpoint sees a missing key rather than a blank one.
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) params.Set(key, value);
  };
  add("adid", attribution.adid);
  add("network", attribution.network);
  add("adgroup", attribution.adgroup);
  add("campaign", attribution.campaign);
  add("creative", attribution.creative);
  add("clickLabel", attribution.clickLabel);
  add("trackerName", attribution.trackerName);
  add("trackerToken", attribution.trackerToken);
  LogStandardEvent(StandardEventType::Attribution, &params);
}

// ---- install, session, hardware, retention ----

void Analytics::LogInstall() {
  if (engine::PlayerPrefs::GetInt(kInstallLoggedKey, 0) != 0) return;
  const auto& device = engine::SystemInfo::device();
  const EventParams params{{Key(AnalyticsReservedFields::DEVICE_MODEL), device.model},
                           {Key(AnalyticsReservedFields::OPERATING_SYSTEM_VERSION), device.operatingSystem},
                           {Key(AnalyticsReservedFields::GRAPHICS_MEMORY), device.graphicsMemoryMB},
                           {Key(AnalyticsReservedFields::CPU_FREQUENCY), device.processorFrequencyMHz},
                           {Key(AnalyticsReservedFields::BATTERY_LEVEL), device.batteryLevel}};
  LogStandardEvent(StandardEventType::Install, &params);
  // Written after the event, so a start cut off between the two logs the install again instead of
  // losing it.
  engine::PlayerPrefs::SetInt(kInstallLoggedKey, 1);
}

void Analytics::LogSessionStart() { LogStandardEvent(StandardEventType::SessionStart); }

void Analytics::LogHardwareInfo() { LogStandardEvent(StandardEventType::HardwareInfo); }

std::chrono::sys_seconds Analytics::getInstallDate() {
  auto& prefs = engine::Runtime::Current().prefs;
  // -1 stands for "never stored". The first call then writes the current time, which later calls
  // read back, so the date stays fixed.
  std::int64_t stored = prefs.GetInt64(kInstallTimestampKey, -1);
  if (stored < 0) {
    stored = engine::DateTime::UnixSeconds();
    prefs.SetInt64(kInstallTimestampKey, stored);
  }
  const std::chrono::sys_seconds utc{std::chrono::seconds{stored}};
  // The stored value is UTC; the result is shifted by the offset valid at the install moment. It
  // is local time in a sys_seconds type, so don't treat it as UTC or shift it again.
  return utc + std::chrono::seconds{engine::Runtime::Current().realClock().UtcOffsetSeconds(utc)};
}

int Analytics::getCohortDate() {
  using std::chrono::days;
  using std::chrono::floor;
  // Both sides are cut to whole days before subtracting, so date changes count, not 24-hour spans:
  // 23:50 against 00:10 on the following date gives 1.
  const auto installDay = floor<days>(getInstallDate());
  const auto today = floor<days>(engine::DateTime::Now());
  return static_cast<int>((today - installDay).count());
}

void Analytics::LogRetention() {
  const int cohort = getCohortDate();
  // Only the exact day counts: a player returning on day 5 logs nothing, and one returning on day
  // 7 logs 7 even if day 3 was missed.
  if (std::find(kRetentionDays.begin(), kRetentionDays.end(), cohort) == kRetentionDays.end()) return;
  // Stops a second start on the same day from reporting it again, and also a lower day after the
  // device clock was set back.
  if (cohort <= engine::PlayerPrefs::GetInt(kLastCohortKey, 0)) return;
  engine::PlayerPrefs::SetInt(kLastCohortKey, cohort);
  if (const AttributionTokenInfo* row = TokenFor(settings.RetentionEventsAndroid, cohort)) LogAttributionEvent(row->token);
  const EventParams params{{Key(AnalyticsReservedFields::RETENTION_DAY), cohort}};
  LogStandardEvent(StandardEventType::Retention, &params);
}

// ---- advertising identifier ----

void Analytics::CollectAdvertisingIdentifier() {
  if (Analytics* component = instance.get()) component->StartRoutine(CoAdvertisingIdentifier());
}

// A device whose player limited ad tracking reports the all-zero identifier: that is no identifier.
std::string Analytics::AdvertisingIdentifier() {
  const std::string& identifier = engine::SystemInfo::device().advertisingIdentifier;
  // An empty identifier also passes this test, as all_of is true for an empty range, and gives the
  // same empty result.
  const bool allZero = std::all_of(identifier.begin(), identifier.end(), [](char c) { return c == '0' || c == '-'; });
  return allZero ? std::string() : identifier;
}

// The platform answers on a later frame, as a phone's identifier service does.
engine::Co Analytics::CoAdvertisingIdentifier() {
  engine::NextFrame answer;
  co_await answer;
  // Whether advertising consent is needed is known once the advert network has started.
  engine::WaitUntil known{[] { return AnalyticsConsent::Known(); }};
  co_await known;
  // Read only after the wait, because the answer is not settled earlier.
  const bool allowed = AnalyticsConsent::AllowsAdvertising();
  // Without advertising consent the identifier is not kept, not even one an earlier start stored.
  if (!allowed && engine::PlayerPrefs::HasKey(kIdfaKey)) engine::PlayerPrefs::DeleteKey(kIdfaKey);
  const std::string identifier = allowed ? AdvertisingIdentifier() : std::string();
  // An identifier equal to the stored one is not sent again, so the event goes out once per new
  // value and not on each start.
  if (!identifier.empty() && identifier != engine::PlayerPrefs::GetString(kIdfaKey, "")) {
    engine::PlayerPrefs::SetString(kIdfaKey, identifier);
    const EventParams params{{Key(AnalyticsReservedFields::IDFA), identifier}};
    LogCustomEvent(EndpointType::Bigquery, "idfaCollected", &params);
  }
  // Raised in either case, with an empty string when there is no consent or no identifier, so
  // listeners need not wait for an answer that never comes.
  AdvertisingIDReceived.Raise(identifier);
}

// ---- reserved keys ----

EventParams Analytics::RemoveReservedKeys(const EventParams& parameters) {
  // Builds a new set and leaves the caller's parameters untouched. A refused key loses only its
  // own entry; the event still goes out with the rest.
  EventParams kept;
  for (const auto& [key, value] : parameters)
    if (!isReservedKey(key)) kept.Set(key, value);
  return kept;
}

bool Analytics::isReservedKey(const std::string& key) {
  // Comparison is exact and case-sensitive, here and for the prefix below. Each refused key also
  // writes an error line, so this is more than a plain query.
  if (std::find(reservedKeywords.begin(), reservedKeywords.end(), key) != reservedKeywords.end()) {
    SdkLog(LogLevel::ERROR, "PROHIBITED ANALYTICS KEY: " + key + ", RESERVED FOR SYSTEM USAGE");
    return true;
  }
  if (key.starts_with("ab_")) {
    SdkLog(LogLevel::ERROR, "PROHIBITED ANALYTICS KEY: " + key + ", RESERVED FOR AB TESTS");
    return true;
  }
  return false;
}

}  // namespace Tandem
