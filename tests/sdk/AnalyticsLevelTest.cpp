/*
 * Runs the level, milestone and event calls of Analytics against endpoints that merely record what
 * reaches them, then checks EventParams and the enum names on their own. All recording endpoints
 * share the fixture's journal, which makes the arrival order visible. The helpers read the
 * journal's single entry, so it has to be cleared before the call under test. The best level lives
 * in PlayerPrefs under tn_last_level, while the last level id and the start time are statics of
 * Analytics.
 */
#include "sdk/analytics/Analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/Facades.h"
#include "engine/base/Log.h"
#include "sdk/adverts/AdType.h"
#include "sdk/analytics/AnalyticsReservedFields.h"
#include "support/RuntimeFixture.h"

namespace Tandem {
namespace {

// What one endpoint received, in arrival order across all endpoints of a test.
struct Received {
  std::string endpoint;
  bool standard = false;
  // Has meaning only when standard is true. Custom events are recorded with Install as a filler,
  // so check the flag before the type.
  StandardEventType type = StandardEventType::Install;
  std::string customName;
  EventParams params;
};

// 32 lowercase hex digits with the version-4 nibble and the RFC 4122 variant bits.
bool IsUuid4Hex(const std::string& id) {
  const bool hex = std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  // The length is tested before characters 12 and 16 are read, so a short string gives false and
  // is never indexed past its end.
  return hex && id.size() == 32 && id[12] == '4' && std::string("89ab").find(id[16]) != std::string::npos;
}

// Several instances may share one endpoint type, so the tag and not the type tells them apart in
// the journal.
class RecordingEndpoint : public Endpoint {
 public:
  RecordingEndpoint(std::string tag, EndpointType type, std::vector<Received>* journal)
      : tag_(std::move(tag)), type_(type), journal_(journal) {}

  EndpointType GetLoggerType() override { return type_; }
  void Init() override {}
  void Save() override {}
  void LogStandardEvent(StandardEventType t, const EventParams& p) override {
    // The entry holds its own copy of the parameters, so it stays valid after the caller's
    // dictionary is gone.
    journal_->push_back({tag_, true, t, "", p});
  }
  void LogCustomEvent(const std::string& name, const EventParams& p) override {
    journal_->push_back({tag_, false, StandardEventType::Install, name, p});
  }
  void Update(float) override {}

 private:
  std::string tag_;
  EndpointType type_;
  std::vector<Received>* journal_;
};

class AnalyticsLevelTest : public testing_support::RuntimeFixture {
 protected:
  // The fixture's runtime started the statics afresh (and its end resets them again).
  void SetUp() override {
    // The endpoint keeps a plain pointer to the fixture's journal. Entries from before a Restart()
    // therefore stay in it until the test clears them.
    Analytics::AddEndpoint(std::make_shared<RecordingEndpoint>("bq", EndpointType::Bigquery, &journal));
  }

  // A new process on the same data folder: the clock starts at 0 again and the statics afresh.
  void Restart() {
    // The old runtime is released first, so two never work on the same data folder at once.
    runtime.reset();
    runtime = MakeRuntime();
    // The fresh statics hold no endpoints, so the recording one has to be added again or later
    // events would go unseen.
    SetUp();
  }

  // The single event the last call produced, on the single endpoint of the default set-up.
  const EventParams& OnlyEvent(StandardEventType type) {
    // A function that returns a value cannot use ASSERT, so an empty journal falls back to the
    // static empty parameters. The returned reference points into the journal and is dead after
    // the next clear() or logged event.
    EXPECT_EQ(journal.size(), 1u);
    static const EventParams none;
    if (journal.empty()) return none;
    EXPECT_TRUE(journal.back().standard);
    EXPECT_EQ(journal.back().type, type);
    return journal.back().params;
  }
  bool Replay() {
    const auto* replay = OnlyEvent(StandardEventType::LevelStarted).Find("replay");
    EXPECT_NE(replay, nullptr);
    return replay && replay->holds<bool>() && *replay->get_if<bool>();
  }
  // Returns -1 when the field is missing or not a 32-bit integer. No test expects that value, so
  // the fallback cannot pass for a real duration.
  int LevelDuration(StandardEventType type) {
    const auto* duration = OnlyEvent(type).Find("level_duration");
    EXPECT_TRUE(duration && duration->holds<std::int32_t>());
    return duration && duration->holds<std::int32_t>() ? *duration->get_if<std::int32_t>() : -1;
  }
  static std::vector<std::string> Keys(const EventParams& p) {
    std::vector<std::string> keys;
    for (const auto& entry : p) keys.push_back(entry.first);
    return keys;
  }

