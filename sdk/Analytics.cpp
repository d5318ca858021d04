/*
 * Level, advert and custom-event calls become parameter dictionaries here and are fanned out to
 * the endpoint list. The level operations drop the caller's reserved keys first, then add their
 * own fields and go through LogStandardEvent; advert events build their dictionary from scratch.
 * LogLevelStarted leaves the level id and start time behind: later advert events read the id, and
 * level endings read the time. ReserveKeys has to run before the keyword part of the filter
 * catches anything. The component part passes frame, pause and quit notices on to the same
 * endpoints.
 */
#include "sdk/Analytics.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <system_error>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "platform/Phone.h"
#include "sdk/AnalyticsReservedFields.h"
#include "sdk/SdkLog.h"

namespace Tandem {

namespace {

// The best level lives in the player preferences, not in a static, so ResetStatics leaves it alone
// and milestones stay sent across restarts.
constexpr const char* kLastLevelKey = "tn_last_level";

double Now() { return engine::Time::realtimeSinceStartup(); }

// A version-4 UUID as 32 lowercase hex digits. std::random_device rather than the engine's seeded
// Random: two runs with the same --seed are still two sessions.
std::string NewSessionId() {
  std::random_device device;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // Four 32-bit words fill the 16 bytes, lowest byte of each word first.
    std::uint32_t word = device();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  // Only the high half of the byte is replaced: 0xAB becomes 0x4B, so the 13th hex digit is always
  // 4. The next line likewise limits the 17th digit to 8, 9, a or b.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (std::uint8_t b : bytes) {
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 0x0F]);
  }
  return text;
}

// The level id as a whole decimal number: an optional sign and digits only, nothing around them,
// within int range; anything else reads as 0 (no level reached).
int ParseLevelNumber(std::string_view text) {
  // std::from_chars accepts a leading minus but not a plus, so the plus has to go first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::string_view digits = (!text.empty() && text.front() == '-') ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  int value = 0;
  // The digits are already checked, so what can still fail here is the range: "99999999999" does
  // not fit an int and reads as 0.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return (ec == std::errc() && end == text.data() + text.size()) ? value : 0;
}

// Stage ids are (level index + 1) * 1000 + stage index + 1; the milestone counts whole levels.
int AchievedLevel(const std::string& levelID) {
  // "12003" gives 12 and "7" stays 7. Text that is not a number gives 0, which RecordLevelReached
  // never counts as a new best.
  int achieved = ParseLevelNumber(levelID);
  return achieved >= 1000 ? achieved / 1000 : achieved;
}

const EventParams& OrEmpty(const EventParams* parameters) {
  // Static, because the returned reference must outlive this call; callers hold it during the
  // whole fan-out.
  static const EventParams empty;
  return parameters ? *parameters : empty;
}

}  // namespace

// Advert events logged before the first level start carry this "0" as their level id.
std::string Analytics::lastPlayedLevel = "0";
double Analytics::levelStartTime = 0;
std::vector<std::shared_ptr<Endpoint>> Analytics::loggers;
std::vector<std::string> Analytics::reservedKeywords;
std::string Analytics::SESSION_ID = NewSessionId();
LogLevel Analytics::logLevel = LogLevel::WARNING;
std::vector<AttributionTokenInfo> Analytics::levelAchievedEvents;
std::function<void(const std::string&)> Analytics::attributionTracker;
engine::Ref<Analytics> Analytics::instance;
TandemSettings Analytics::settings;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("Tandem::Analytics", &Analytics::ResetStatics);
}  // namespace

void Analytics::ResetStatics() {
  lastPlayedLevel = "0";
  // The reset also runs while no runtime exists (when a run starts or ends); a run's clock starts at 0.
  levelStartTime = engine::Runtime::HasCurrent() ? Now() : 0.0;
  loggers.clear();
  reservedKeywords.clear();
  SESSION_ID = NewSessionId();
  logLevel = LogLevel::WARNING;
  levelAchievedEvents.clear();
  attributionTracker = nullptr;
  // With the reference emptied, the next CreateInstance builds a new object instead of returning
  // early.
  instance.Reset();
  settings = TandemSettings();
}

