// Analytics::Init as the app runs it: its steps and their order, a second Init, install, retention
// in local calendar days, the advertising identifier, attribution and the advert events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include "engine/runtime/Facades.h"
#include "engine/scene/GameObject.h"
#include "platform/AttributionComponent.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/DeltaDNAEndpoint.h"
#include "SdkFixture.h"

namespace Tandem {
namespace {

using testing::ElementsAre;
using Json = nlohmann::ordered_json;

// Keeps the events' order, so a test can compare whole sequences. Every event must hold a string
// under "type", because operator[] on a const json object has no fallback for a missing key.
std::vector<std::string> Types(const std::vector<Json>& bridge) {
  std::vector<std::string> out;
  for (const auto& j : bridge) out.push_back(j["type"].get<std::string>());
  return out;
}

// The collector endpoint's queued events, parsed.
std::vector<Json> Queued() {
  std::vector<Json> out;
  // Json::parse throws on malformed text, so a damaged queue entry fails the test instead of being
  // skipped.
  for (const auto& text : DeltaDNAEndpoint::eventLog.Events()) out.push_back(Json::parse(text));
  return out;
}

// Reads and parses the whole queue again on each call, so the result is a snapshot in queue order
// and does not follow later events.
std::vector<std::string> QueuedNames() {
  std::vector<std::string> out;
  for (const auto& e : Queued()) out.push_back(e["eventName"].get<std::string>());
  return out;
}

// The constructor fills in the collector address before a test body runs, so a test can still
// replace any setting before its own Start(). Settings changed after Start() count only once
// something loads them again.
class AnalyticsInitTest : public testing_support::SdkFixture {
 protected:
  AnalyticsInitTest() {
    // An address nobody listens on: the collector endpoint exists, and its queue is there to read.
    settings["DeltaDNAAPIURL"] = "http://127.0.0.1:9";
  }
  // Collects only the tokens, in tracking order. The offline flag of each entry has to be read
  // from tracked() itself.
  std::vector<std::string> Tracked() const {
    std::vector<std::string> tokens;
    for (const auto& t : phone->attribution.tracked()) tokens.push_back(t.token);
    return tokens;
  }
};

// Compares complete sequences instead of searching for single events, so an extra, missing or
// reordered start event fails. The bridge and the collector get different sets: clientDevice shows
// up only in the collector's queue.
TEST_F(AnalyticsInitTest, StartsTheObjectTheEndpointsAndTheStartEventsInOrder) {
  Start();
  engine::GameObject* object = runtime->world.FindObject("TandemAnalytics");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Analytics::instance.get(), object->GetComponent<Analytics>());
  EXPECT_NE(object->GetComponent<platform::AttributionComponent>(), nullptr);
  // The size check must be an ASSERT, since the next lines index both entries. The order is part
  // of the check too: the bridge endpoint comes first, the collector second.
  ASSERT_EQ(Analytics::loggers.size(), 2u);
  EXPECT_EQ(Analytics::loggers[0]->GetLoggerType(), EndpointType::Bigquery);
  EXPECT_EQ(Analytics::loggers[1]->GetLoggerType(), EndpointType::DeltaDNA);

  EXPECT_EQ(LogLines().front(), "Analytics::Init");
  EXPECT_THAT(Types(Bridge()), ElementsAre("install", "session_start")) << "hardware info is not the bridge's";
  EXPECT_THAT(QueuedNames(), ElementsAre("newPlayer", "gameStarted", "clientDevice"));
  const auto starts = Lines("attribution");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["e"], "start");
  EXPECT_EQ(starts[0]["token"], "tbn7q2xk9m4p");
  EXPECT_EQ(starts[0]["environment"], "production");
  EXPECT_EQ(starts[0]["background"], true);
  EXPECT_EQ(Analytics::reservedKeywords.size(), 23u);
  // The start events themselves carry reserved names such as battery_level, which is why the list
  // is looked at only after they went out.
  EXPECT_TRUE(Analytics::isReservedKey("battery_level")) << "reserved once the start events are out";

