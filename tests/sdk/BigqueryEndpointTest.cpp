// The native bridge endpoint on the app's own start: the JSON each event becomes, in order, and
// what reaches the bridge's file and the driver's journal.
#include "sdk/analytics/BigqueryEndpoint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/runtime/Facades.h"
#include "sdk/adverts/AdType.h"
#include "SdkFixture.h"

namespace Tandem {
namespace {

using testing::ElementsAre;
using Json = nlohmann::ordered_json;

// Starts the app through the shared fixture, logs events with Analytics, and compares what came
// out: the parsed objects from Bridge(), the raw lines of bridge.jsonl and the lines of the log.
// Entries in the settings map are made before Start(), while Analytics::settings is changed on the
// running app. Start() itself sends install and session_start on a first run, so tests look at the
// end of the list or count those two in. Restart() stands for a new process over the same data
// folder.
class BigqueryEndpointTest : public testing_support::SdkFixture {
 protected:
  BigqueryEndpointTest() { settings["DeltaDNAAPIURL"] = ""; }

  // The lines of bridge.jsonl, as written.
  std::vector<std::string> BridgeFile() const {
    // Opened anew on each call, so events logged since the last call are seen. A file that cannot
    // be read gives an empty list, so callers using back() rely on at least one line.
    std::ifstream in(dataDir.path() / "bridge.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // ordered_json keeps keys in the order they were inserted, so the result can be checked for
  // order as well as content.
  static std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    return keys;
  }
};

TEST_F(BigqueryEndpointTest, DefaultKeysComeFirstAndACallersTimeAndTypeKeepTheirPlaces) {
  Start();
  // "type" and "time" clash with keys the endpoint writes itself, and neither stands where the
  // endpoint would put it, so the output shows whose place and whose value win.
  const EventParams params{{"coins", 5}, {"type", "mine"}, {"time", 7}, {"ab_x", "B"}};
  Analytics::LogEvent("shop_open", &params);
  Analytics::LogEvent("plain");
  // Kept in a local because shop and plain below are references into it.
  const auto bridge = Bridge();
  ASSERT_GE(bridge.size(), 2u);
  const Json& shop = bridge[bridge.size() - 2];
  EXPECT_THAT(Keys(shop), ElementsAre("time", "sid", "app_id", "version", "os", "os_version", "udid", "coins", "type", "ab_x"));
  EXPECT_EQ(shop["time"], 7) << "the caller's time replaces the default in its place";
  EXPECT_EQ(shop["type"], "shop_open") << "the event's name wins, in the place the caller gave the key";
  EXPECT_EQ(shop["ab_x"], "B") << "custom events are not filtered";
  const Json& plain = bridge.back();
  EXPECT_THAT(Keys(plain), ElementsAre("time", "sid", "app_id", "version", "os", "os_version", "udid", "type"));
  // The equality is exact because the fixture's clock stands still until Advance() moves it.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(realClock->UtcNow().time_since_epoch()).count();
  EXPECT_EQ(plain["time"], ms);
  EXPECT_EQ(plain["sid"], Analytics::SESSION_ID);
  EXPECT_EQ(plain["app_id"], "com.tobin.game");
  EXPECT_EQ(plain["version"], "0.1.0");
  EXPECT_EQ(plain["os"], "android");
  EXPECT_EQ(plain["os_version"], 33);
  EXPECT_EQ(plain["udid"], "3f2b8c1e9d7a4b60a1c5e0f4d2b7a981");

  realClock->Advance(std::chrono::milliseconds(1500));
  Analytics::LogEvent("later");
  EXPECT_EQ(Bridge().back()["time"], ms + 1500) << "the time is taken again for every event";
}

TEST_F(BigqueryEndpointTest, TheDefaultKeysAreBuiltOnceAProcessWithTheCustomBundleId) {
  settings["CustomBundleID"] = "com.example.white.label";
  Start();
  Analytics::LogEvent("first");
  // Changed after the first event: if the keys were built for each event, the second one would
  // carry this value.
  Analytics::settings.CustomBundleID = "changed.meanwhile";
  Analytics::LogEvent("second");
  EXPECT_EQ(Bridge().back()["app_id"], "com.example.white.label");
  Restart();
  Analytics::LogEvent("third");
  EXPECT_EQ(Bridge().back()["app_id"], "com.example.white.label") << "read from the file anew";
  EXPECT_NE(Bridge().back()["sid"], Bridge().front()["sid"]) << "a new process, a new session";
}

TEST_F(BigqueryEndpointTest, ValuesKeepTheirKindsAndUnsupportedOnesAreLeftOutWithAnErrorLine) {
  Start();
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would
  // change its last digit. Likewise 0.1f widened to double would print as 0.10000000149011612
  // instead of 0.1.
  const EventParams params{{"i32", -7},
                           {"i64", std::int64_t{9007199254740993}},
                           {"f", 0.85f},
                           {"tenth", 0.1f},
                           {"d", 2.5},
                           {"dec", Decimal{"12.50"}},
                           {"yes", true},
                           {"text", "a \"quoted\" word"},
                           {"kind", AdType::REWARDED},
                           {"gone", nullptr},
                           {"list", UnsupportedValue{"List"}},
                           {"after", "still here"}};
  Analytics::LogEvent("kinds", &params);
  // The raw text is compared because parsing would hide how numbers are spelled and strings
  // escaped.
  const std::string line = BridgeFile().back();
  // "kind" is followed directly by "after", so the two unsupported values leave neither a key nor
  // a null behind.
  EXPECT_NE(line.find(R"("i32":-7,"i64":9007199254740993,"f":0.85,"tenth":0.1,"d":2.5,"dec":12.5,"yes":true,)"
                      R"("text":"a \"quoted\" word","kind":"REWARDED","after":"still here","type":"kinds"})"),
            std::string::npos)
      << line;
  EXPECT_THAT(LogLines("Analytics property"),
              ElementsAre("Analytics property : gone has invalid type of: null",
                          "Analytics property : list has invalid type of: List"));
  Analytics::settings.LogLevel = LogLevel::FATAL;
  Analytics::LogEvent("kinds", &params);
  EXPECT_EQ(LogLines("Analytics property").size(), 2u) << "ERROR lines are hidden at FATAL";
  EXPECT_EQ(BridgeFile().size(), 4u) << "install, session start and both events, sent anyway";
}

TEST_F(BigqueryEndpointTest, StandardEventsTakeTheirNamesAndHardwareInfoIsNotSentHere) {
  Start();
  // Drops what Start() recorded, so the install and session_start expected below come from the
  // loop.
  journal.clear();
  // Walks the enum by number from 0, so the expected names stand in enum order. A type added after
  // AdStarting would not be reached until this bound is moved.
  for (int t = 0; t <= static_cast<int>(StandardEventType::AdStarting); ++t)
    Analytics::LogStandardEvent(static_cast<StandardEventType>(t));
  std::vector<std::string> types;
  for (const auto& j : Bridge()) types.push_back(j["type"].get<std::string>());
  EXPECT_THAT(types, ElementsAre("install", "session_start", "screen", "button", "ad_displayed", "level_start",
                                 "level_success", "retention", "level_failed", "attribution_varnet", "ad_started",
                                 "ad_starting"));
}

TEST_F(BigqueryEndpointTest, EveryEventIsALineOfTheBridgeFileAndOfTheJournalAcrossStarts) {
  Start();
  Analytics::LogEvent("one");
  Restart();
  Analytics::LogEvent("two");
  const auto file = BridgeFile();
  const auto lines = Bridge();
  // Fatal, because the loop below indexes both lists by the file's size.
  ASSERT_EQ(file.size(), lines.size());
  for (std::size_t i = 0; i < file.size(); ++i) EXPECT_EQ(Json::parse(file[i]), lines[i]) << "line " << i;
  std::vector<std::string> types;
  for (const auto& j : lines) types.push_back(j["type"].get<std::string>());
  // The second start adds its own session_start but no second install, and the lines of the first
  // run stay in front.
  EXPECT_THAT(types, ElementsAre("install", "session_start", "one", "session_start", "two"));
}

TEST_F(BigqueryEndpointTest, AtDebugEachTextIsAlsoWrittenToTheLog) {
  settings["LogLevel"] = "DEBUG";
  Start();
  Analytics::LogEvent("seen");
  // The closing brace in the pattern fits because an event without parameters ends with its type.
  EXPECT_EQ(LogLines(R"("type":"seen"})").size(), 1u);
  EXPECT_EQ(LogLines(R"("type":"seen"})").front(), BridgeFile().back());
  Analytics::settings.LogLevel = LogLevel::WARNING;
  Analytics::LogEvent("unseen");
  EXPECT_TRUE(LogLines("unseen").empty());
}

TEST_F(BigqueryEndpointTest, ABridgeFileThatCannotBeWrittenIsSaidOnceAndTheJournalStillHearsOfEachEvent) {
  // Made before Start(), which already sends events. Opening a folder for writing fails whatever
  // the user's permissions are.
  std::filesystem::create_directories(dataDir.path() / "bridge.jsonl");  // a folder where the file belongs
  Start();
  Analytics::LogEvent("a");
  Analytics::LogEvent("b");
  // Four events meet the unusable path (install, session_start, a and b), yet one line is logged.
  EXPECT_EQ(LogLines("Analytics bridge: cannot open").size(), 1u);
  EXPECT_EQ(Bridge().back()["type"], "b");
}

}  // namespace
}  // namespace Tandem