  std::vector<Received> journal;
};

TEST_F(AnalyticsLevelTest, StandardEventsFanOutInOrderAndCustomEventsOnlyToTheirTypeUnfiltered) {
  Analytics::AddEndpoint(std::make_shared<RecordingEndpoint>("dd", EndpointType::DeltaDNA, &journal));
  Analytics::AddEndpoint(std::make_shared<RecordingEndpoint>("bq2", EndpointType::Bigquery, &journal));
  // A null endpoint has to be harmless: the counts below still come to three, one per real
  // endpoint.
  Analytics::AddEndpoint(nullptr);
  // Without the reserved list, the unfiltered custom parameters below would prove nothing, as
  // there would be nothing to filter by.
  Analytics::ReserveKeys();
  engine::LogCapture log(runtime->log);

  // screen_name is itself a reserved key. It arrives intact because LogStandardEvent sends what it
  // is given; the level calls are the ones that filter the caller's parameters.
  const EventParams screen{{"screen_name", "home"}};
  Analytics::LogStandardEvent(StandardEventType::Screen, &screen);
  ASSERT_EQ(journal.size(), 3u);
  const char* order[] = {"bq", "dd", "bq2"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(journal[i].endpoint, order[i]);
    EXPECT_TRUE(journal[i].standard);
    EXPECT_EQ(journal[i].type, StandardEventType::Screen);
    EXPECT_EQ(journal[i].params, screen);
  }

  journal.clear();
  const EventParams custom{{"time", 7}, {"ab_x", "B"}, {"coins", 5}};
  // LogEvent reaches both Bigquery endpoints and skips "dd", while LogCustomEvent names its type
  // and reaches only "dd". That makes two entries and then one.
  Analytics::LogEvent("shop_open", &custom);
  Analytics::LogCustomEvent(EndpointType::DeltaDNA, "dd_only");
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].endpoint, "bq");
  EXPECT_EQ(journal[1].endpoint, "bq2");
  for (int i : {0, 1}) {
    EXPECT_FALSE(journal[i].standard);
    EXPECT_EQ(journal[i].customName, "shop_open");
    EXPECT_EQ(journal[i].params, custom) << "custom events are not filtered";
  }
  EXPECT_EQ(journal[2].endpoint, "dd");
  EXPECT_EQ(journal[2].customName, "dd_only");
  EXPECT_TRUE(journal[2].params.empty());
  EXPECT_EQ(log.Count(engine::Severity::Error), 0u);
}

// Two separate memories are at work. Replay compares the id with the last one started, while
// tn_last_level keeps the highest level number.
TEST_F(AnalyticsLevelTest, LevelStartReplayAndHighestLevelReached) {
  Analytics::LogLevelStarted("3001");
  EXPECT_FALSE(Replay());
  EXPECT_EQ(OnlyEvent(StandardEventType::LevelStarted), (EventParams{{"level_id", "3001"}, {"replay", false}}));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("tn_last_level", -1), 3);

  journal.clear();
  Analytics::LogLevelStarted("3001");
  EXPECT_TRUE(Replay());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("tn_last_level", -1), 3);

  // The stored best only rises: an earlier level neither lowers it nor counts as a replay.
  journal.clear();
  // "2001" differs from the last id "3001", so it is no replay, and level 2 is below the stored 3.
  // Starting it still replaces the last id.
  Analytics::LogLevelStarted("2001");
  EXPECT_FALSE(Replay());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("tn_last_level", -1), 3);
  EXPECT_EQ(Analytics::lastPlayedLevel, "2001");
}

TEST_F(AnalyticsLevelTest, LevelIdsReadAsLevelNumbers) {
  struct Case {
    const char* levelID;
    int achieved;  // 0: nothing stored
  };
  // The rule behind the table: the whole text must be a number with at most one sign, and from
  // 1000 up it is divided by 1000. So "3001" gives 3 and "1000" gives 1, but "999" stays 999.
  // Spaces, trailing letters, hex and values too large for an int store nothing, and neither does
  // a negative number.
  const Case cases[] = {{"12", 12},  {"3001", 3}, {"1000", 1},        {"999", 999}, {"+7", 7},
                        {"-4", 0},   {"abc", 0},  {"", 0},            {" 5", 0},    {"5 ", 0},
                        {"12a", 0},  {"+-5", 0},  {"99999999999", 0}, {"-", 0},     {"0x10", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("level id '") + c.levelID + "'");
    // The best level only rises, so without this delete the 999 of one case would hide the 7 of
    // the next.
    engine::PlayerPrefs::DeleteKey("tn_last_level");
    journal.clear();
    Analytics::LogLevelStarted(c.levelID);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("tn_last_level", 0), c.achieved);
    // Reading with a default of 0 cannot tell a stored 0 from a missing key, hence the separate
    // HasKey check.
    EXPECT_EQ(engine::PlayerPrefs::HasKey("tn_last_level"), c.achieved > 0);
    const auto* id = OnlyEvent(StandardEventType::LevelStarted).Find("level_id");
    ASSERT_TRUE(id && id->holds<std::string>());
    EXPECT_EQ(*id->get_if<std::string>(), c.levelID) << "the event carries the id unchanged";
  }
}