  // The advertising identifier answers on a later frame, once the advert network has said whether
  // consent applies (here it does not).
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("TN_IDFA"));
  Step();
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("TN_IDFA")) << "the network has not answered yet";
  // The wait has to end between the two answers. Anything past 1 s could let an attribution event
  // in and break the exact list below.
  WaitSettled(0.6);  // the network answers after 0.5 s (the attribution comes after 1 s)
  EXPECT_EQ(engine::PlayerPrefs::GetString("TN_IDFA"), "38400000-8cf0-11bd-b23e-10b96e40000d");
  EXPECT_THAT(Types(Bridge()), ElementsAre("install", "session_start", "idfaCollected"));
  EXPECT_EQ(Bridge().back()["idfa"], "38400000-8cf0-11bd-b23e-10b96e40000d");
}

// Two starts on one data folder: the first has no address at all, the second gets one only through
// Analytics::collectorAddress.
TEST_F(AnalyticsInitTest, OnlyTheBridgeEndpointWithoutACollectorAddressAndTheOverrideAddsOne) {
  settings["DeltaDNAAPIURL"] = "";
  Start();
  ASSERT_EQ(Analytics::loggers.size(), 1u);
  EXPECT_EQ(Analytics::loggers[0]->GetLoggerType(), EndpointType::Bigquery);
  EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dataDir.path() / "tn_an_dl"));

  // The hook sets the static just ahead of Init. The address in the settings stays empty, so the
  // second endpoint found below can come only from this override.
  beforeInit = [] { Analytics::collectorAddress = "http://127.0.0.1:9"; };
  Restart();
  ASSERT_EQ(Analytics::loggers.size(), 2u);
  EXPECT_EQ(Analytics::loggers[1]->GetLoggerType(), EndpointType::DeltaDNA);
  // newPlayer is absent because the install was already recorded by the first start, when there
  // was no collector to queue it. Adding a collector later does not bring it back.
  EXPECT_THAT(QueuedNames(), ElementsAre("gameStarted", "clientDevice"));
}

// The counts taken before the second Init are compared with those after it, so a repeated start
// event, endpoint, component or attribution start would show up as a difference.
TEST_F(AnalyticsInitTest, ASecondInitReloadsTheSettingsAndStopsThere) {
  Start();
  const std::size_t bridged = Bridge().size();
  const std::size_t queued = DeltaDNAEndpoint::eventLog.Size();
  settings["LogLevel"] = "ERROR";
  settings["PushInterval"] = 7.5;
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before Init reads it; a named stream could leave the text in its buffer.
  std::ofstream(assetsDir.path() / "TandemSettings.json") << settings.dump();
  Analytics::Init();
  EXPECT_EQ(Analytics::settings.LogLevel, LogLevel::ERROR);
  // 7.5 has an exact binary form, so comparing the float for equality is sound here.
  EXPECT_EQ(Analytics::settings.PushInterval, 7.5f);
  EXPECT_EQ(Bridge().size(), bridged);
  EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), queued);
  EXPECT_EQ(Analytics::loggers.size(), 2u);
  EXPECT_EQ(runtime->world.FindObjectsOfType<Analytics>().size(), 1u);
  EXPECT_EQ(Lines("attribution").size(), 1u) << "the attribution SDK is started once";
  // Both calls write the log line, so it comes before the point where a repeated Init turns back.
  EXPECT_EQ(LogLines("Analytics::Init").size(), 2u);
}

