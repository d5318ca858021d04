// The collector endpoint's events: the envelope, the parameters per kind, and the device facts.
#include "sdk/analytics/DeltaDNAEndpoint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/services/DeviceProfile.h"
#include "SdkFixture.h"

namespace Tandem {
namespace {

using testing::ElementsAre;
using Json = nlohmann::ordered_json;

// 32 lowercase hex digits with the version-4 nibble and the RFC 4122 variant bits.
bool IsUuid4Hex(const std::string& id) {
  // Uppercase digits are refused. all_of is also true for an empty string, so the length test in
  // the return line is what rejects that.
  const bool hex = std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  // The size test must come before id[12] and id[16], which short-circuiting then keeps in range.
  // Those are the first digits of the third and fourth groups in the hyphenated form, 8-4-4-4-12.
  return hex && id.size() == 32 && id[12] == '4' && std::string("89ab").find(id[16]) != std::string::npos;
}

// The tests log through Analytics and then read the endpoint's static queue as text, so they check
// what would be sent without a server.
class DeltaDNAEndpointTest : public testing_support::SdkFixture {
 protected:
  // Nobody listens there, and no test here runs long enough for a send.
  DeltaDNAEndpointTest() { settings["DeltaDNAAPIURL"] = "http://127.0.0.1:9"; }

  static std::vector<Json> Queued() {
    std::vector<Json> out;
    // Parsing into ordered_json keeps the keys in the order they were written, so comparisons of
    // key lists and dumps also check that order.
    for (const auto& text : DeltaDNAEndpoint::eventLog.Events()) out.push_back(Json::parse(text));
    return out;
  }
  // "eventName eventParams" of the events queued since `from`.
  static std::vector<std::string> Since(std::size_t from) {
    std::vector<std::string> out;
    const auto queued = Queued();
    // With three events queued and from = 3, the result holds what came after the start events. A
    // from at or past the end gives an empty list.
    for (std::size_t i = from; i < queued.size(); ++i)
      out.push_back(queued[i]["eventName"].get<std::string>() + " " + queued[i]["eventParams"].dump());
    return out;
  }
};

TEST_F(DeltaDNAEndpointTest, TheEnvelopeComesInOrderWithAUtcTimestampInMillisecondsAndAFreshId) {
  // With this offset the local time would be 23:59:07, so a local timestamp could not pass for the
  // UTC one expected below.
  realClock->SetUtcOffset(2 * 3600);  // the timestamp is UTC all the same
  // The clock must be set before Start, which stamps the start events. The 123456 microseconds
  // appear as .123 in the timestamp.
  realClock->Set(std::chrono::sys_days{std::chrono::year{2027} / 3 / 10} + std::chrono::hours{21} +
                 std::chrono::minutes{59} + std::chrono::seconds{7} + std::chrono::microseconds{123456});
  Start();
  const auto events = Queued();
  ASSERT_EQ(events.size(), 3u);
  std::set<std::string> ids;
  for (const auto& e : events) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : e.items()) keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("eventName", "eventTimestamp", "sessionID", "userID", "eventUUID", "eventParams"));
    EXPECT_EQ(e["eventTimestamp"], "2027-03-10 21:59:07.123");
    EXPECT_EQ(e["sessionID"], Analytics::SESSION_ID);
    EXPECT_EQ(e["userID"], "3f2b8c1e9d7a4b60a1c5e0f4d2b7a981");
    EXPECT_TRUE(IsUuid4Hex(e["eventUUID"].get<std::string>())) << e["eventUUID"];
    ids.insert(e["eventUUID"].get<std::string>());
  }
  // The same seed in a second process: new ids all the same.
  Restart();
  // The ids go into a set, so events of the first run that are still queued add nothing a second
  // time: 3 ids from the first start and 2 from the second make 5.
  for (const auto& e : Queued()) ids.insert(e["eventUUID"].get<std::string>());
  EXPECT_EQ(ids.size(), 5u) << "three events, then two more (no install): every id different";
}

TEST_F(DeltaDNAEndpointTest, StartEventsDescribeTheSessionAndTheDevice) {
  Start();
  EXPECT_THAT(Since(0),
              ElementsAre(R"(newPlayer {"platform":"ANDROID"})",
                          R"(gameStarted {"sdkVersion":"TandemFramework","platform":"ANDROID","clientVersion":"0.1.0"})",
                          R"(clientDevice {"sdkVersion":"TandemFramework","platform":"ANDROID","deviceName":"Tobin Reference Phone","deviceType":"MOBILE_PHONE","hardwareVersion":"Generic TRP-A33","operatingSystem":"ANDROID"})"));
  // The queue outlives Quit, so this count still marks where the second start's events begin.
  const std::size_t before = Queued().size();
  Quit();
  // The profile is swapped between Quit and Start because the start events describe the device.
  // The data folder stays the same, so no second newPlayer is expected.
  device = engine::DeviceProfile::Load(std::filesystem::path(TOBIN_SOURCE_DIR) / "assets" / "devices" / "iphone.json");
  Start();
  EXPECT_THAT(Since(before),
              ElementsAre(R"(gameStarted {"sdkVersion":"TandemFramework","platform":"IOS","clientVersion":"0.1.0"})",
                          R"(clientDevice {"sdkVersion":"TandemFramework","platform":"IOS","deviceName":"Tobin Reference iPhone","deviceType":"MOBILE_PHONE","hardwareVersion":"iPhone14,7","operatingSystem":"IOS"})"));
}