void Analytics::ReserveKeys() {
  // Assigning replaces the list, so a repeated call leaves no duplicates.
  reservedKeywords.assign(AnalyticsReservedFields::All.begin(), AnalyticsReservedFields::All.end());
}

void Analytics::AddEndpoint(std::shared_ptr<Endpoint> endpoint) {
  if (endpoint) loggers.push_back(std::move(endpoint));
}

void Analytics::CreateInstance(engine::World& world) {
  if (instance) return;
  engine::GameObject* object = world.CreateObject("TandemAnalytics");
  world.DontDestroyOnLoad(object);
  auto* component = object->AddComponent<Analytics>();
  instance = component->RefTo(component);
}

void Analytics::Update() {
  const float deltaTime = static_cast<float>(world().clock().deltaTime());
  // The copy shares ownership, so an endpoint removed during the loop stays alive until the loop
  // is over.
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints) endpoint->Update(deltaTime);
}

void Analytics::OnApplicationPause(bool paused) {
  // A mobile system may end a paused app without a quit notice, so this can be the last chance to
  // save.
  if (paused) SaveEndpoints();
}

void Analytics::OnApplicationQuit() { SaveEndpoints(); }

void Analytics::SaveEndpoints() {
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints) endpoint->Save();
}

void Analytics::LogStandardEvent(StandardEventType eventType, const EventParams* parameters) {
  const EventParams& params = OrEmpty(parameters);
  // A snapshot: an endpoint that adds or drops endpoints mid-event must not invalidate this loop.
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints) endpoint->LogStandardEvent(eventType, params);
}

void Analytics::LogCustomEvent(EndpointType endpointType, const std::string& eventName,
                               const EventParams* parameters) {
  const EventParams& params = OrEmpty(parameters);
  const auto endpoints = loggers;
  for (const auto& endpoint : endpoints)
    if (endpoint->GetLoggerType() == endpointType) endpoint->LogCustomEvent(eventName, params);
}

void Analytics::LogEvent(const std::string& eventName, const EventParams* parameters) {
  LogCustomEvent(EndpointType::Bigquery, eventName, parameters);
}

void Analytics::LogLevelStarted(const std::string& levelID, const EventParams* parameters) {
  // Must be compared before the next line overwrites the previous id, or every start would look
  // like a replay.
  const bool replay = levelID == lastPlayedLevel;
  lastPlayedLevel = levelID;
  levelStartTime = Now();
  // A milestone token therefore goes out before the LevelStarted event of the same start.
  RecordLevelReached(AchievedLevel(levelID));

  // Filtering comes before the SDK's own fields are set; the other way round, "level_id" and
  // "replay" would be dropped as reserved.
  EventParams params = RemoveReservedKeys(OrEmpty(parameters));
  params.Set(std::string(AnalyticsReservedFields::LEVEL_ID), levelID);
  params.Set(std::string(AnalyticsReservedFields::REPLAY), replay);
  LogStandardEvent(StandardEventType::LevelStarted, &params);
}

void Analytics::LogLevelSucceeded(const std::string& levelID, int seconds, const EventParams* parameters) {
  LogLevelEnded(StandardEventType::LevelSucceeded, levelID, seconds, parameters);
}

void Analytics::LogLevelFailed(const std::string& levelID, int seconds, const EventParams* parameters) {
  LogLevelEnded(StandardEventType::LevelFailed, levelID, seconds, parameters);
}

// Any `seconds` other than 0 is sent as given. With 0, a start at 10.0 and an end at 72.5 give
// 62.5, sent as 62. The time counts from the latest LogLevelStarted, whichever level that was;
// `levelID` is not compared with it.
void Analytics::LogLevelEnded(StandardEventType eventType, const std::string& levelID, int seconds,
                              const EventParams* parameters) {
  EventParams params = RemoveReservedKeys(OrEmpty(parameters));
  params.Set(std::string(AnalyticsReservedFields::LEVEL_ID), levelID);
  // nearbyint under the default rounding mode rounds halves to even (2.5 -> 2, 3.5 -> 4).
  const int duration = seconds != 0 ? seconds : static_cast<int>(std::nearbyint(Now() - levelStartTime));
  params.Set(std::string(AnalyticsReservedFields::LEVEL_DURATION), duration);
  LogStandardEvent(eventType, &params);
}