TEST_F(AnalyticsInitTest, InstallComesOnceWithTheDeviceFactsAndAgainWhenItsKeyIsDeleted) {
  device = engine::DeviceProfile::DefaultAndroidPhone();
  // As a float, 0.85 is really about 0.85000002. Widened to double and printed in full it would
  // show those extra digits, which is what the text check below guards against.
  device->batteryLevel = 0.85f;
  Start();
  ASSERT_EQ(Types(Bridge()).front(), "install");
  // The raw line is read instead of Bridge(), because parsing would lose the very thing under
  // test: how the number is spelled and the order of the keys.
  std::ifstream file(dataDir.path() / "bridge.jsonl");
  std::string first;
  std::getline(file, first);
  EXPECT_NE(first.find(R"("device_model":"Generic TRP-A33","operating_system":"Android OS 13 / API-33 )"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find(R"("graphics_memory":2048,"cpu_frequency":2400,"battery_level":0.85,"type":"install"})"),
            std::string::npos)
      << "the battery prints as 0.85, not as its binary neighbour: " << first;
  EXPECT_EQ(engine::PlayerPrefs::GetInt("INSTALL_LOGGED"), 1);

  // The preferences outlive a restart, so INSTALL_LOGGED still blocks the event. Deleting the key
  // and restarting makes the same device count as newly installed.
  Restart();
  EXPECT_THAT(Types(Bridge()), testing::Contains("install").Times(1)) << "not on the second start";
  engine::PlayerPrefs::DeleteKey("INSTALL_LOGGED");
  Restart();
  EXPECT_THAT(Types(Bridge()), testing::Contains("install").Times(2));
  // The queue also outlives restarts, so the newPlayer of the first start is still there beside
  // the one sent after the key was deleted.
  EXPECT_THAT(QueuedNames(), testing::Contains("newPlayer").Times(2));
}

// Walks one installation through fifteen days. The cohort is the difference between local dates,
// not the number of full 24-hour periods: two minutes after a 23:59 install it is already 1.
TEST_F(AnalyticsInitTest, RetentionCountsLocalCalendarDaysAndReportsEachCohortOnItsDayOnce) {
  // 23:59 local time (two hours ahead of UTC) on the install day: still 21:59 UTC.
  realClock->SetUtcOffset(2 * 3600);
  realClock->Set(std::chrono::sys_days{std::chrono::year{2027} / 3 / 10} + std::chrono::hours{21} +
                 std::chrono::minutes{59});
  Start();
  // The stored install time is an absolute count of seconds. The local offset matters only when
  // two such times are turned into dates.
  const std::int64_t installed = runtime->prefs.GetInt64("tn_install_timestamp", -1);
  EXPECT_EQ(installed, engine::DateTime::UnixSeconds());
  EXPECT_EQ(Analytics::getCohortDate(), 0);

  // Each advance is added to the ones before it. From 23:59 on day 0, two minutes give 00:01 on
  // day 1, 20 hours more 20:01 on day 1, and 24 more 20:01 on day 2. Dividing elapsed time by 24
  // hours would give 0, 0 and 1 instead.
  struct Case {
    std::chrono::seconds advance;
    int cohort;
    bool reported;
  } cases[] = {
      {std::chrono::minutes{2}, 1, true},     // 00:01 local the next day, the same UTC date
      {std::chrono::hours{20}, 1, false},     // a second start on day 1
      {std::chrono::hours{24}, 2, false},     // not a cohort
      {std::chrono::hours{24}, 3, true},
      {std::chrono::hours{24 * 5}, 8, false}, // day 7 was skipped: never reported
      {std::chrono::hours{24 * 6}, 14, true},
      {std::chrono::hours{24}, 15, false},
  };
  std::vector<int> reported;
  for (const auto& c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.cohort));
    realClock->Advance(c.advance);
    // The bridge keeps the events of earlier starts, so only those past this index belong to the
    // restart of the current case.
    const std::size_t before = Bridge().size();
    Restart();
    EXPECT_EQ(Analytics::getCohortDate(), c.cohort);
    EXPECT_EQ(runtime->prefs.GetInt64("tn_install_timestamp", -1), installed) << "the install date never moves";
    std::vector<Json> retention;
    for (std::size_t i = before; i < Bridge().size(); ++i)
      if (Bridge()[i]["type"] == "retention") retention.push_back(Bridge()[i]);
    // Must be an ASSERT: the block below reads retention[0], which does not exist if the expected
    // event is missing.
    ASSERT_EQ(retention.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(retention[0]["retention_day"], c.cohort);
      reported.push_back(c.cohort);
    }
  }
  EXPECT_THAT(reported, ElementsAre(1, 3, 14));
  // The start on day 15 leaves the marker at 14, the last cohort that was reported.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("tn_last_cohort"), 14);
}