// A token goes out only when the best level rises to exactly the level of a row. Rows that a jump
// passes over are not made up for.
TEST_F(AnalyticsLevelTest, NewlyReachedLevelSendsTheFirstMatchingMilestoneOnce) {
  std::vector<std::string> tracked;
  Analytics::attributionTracker = [&](const std::string& token) { tracked.push_back(token); };
  // Level 3 appears twice on purpose: the first row wins and "lvl3-duplicate" must not follow it.
  Analytics::settings.LevelAchievedEventsAndroid = {{2, "lvl2"}, {3, "lvl3"}, {3, "lvl3-duplicate"}, {5, "lvl5"}};

  // Jumps from no level straight to 3. "lvl2" is not sent here, nor by the later start of "2001",
  // because 2 is then below the best.
  Analytics::LogLevelStarted("3001");
  Analytics::LogLevelStarted("3002");  // same level, not newly reached
  Analytics::LogLevelStarted("2001");  // below the best
  Analytics::LogLevelStarted("4001");  // new, but no milestone row
  EXPECT_THAT(tracked, testing::ElementsAre("lvl3"));

  // Puts the best above the next milestone by hand. Level 5 has a row, but 5 is not more than 9,
  // so nothing is sent and the 9 stays.
  engine::PlayerPrefs::SetInt("tn_last_level", 9);
  Analytics::LogLevelStarted("5001");  // a milestone row exists, but the best is already higher
  EXPECT_THAT(tracked, testing::ElementsAre("lvl3"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("tn_last_level"), 9);
}

TEST_F(AnalyticsLevelTest, LevelDurationIsTheCallersOrWholeSecondsSinceStartHalvesToEven) {
  struct Case {
    double elapsed;
    int seconds;
    int duration;
  };
  // Each case runs in a fresh process and starts the level at 1 s, so the halves really are halves
  // in binary and the subtraction of the start time is exercised.
  const Case cases[] = {{65.6, 0, 66}, {65.6, 5, 5}, {2.5, 0, 2}, {3.5, 0, 4}, {0.49, 0, 0}, {10.0, -3, -3}};
  for (StandardEventType type : {StandardEventType::LevelSucceeded, StandardEventType::LevelFailed}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ToString(type)) + " after " + std::to_string(c.elapsed) + " s, seconds " +
                   std::to_string(c.seconds));
      Restart();
      runtime->Step(1.0);
      Analytics::LogLevelStarted("2001");
      runtime->Step(c.elapsed);
      // Removes the entry of the level start, since LevelDuration() expects the end event to be
      // alone in the journal.
      journal.clear();
      if (type == StandardEventType::LevelSucceeded)
        Analytics::LogLevelSucceeded("2001", c.seconds);
      else
        Analytics::LogLevelFailed("2001", c.seconds);
      EXPECT_EQ(LevelDuration(type), c.duration);
      // End events carry no replay flag, and the id comes ahead of the duration.
      EXPECT_THAT(Keys(journal.back().params), testing::ElementsAre("level_id", "level_duration"));
    }
  }
}