// Only a level above the stored best counts, so replays and going back never resend a milestone.
void Analytics::RecordLevelReached(int achieved) {
  if (achieved <= engine::PlayerPrefs::GetInt(kLastLevelKey, 0)) return;
  engine::PlayerPrefs::SetInt(kLastLevelKey, achieved);
  // Only an exact count matches. With 3 stored, starting level 5 stores 5 and looks for the row
  // with count 5; the row for 4 is passed over, and a later start of level 4 no longer sends it.
  // The tracker must be set before the start, since the level is stored either way.
  auto row = std::find_if(levelAchievedEvents.begin(), levelAchievedEvents.end(),
                          [&](const AttributionTokenInfo& r) { return r.count == achieved; });
  if (row != levelAchievedEvents.end()) LogAttributionEvent(row->token);
}

void Analytics::LogAttributionEvent(const std::string& token) {
  if (attributionTracker) attributionTracker(token);
}

void Analytics::SetHasUserConsent(bool isGranted) {
  // Nothing is remembered here, so a choice made while no phone exists has to be passed again once
  // there is one.
  if (platform::Phone::HasCurrent()) platform::Phone::Current().attribution.SetOfflineMode(!isGranted);
}

namespace {
// The keys are all the SDK's own, so advert events need no reserved-key filter.
EventParams AdParams(AdType adType, const std::string& source) {
  EventParams params;
  params.Set(std::string(AnalyticsReservedFields::AD_TYPE), adType);
  params.Set(std::string(AnalyticsReservedFields::AD_SOURCE), source);
  return params;
}
}  // namespace

void Analytics::LogAdStarted(AdType adType, const std::string& source, const std::string& network) {
  EventParams params = AdParams(adType, source);
  params.Set(std::string(AnalyticsReservedFields::AD_NETWORK), network);
  params.Set(std::string(AnalyticsReservedFields::LEVEL_ID), lastPlayedLevel);
  LogStandardEvent(StandardEventType::AdStarted, &params);
}

void Analytics::LogAdWillDisplay(AdType adType, const std::string& source, const std::string& network) {
  EventParams params = AdParams(adType, source);
  params.Set(std::string(AnalyticsReservedFields::AD_NETWORK), network);
  params.Set(std::string(AnalyticsReservedFields::LEVEL_ID), lastPlayedLevel);
  LogStandardEvent(StandardEventType::AdStarting, &params);
}

void Analytics::LogAdDisplayed(AdType adType, const std::string& source) {
  EventParams params = AdParams(adType, source);
  params.Set(std::string(AnalyticsReservedFields::LEVEL_ID), lastPlayedLevel);
  LogStandardEvent(StandardEventType::AdCompleted, &params);
}

EventParams Analytics::RemoveReservedKeys(const EventParams& parameters) {
  EventParams kept;
  // isReservedKey logs as a side effect; asking once per key keeps it to one error line each.
  for (const auto& [key, value] : parameters)
    if (!isReservedKey(key)) kept.Set(key, value);
  return kept;
}

bool Analytics::isReservedKey(const std::string& key) {
  if (std::find(reservedKeywords.begin(), reservedKeywords.end(), key) != reservedKeywords.end()) {
    SdkLog(LogLevel::ERROR, "PROHIBITED ANALYTICS KEY: " + key + ", RESERVED FOR SYSTEM USAGE");
    return true;
  }
  // The prefix test does not depend on ReserveKeys and is case-sensitive: "ab_color" is refused,
  // "AB_color" passes.
  if (key.starts_with("ab_")) {
    SdkLog(LogLevel::ERROR, "PROHIBITED ANALYTICS KEY: " + key + ", RESERVED FOR AB TESTS");
    return true;
  }
  return false;
}

}  // namespace Tandem