TEST_F(AnalyticsInitTest, RetentionMilestonesTrackTheirAttributionToken) {
  Start();
  // Whole days keep the local time of day, so the restart lands on calendar day 3 whatever the
  // hour of the install. Days 1 and 2 had no start and therefore leave no token.
  realClock->Advance(std::chrono::hours{24 * 3});
  Restart();
  EXPECT_THAT(Tracked(), ElementsAre("rd3z2e"));
}

// The cases cover a first identifier, an unchanged one, a changed one and none. An empty
// identifier must not overwrite the stored one: with "aaaa-1" stored, the key still reads "aaaa-1"
// afterwards.
TEST_F(AnalyticsInitTest, TheAdvertisingIdentifierIsStoredAndReportedWhenNewAndAlwaysAnnounced) {
  struct Case {
    std::string identifier;
    std::string stored;
    bool reported;
  } cases[] = {{"aaaa-1", "", true}, {"aaaa-1", "aaaa-1", false}, {"bbbb-2", "aaaa-1", true}, {"", "aaaa-1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("identifier '" + c.identifier + "', stored '" + c.stored + "'");
    device = engine::DeviceProfile::DefaultAndroidPhone();
    device->advertisingIdentifier = c.identifier;
    Start();
    // This can happen after Start() because the identifier is compared only on a later frame. The
    // first case writes nothing, so its key is missing and not merely empty.
    if (!c.stored.empty()) engine::PlayerPrefs::SetString("TN_IDFA", c.stored);
    std::vector<std::string> announced;
    Analytics::AdvertisingIDReceived.Join(this, [&](const std::string& id) { announced.push_back(id); });
    Step();
    Step();
    EXPECT_THAT(announced, ElementsAre(c.identifier)) << "raised once, with or without an identifier";
    EXPECT_EQ(engine::PlayerPrefs::GetString("TN_IDFA"), c.reported ? c.identifier : c.stored);
    const auto types = Types(Bridge());
    EXPECT_EQ(std::count(types.begin(), types.end(), "idfaCollected"), c.reported ? 1 : 0);
    // The handler holds a reference to this iteration's announced vector. It has to leave before
    // the vector goes out of scope, or a later announcement would write to a dead object.
    Analytics::AdvertisingIDReceived.LeaveAll(this);
    Quit();
    journal.clear();
  }
}

TEST_F(AnalyticsInitTest, TheAttributionRecordBecomesAnEventOfItsNonEmptyFieldsWhileItsObjectLives) {
  Start();
  // The fields are positional, and three of the eight are empty. Those three must be missing from
  // the event's keys below, not present as empty strings.
  phone->attribution.SetRecord(platform::AttributionRecord{"ad-1", "Puffin", "", "spring", "", "", "Puffin ads", "trk9"});
  Frames(2);
  ASSERT_THAT(Types(Bridge()), testing::Contains("attribution_varnet").Times(1));
  Json event;
  for (const auto& j : Bridge())
    if (j["type"] == "attribution_varnet") event = j;
  std::vector<std::string> keys;
  // Json is ordered_json here, so items() yields the keys in written order and the check covers
  // order as well as presence. Plain nlohmann::json would sort them.
  for (const auto& [key, value] : event.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("time", "sid", "app_id", "version", "os", "os_version", "udid", "adid", "network",
                                "campaign", "trackerName", "trackerToken", "type"));
  const Json dd = Queued().back();
  EXPECT_EQ(dd["eventName"], "varnetAttribution");
  // The collector gets its own field names. The network goes out twice, as acquisitionChannel and
  // as vrnAttrNetwork, and the adid is left out.
  EXPECT_EQ(dd["eventParams"].dump(),
            R"({"acquisitionChannel":"Puffin","vrnAttrCampaign":"spring","vrnAttrNetwork":"Puffin","vrnAttrTrackerName":"Puffin ads","vrnAttrTrackerToken":"trk9"})");

  // A callback for an object that has gone is dropped.
  const std::size_t before = Bridge().size();
  runtime->world.Destroy(runtime->world.FindObject("TandemAnalytics"));
  // Lets a frame pass so that the destroyed object is really gone before the second record
  // arrives.
  Step();
  phone->attribution.SetRecord(platform::AttributionRecord{"ad-2", "Other", "", "", "", "", "", ""});
  Frames(3);
  // Two deliveries show that the SDK did call back for the second record. Without this line, an
  // unchanged bridge could just mean that nothing was delivered.
  EXPECT_EQ(phone->attribution.attributionsDelivered(), 2);
  EXPECT_EQ(Bridge().size(), before);
}

TEST_F(AnalyticsInitTest, ConsentSwitchesTheAttributionSdkOfflineAndMilestonesTrackTokens) {
  Start();
  Analytics::SetHasUserConsent(false);
  EXPECT_TRUE(phone->attribution.IsOffline());
  // The id "5001" reads as level 5, since ids from 1000 up are divided by 1000. It is the first
  // level of this run, so it counts as newly reached.
  Analytics::LogLevelStarted("5001");  // level 5 is a milestone in the shipped settings
  Analytics::SetHasUserConsent(true);
  EXPECT_FALSE(phone->attribution.IsOffline());
  // Exactly two changes: the start itself does not touch the switch, and each consent call flips
  // it once.
  EXPECT_THAT(phone->attribution.offlineChanges(), ElementsAre(true, false));
  ASSERT_EQ(phone->attribution.tracked().size(), 1u);
  EXPECT_EQ(phone->attribution.tracked()[0].token, "la5f2w");
  EXPECT_TRUE(phone->attribution.tracked()[0].offline) << "held back while offline, as the SDK would";
}

// No frame is stepped in this test, so neither the advertising identifier nor an attribution can
// slip in between the logged events.
TEST_F(AnalyticsInitTest, AdvertScreenAndButtonEventsCarryTheirKeysAndTheLastStartedLevel) {
  Start();
  Analytics::LogAdWillDisplay(AdType::REWARDED, "OpenSkin", "TestNetwork");  // before any level: "0"
  Analytics::LogLevelStarted("2003");
  Analytics::LogAdStarted(AdType::REWARDED, "OpenSkin", "TestNetwork");
  Analytics::LogAdDisplayed(AdType::REWARDED, "OpenSkin");
  Analytics::LogAdStarted(AdType::INTERSTITIAL, "menu", "");
  Analytics::LogAdDisplayed(AdType::BANNER, "banner");
  Analytics::LogScreen("home");
  Analytics::LogButton("home", "play");
  auto bridge = Bridge();
  bridge.erase(bridge.begin(), bridge.begin() + 2);  // install, session start
  // Takes the event by value, so bridge stays whole. It strips the fields common to all events,
  // some of which differ per run, and leaves text that can be compared exactly.
  auto without = [](Json j) {
    for (const char* k : {"time", "sid", "app_id", "version", "os", "os_version", "udid"}) j.erase(k);
    return j.dump();
  };
  std::vector<std::string> texts;
  for (const auto& j : bridge) texts.push_back(without(j));
  EXPECT_THAT(texts,
              ElementsAre(R"({"ad_type":"REWARDED","ad_source":"OpenSkin","ad_network":"TestNetwork","level_id":"0","type":"ad_starting"})",
                          R"({"level_id":"2003","replay":false,"type":"level_start"})",
                          R"({"ad_type":"REWARDED","ad_source":"OpenSkin","ad_network":"TestNetwork","level_id":"2003","type":"ad_started"})",
                          R"({"ad_type":"REWARDED","ad_source":"OpenSkin","level_id":"2003","type":"ad_displayed"})",
                          R"({"ad_type":"INTERSTITIAL","ad_source":"menu","ad_network":"","level_id":"2003","type":"ad_started"})",
                          R"({"ad_type":"BANNER","ad_source":"banner","level_id":"2003","type":"ad_displayed"})",
                          R"({"screen_name":"home","type":"screen"})",
                          R"({"screen_name":"home","button":"play","type":"button"})"));
  // The collector endpoint: no ad_starting, screen or button; the banner dropped.
  std::vector<std::string> dd;
  // Joins name and parameters so one string shows both. The collector's form differs from the
  // bridge's: level_id turns from "2003" into the number 2003, and level_start loses its replay
  // flag.
  for (const auto& e : Queued()) dd.push_back(e["eventName"].get<std::string>() + " " + e["eventParams"].dump());
  dd.erase(dd.begin(), dd.begin() + 3);  // newPlayer, gameStarted, clientDevice
  EXPECT_THAT(dd, ElementsAre(R"(level_start {"level_id":2003})",
                              R"(rewarded_video {"video_reason":"OpenSkin","is_ad_view_fail":false,"resource_name":"reward","resource_quantity":1,"level_id":2003})",
                              R"(rewarded_video_complete {"video_reason":"OpenSkin","level_id":2003})",
                              R"(interstitial_video {"video_reason":"menu","is_ad_view_fail":false,"level_id":2003})"));
}

// A locale whose decimal point is a comma, as on a phone set to German.
struct CommaDecimalPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(AnalyticsInitTest, NumbersTurnIntoTextWithAPointAfterInit) {
  // The new locale owns the facet and deletes it with its last copy, so no delete is needed here.
  // The previous global locale is kept to be put back at the end.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
  std::ostringstream comma;
  comma << 0.85;
  ASSERT_EQ(comma.str(), "0,85");
  Start();
  // A stream takes the global locale at construction, so this one has to be created after Start()
  // to show what Init left behind.
  std::ostringstream point;
  point << 0.85 << ' ' << 1234567;
  // Put back before the check, so that a failing comparison cannot carry the changed locale into
  // later tests.
  std::locale::global(before);
  EXPECT_EQ(point.str(), "0.85 1234567");
}

}  // namespace
}  // namespace Tandem