TEST_F(DeltaDNAEndpointTest, LevelEventsNameReplaysAndCarryTheIdAsANumber) {
  Start();
  const std::size_t from = Queued().size();
  // The second start of 3001 becomes level_replay. Level 3002 has failed but not been started
  // before, so its start is still level_start. The 12 passed on success is sent as
  // completion_duration, while the 5 passed on failure does not appear. An id that is not a
  // number, such as level-x, is sent as 0.
  Analytics::LogLevelStarted("3001");
  Analytics::LogLevelStarted("3001");
  Analytics::LogLevelSucceeded("3001", 12);
  Analytics::LogLevelFailed("3002", 5);
  Analytics::LogLevelStarted("3002");
  Analytics::LogLevelStarted("level-x");
  EXPECT_THAT(Since(from), ElementsAre(R"(level_start {"level_id":3001})", R"(level_replay {"level_id":3001})",
                                       R"(level_complete {"completion_duration":12,"level_id":3001})",
                                       R"(level_fail {"level_id":3002})", R"(level_start {"level_id":3002})",
                                       R"(level_start {"level_id":0})"));
}

TEST_F(DeltaDNAEndpointTest, AttributionTakesTheNetworkAsChannelOnlyWithAnAdvertisingId) {
  Start();
  const std::size_t from = Queued().size();
  // The adid decides whether acquisitionChannel is added, but is not itself sent, and clickLabel
  // is left out too. Parameters missing from the input are omitted, not sent empty.
  const EventParams withId{{"adid", "ad-1"}, {"network", "Puffin"}, {"adgroup", "g"}, {"campaign", "c"},
                           {"creative", "cr"}, {"clickLabel", "l"}, {"trackerName", "tn"}, {"trackerToken", "tt"}};
  const EventParams withoutId{{"network", "Organic"}, {"trackerToken", "tobin0"}};
  Analytics::LogStandardEvent(StandardEventType::Attribution, &withId);
  Analytics::LogStandardEvent(StandardEventType::Attribution, &withoutId);
  EXPECT_THAT(Since(from),
              ElementsAre(R"(varnetAttribution {"acquisitionChannel":"Puffin","vrnAttrAdgroup":"g","vrnAttrCampaign":"c","vrnAttrCreative":"cr","vrnAttrNetwork":"Puffin","vrnAttrTrackerName":"tn","vrnAttrTrackerToken":"tt"})",
                          R"(varnetAttribution {"vrnAttrNetwork":"Organic","vrnAttrTrackerToken":"tobin0"})"));
}

TEST_F(DeltaDNAEndpointTest, OnlyItsOwnStandardEventsComeHere) {
  Start();
  const std::size_t from = Queued().size();
  Analytics::LogEvent("custom_only");
  for (StandardEventType t : {StandardEventType::Screen, StandardEventType::Button, StandardEventType::AdStarting,
                              StandardEventType::Retention})
    Analytics::LogStandardEvent(t);
  // Advert events have a type and source here, so their absence from the queue is not due to
  // missing parameters.
  const EventParams banner{{"ad_type", AdType::BANNER}, {"ad_source", "banner"}, {"level_id", "0"}};
  Analytics::LogStandardEvent(StandardEventType::AdStarted, &banner);
  Analytics::LogStandardEvent(StandardEventType::AdCompleted, &banner);
  EXPECT_TRUE(Since(from).empty()) << testing::PrintToString(Since(from));
  // The counter-check: the same call does queue an event for a type this endpoint takes, so the
  // empty result above means something.
  Analytics::LogStandardEvent(StandardEventType::HardwareInfo);
  EXPECT_EQ(Since(from).size(), 1u) << "hardware info is this endpoint's alone";
}

// The diagonal is the pixel diagonal divided by the dpi: for 1080 x 2340 at 420, about 2577 / 420
// = 6.14. The ratio in the row notes is the whole part of long side over short, so 2560 / 1600 =
// 1.6 counts as 1. A tablet needs both a ratio of 1 and a large enough diagonal; the rows put that
// limit between 6.04 and 7.01 inches.
TEST_F(DeltaDNAEndpointTest, DeviceTypeFollowsTheDiagonalAndTheSideRatio) {
  struct Case {
    int width, height;
    float dpi;
    float inches;
    const char* type;
  } cases[] = {
      {1080, 2340, 420, 6.14f, "MOBILE_PHONE"},  // ratio 2
      {1600, 2560, 240, 12.58f, "TABLET"},       // ratio 1
      {2560, 1600, 240, 12.58f, "TABLET"},       // the same in landscape
      {800, 1280, 250, 6.04f, "MOBILE_PHONE"},   // ratio 1 but small
      {1440, 2880, 200, 16.10f, "MOBILE_PHONE"}, // large but twice as long as wide
      {1200, 1920, 323, 7.01f, "TABLET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.dpi));
    // A new profile for each case, changed before Start so that the clientDevice event is built
    // from these values.
    device = engine::DeviceProfile::DefaultAndroidPhone();
    device->screenWidth = c.width;
    device->screenHeight = c.height;
    device->dpi = c.dpi;
    Start();
    EXPECT_NEAR(DeltaDNAEndpoint::DeviceDiagonalSizeInInches(), c.inches, 0.01f);
    EXPECT_EQ(DeltaDNAEndpoint::GetDeviceType(), c.type);
    // clientDevice is the last of the start events, so back() finds this case's event even with
    // those of earlier cases still queued.
    EXPECT_EQ(Queued().back()["eventParams"]["deviceType"], c.type);
    EXPECT_FALSE(LogLines("Getting device inches: ").empty());
    Quit();
  }
  EXPECT_EQ(DeltaDNAEndpoint::GetPlatform(), "ANDROID");
}

}  // namespace
}  // namespace Tandem