TEST_F(AnalyticsLevelTest, StartTimeIsFixedAtResetAndOnlyLevelStartsMoveIt) {
  runtime->Step(10.0);
  Analytics::ResetStatics();
  // ResetStatics() emptied the endpoint list, so this one has to be added again before anything
  // can be recorded.
  Analytics::AddEndpoint(std::make_shared<RecordingEndpoint>("bq", EndpointType::Bigquery, &journal));
  EXPECT_EQ(Analytics::levelStartTime, 10.0);
  runtime->Step(2.5);
  // No level was started after the reset at 10 s, so the reset time serves as the start: 12.5 - 10
  // = 2.5, which rounds to 2.
  Analytics::LogLevelSucceeded("1001", 0);
  EXPECT_EQ(LevelDuration(StandardEventType::LevelSucceeded), 2);

  // A failed stage and its retry: the end changes neither the last id nor the start time.
  journal.clear();
  Analytics::LogLevelStarted("1002");
  runtime->Step(4.0);
  Analytics::LogLevelFailed("1002", 0);
  EXPECT_EQ(Analytics::lastPlayedLevel, "1002");
  runtime->Step(4.0);
  journal.clear();
  Analytics::LogLevelSucceeded("1002", 0);
  // Started at 12.5 s, failed at 16.5 s and succeeded at 20.5 s, which makes 8. If the failure
  // restarted the clock, this would be 4.
  EXPECT_EQ(LevelDuration(StandardEventType::LevelSucceeded), 8);
  journal.clear();
  Analytics::LogLevelStarted("1002");
  // Counts as a replay because the last started id is still "1002"; neither the failure nor the
  // success cleared it.
  EXPECT_TRUE(Replay());
}

TEST_F(AnalyticsLevelTest, ReservedKeysAreDroppedWithOneErrorEachUnlessTheLogLevelHidesThem) {
  Analytics::ReserveKeys();
  // One key per kind: level_id is on the reserved list, ab_group is caught by its prefix, and
  // coins is allowed through.
  const EventParams given{{"level_id", "9"}, {"ab_group", "B"}, {"coins", 5}};
  const EventParams copy = given;
  // The errors follow the insertion order of the rejected keys, so level_id is reported before
  // ab_group.
  const std::vector<std::string> errors = {"PROHIBITED ANALYTICS KEY: level_id, RESERVED FOR SYSTEM USAGE",
                                           "PROHIBITED ANALYTICS KEY: ab_group, RESERVED FOR AB TESTS"};
  struct Op {
    StandardEventType type;
    void (*call)(const EventParams*);
    std::vector<std::string> keys;
  };
  // The lambdas capture nothing, so they convert to plain function pointers. The key lists show
  // that the caller's surviving keys come first and the system's own are appended after them.
  const Op ops[] = {
      {StandardEventType::LevelStarted, [](const EventParams* p) { Analytics::LogLevelStarted("3001", p); },
       {"coins", "level_id", "replay"}},
      {StandardEventType::LevelSucceeded, [](const EventParams* p) { Analytics::LogLevelSucceeded("3001", 5, p); },
       {"coins", "level_id", "level_duration"}},
      {StandardEventType::LevelFailed, [](const EventParams* p) { Analytics::LogLevelFailed("3001", 5, p); },
       {"coins", "level_id", "level_duration"}},
  };
  for (LogLevel level : {LogLevel::WARNING, LogLevel::ERROR, LogLevel::FATAL}) {
    for (const auto& op : ops) {
      SCOPED_TRACE(std::string(ToString(op.type)) + " at log level " + ToString(level));
      Analytics::settings.LogLevel = level;
      // A new capture for each call, so that the lines compared below come from this call alone.
      engine::LogCapture log(runtime->log);
      journal.clear();
      op.call(&given);
      const EventParams& sent = OnlyEvent(op.type);
      EXPECT_EQ(Keys(sent), op.keys);
      // The value is the "3001" of the call, not the caller's "9", so a reserved key cannot
      // replace the system's own field.
      EXPECT_EQ(*sent.Find("level_id")->get_if<std::string>(), "3001");
      EXPECT_EQ(given, copy) << "the caller's dictionary is left as it was";
      std::vector<std::string> lines;
      for (const auto& [severity, text] : log.Lines()) {
        EXPECT_EQ(severity, engine::Severity::Error);
        lines.push_back(text);
      }
      // FATAL hides only the messages. The key check above holds at that level as well, so the
      // reserved keys are still dropped.
      EXPECT_EQ(lines, level == LogLevel::FATAL ? std::vector<std::string>{} : errors);
    }
  }
}