namespace Tandem {
namespace {

// The device profile's platform decides every platform field, and the all-zero advertising
// identifier (a player who limited ad tracking) is no identifier at all.
TEST_F(AnalyticsInitTest, AnIPhoneReportsItselfAsOneEverywhereAndItsAllZeroIdentifierIsNone) {
  device = engine::DeviceProfile::Load(std::filesystem::path(TOBIN_SOURCE_DIR) / "assets" / "devices" / "iphone.json");
  // Guards the test's premise: if the device file held a real identifier, the expectations further
  // down would be about something else.
  ASSERT_EQ(device->advertisingIdentifier, "00000000-0000-0000-0000-000000000000");
  Start();
  std::vector<std::string> announced;
  Analytics::AdvertisingIDReceived.Join(this, [&](const std::string& id) { announced.push_back(id); });
  // Gives the advert network time to answer. Checked earlier, a missing idfaCollected would prove
  // nothing.
  WaitSettled(1);
  const auto bridge = Bridge();
  ASSERT_FALSE(bridge.empty());
  for (const auto& event : bridge) {
    EXPECT_EQ(event["os"], "ios") << event.dump();
    // Only the major number is sent, as an integer: 17.2 becomes 17.
    EXPECT_EQ(event["os_version"], 17) << "iOS 17.2";
  }
  EXPECT_EQ(Queued().front()["eventName"], "newPlayer");
  EXPECT_EQ(Queued().front()["eventParams"]["platform"], "IOS");
  for (const auto& e : Queued()) {
    // Not every collector event has a platform field. The firm check on newPlayer above ensures
    // that at least one event was really compared.
    if (e["eventParams"].contains("platform")) {
      EXPECT_EQ(e["eventParams"]["platform"], "IOS") << e.dump();
    }
  }
  const auto types = Types(bridge);
  EXPECT_EQ(std::count(types.begin(), types.end(), "idfaCollected"), 0);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("TN_IDFA")) << "no identifier stored";
  // One call with an empty string: listeners still learn that the question is settled, although
  // there is no identifier.
  EXPECT_THAT(announced, ElementsAre("")) << "announced as none";
  Analytics::AdvertisingIDReceived.LeaveAll(this);
}

}  // namespace
}  // namespace Tandem