TEST_F(AnalyticsLevelTest, StaticsStartAfreshAndTheReservedListIsEveryConstant) {
  Analytics::ReserveKeys();
  Analytics::LogLevelStarted("5001");
  Analytics::settings.LogLevel = LogLevel::FATAL;
  // Must be a copy, since the reset puts a new id into the static.
  const std::string firstSession = Analytics::SESSION_ID;
  Analytics::ResetStatics();

  EXPECT_EQ(Analytics::lastPlayedLevel, "0");
  EXPECT_TRUE(Analytics::loggers.empty());
  EXPECT_TRUE(Analytics::reservedKeywords.empty());
  EXPECT_EQ(Analytics::settings.LogLevel, LogLevel::WARNING);
  EXPECT_TRUE(IsUuid4Hex(Analytics::SESSION_ID)) << Analytics::SESSION_ID;
  EXPECT_TRUE(IsUuid4Hex(firstSession)) << firstSession;
  EXPECT_NE(Analytics::SESSION_ID, firstSession);

  Analytics::ReserveKeys();
  const std::set<std::string> expected = {
      "time",      "type",       "sid",        "app_id",        "os",            "version",
      "os_version", "screen_name", "udid",      "idfa",          "button",        "ad_type",
      "ad_source", "ad_network", "level_id",   "replay",        "retention_day", "level_duration",
      "device_model", "operating_system", "graphics_memory", "cpu_frequency", "battery_level"};
  // The size is compared as well, because turning the list into a set would swallow a duplicate
  // entry.
  EXPECT_EQ(Analytics::reservedKeywords.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(Analytics::reservedKeywords.begin(), Analytics::reservedKeywords.end()), expected);
  EXPECT_EQ(Analytics::reservedKeywords.size(), AnalyticsReservedFields::All.size());
}

TEST(EventParams, KeepsInsertionOrderReplacesInPlaceAndWritesEachKindAsJson) {
  // The second "b" replaces the value of the first and keeps its place, so two entries remain and
  // b still comes before a.
  EventParams p{{"b", 1}, {"a", "x"}, {"b", 2}};
  EXPECT_EQ(p.size(), 2u);
  p.Set("c", true);
  p.Set("a", "y");
  EXPECT_EQ(ToJson(p).dump(), R"({"b":2,"a":"y","c":true})");
  // Erase tells whether there was something to remove, so the second call returns false instead of
  // failing.
  EXPECT_TRUE(p.Erase("b"));
  EXPECT_FALSE(p.Erase("b"));
  EXPECT_FALSE(p.Contains("b"));
  EXPECT_EQ(p, (EventParams{{"a", "y"}, {"c", true}}));
  EXPECT_NE(p, (EventParams{{"c", true}, {"a", "y"}})) << "order is part of equality";
  EXPECT_NE((EventParams{{"n", 5}}), (EventParams{{"n", std::int64_t{5}}})) << "kind is part of equality";

  // One entry per kind of value. 2^40 does not fit in 32 bits, so a narrowed i64 would show. The
  // float must print as 0.1 without the digits of its double form. A Decimal whose text is no
  // number is written as a quoted string, and enums are written by name.
  const EventParams kinds{{"i32", -7},
                          {"i64", std::int64_t{1} << 40},
                          {"f", 0.1f},
                          {"d", 2.25},
                          {"dec", Decimal{"12.5"}},
                          {"bad_dec", Decimal{"twelve"}},
                          {"yes", true},
                          {"txt", std::string("hé \"q\"")},
                          {"ad", AdType::REWARDED},
                          {"std", StandardEventType::LevelFailed}};
  EXPECT_EQ(ToJson(kinds).dump(),
            R"({"i32":-7,"i64":1099511627776,"f":0.1,"d":2.25,"dec":12.5,"bad_dec":"twelve","yes":true,)"
            R"("txt":"hé \"q\"","ad":"REWARDED","std":"LevelFailed"})");
  // An enum is kept as an EnumValue and not as a string, although both look alike in the JSON.
  EXPECT_TRUE(kinds.Find("ad")->holds<EnumValue>());
  EXPECT_EQ(kinds.Find("missing"), nullptr);
}

TEST(StandardEventType, NamesFollowTheDeclaredOrder) {
  const char* names[] = {"Install",        "SessionStart", "HardwareInfo", "Screen",      "Button",
                         "AdCompleted",    "LevelStarted", "LevelSucceeded", "Retention", "LevelFailed",
                         "Attribution",    "AdStarted",    "AdStarting"};
  // The names are looked up by number, so inserting or moving an enumerator shifts the entries
  // after it and fails here.
  for (int i = 0; i < 13; ++i) EXPECT_STREQ(ToString(static_cast<StandardEventType>(i)), names[i]) << i;
  // 13 is one past the last enumerator and gives an empty string, not a null pointer.
  EXPECT_STREQ(ToString(static_cast<StandardEventType>(13)), "");
  // Filtering by log level relies on this order: with the level at FATAL, the errors about
  // reserved keys are hidden.
  EXPECT_TRUE(LogLevel::DEBUG < LogLevel::WARNING && LogLevel::WARNING < LogLevel::ERROR &&
              LogLevel::ERROR < LogLevel::FATAL);
}

}  // namespace
}  // namespace Tandem
