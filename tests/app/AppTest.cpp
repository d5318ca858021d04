/*
 * Tests the whole game from outside. Scripts go through the headless driver, whose output lines
 * are parsed as JSON and searched by kind; other tests build an app directly, load configuration
 * files or let the autoplay bot play. Saved state lives in a temporary data folder, so a test that
 * uses one folder twice checks what survives from one run to the next. Packs that the app does not
 * carry come from a loopback server over the build's own pack files. The built assets and packs
 * must exist under TOBIN_BINARY_DIR.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "app/Autoplay.h"
#include "app/GameConfig.h"
#include "app/HeadlessDriver.h"
#include "content/AssetBundleManager.h"
#include "engine/base/Channel.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "engine/assets/BundleReadAhead.h"
#include "economy/CurrencyManager.h"
#include "platform/AdShowPolicy.h"
#include "LevelOneScript.h"
#include "support/TempDir.h"
#include "ui/PanelLevels.h"
#include "ui/UIManager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = fs::path(TOBIN_BINARY_DIR) / "assets";
const fs::path kPacks = fs::path(TOBIN_BINARY_DIR) / "packs";

// What one headless run left behind: its exit status, its standard output parsed line by line, and
// its error text. Each output line is a JSON object whose "k" names its kind; the helpers filter
// on that key and keep the order of the output.
struct DriverRun {
  int status;
  std::vector<json> lines;
  std::string err;
  // Channel raises as "Owner.Channel [args]".
  std::vector<std::string> Channels() const {
    // The arguments are dumped as compact JSON, without spaces after commas, so expected strings
    // in the tests have to be written the same way, as in "StageManager.OnStageFail [true,1]".
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l["k"] == "channel") out.push_back(l["n"].get<std::string>() + " " + l["a"].dump());
    return out;
  }
  // Compares name and arguments as one exact string. A channel without arguments still needs its
  // empty list: "StageManager.OnLevelPass []" matches, the bare name does not.
  bool Has(const std::string& channel) const {
    auto c = Channels();
    return std::find(c.begin(), c.end(), channel) != c.end();
  }
  std::vector<json> Kind(const std::string& k) const {
    std::vector<json> out;
    for (auto& l : lines)
      if (l["k"] == k) out.push_back(l);
    return out;
  }
};

// Runs a script to its end within the test's own process and returns what it printed. At the
// default step of 1/30 s a "wait 1" takes about 30 frames. Calling it twice with the same data
// folder stands for closing the game and starting it again.
DriverRun Drive(const fs::path& dataDir, const std::string& script, std::optional<std::string> packServer = std::nullopt,
                std::optional<fs::path> device = std::nullopt, double step = 1.0 / 30) {
  app::DriverOptions o;
  o.step = step;
  o.deviceFile = device;
  o.dataDir = dataDir;
  o.assetsDir = kAssets;
  o.packServer = packServer;
  o.script = "test";
  std::istringstream in(script);
  std::ostringstream out, err;
  // A braced list is evaluated from left to right, so RunHeadless has finished before err is read
  // for the third member.
  DriverRun r{app::RunHeadless(o, in, out, err), {}, err.str()};
  std::istringstream lines(out.str());
  // json::parse throws on a line that is not JSON, so stray text on the driver's output fails the
  // test by itself.
  for (std::string line; std::getline(lines, line);) r.lines.push_back(json::parse(line));
  return r;
}

// The build's packs on loopback, under the server layout.
class LoopbackPackServer {
 public:
  // Atomic, because the server's threads raise it while the test thread reads it.
  std::atomic<int> requests{0};
  LoopbackPackServer() {
    // Each connection serves one request and is then closed, so no idle connection is left holding
    // a server thread when the server stops.
    server_.set_keep_alive_max_count(1);
    // The pattern takes only word characters and hyphens, so a name such as "pack-05" matches,
    // while one with a dot or a slash finds no handler.
    server_.Get(R"(/34/android/([\w-]+))", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before the file is opened, so a request that ends in 404 counts too.
      ++requests;
      std::ifstream in(kPacks / std::string(req.matches[1]), std::ios::binary);
      if (!in) {
        res.status = 404;
        return;
      }
      std::stringstream body;
      body << in.rdbuf();
      res.set_content(body.str(), "application/octet-stream");
    });
    // The system picks a free port, and binding apart from listening makes the number known before
    // the thread starts. That way url() is right as soon as the constructor returns, and several
    // servers can run side by side.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The constructor then waits until the server reports that it runs, so a test can send its
    // first request at once and the destructor does not stop a server that has yet to start.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackPackServer() {
    // Stopping makes listen_after_bind return; without it the join would wait for a thread that
    // does not end.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Plays level 1 of the shipped story by taps (three stages: answer 1 is right on the first and the
// third, both on the second; the rating prompt that opens with the third is declined) and leaves
// through the success panel's menu button, tapped twice: the black screen takes the second tap.
// Each wait leaves the timeline, the question's slide-in (0.4 s) and, on the success panel, the
// 2 s before its buttons show.
const std::string kPlayLevelOne = "# level 1 waits on the menu\n" + testing_support::kLevelOneToSuccessPanel + R"(tap btnMenuSuccessPanel
tap btnMenuSuccessPanel
wait 1.5
echo level two
restart
wait 1
)";

}  // namespace

// Plays a level to its end, taps the menu button twice and restarts, then reads the result from
// four kinds of output: channel raises, saved preferences, analytics events and errors.
TEST(HeadlessDriver, PlaysLevelOneToLevelTwoAndTheCounterSurvivesARestart) {
  testing_support::TempDir data;
  DriverRun r = Drive(data.path(), kPlayLevelOne);
  ASSERT_EQ(r.status, 0) << r.err;
  auto channels = r.Channels();
  // Looks for the earliest selection, whatever its level. Has would also pass if some other level
  // had been selected before level 1.
  auto firstLevel = std::find_if(channels.begin(), channels.end(),
                                 [](const std::string& c) { return c.starts_with("LevelManager.OnLevelSelected"); });
  ASSERT_NE(firstLevel, channels.end());
  EXPECT_EQ(*firstLevel, "LevelManager.OnLevelSelected [\"Level 1\",0,false]");
  EXPECT_TRUE(r.Has("UIManager.OnTapToStartButtonPressed []"));
  EXPECT_TRUE(r.Has("StageManager.OnIntroAnimEnded [0]"));
  // Level 1 has three stages, but the last one ends with OnLevelPass instead of OnStageSuccess,
  // hence 2.
  EXPECT_EQ(std::count(channels.begin(), channels.end(), "StageManager.OnStageSuccess []"), 2);
  EXPECT_TRUE(r.Has("StageManager.OnIntroAnimEnded [1]"));
  EXPECT_TRUE(r.Has("StageManager.OnIntroAnimEnded [2]"));
  EXPECT_TRUE(r.Has("StageManager.OnLevelPass []"));
  EXPECT_TRUE(r.Has("StageManager.OnDoneWithLevel []"));
  EXPECT_EQ(std::count(channels.begin(), channels.end(), "LevelManager.OnLevelSelected [\"Level 2\",1,false]"), 2)
      << "once after the level, once after the restart";
  EXPECT_EQ(std::count(channels.begin(), channels.end(), "UIManager.OnGetNormalReward []"), 1) << "paid once";
  EXPECT_EQ(std::count(channels.begin(), channels.end(), "StageManager.OnStartTransition [0.5]"), 3)
      << "one transition after each of the first two stages, one after the double tap";
  auto prefs = r.Kind("pref");
  // The saved counter is an index from 0, so 1 stands for level 2, the same index as in the "Level
  // 2" selection above.
  EXPECT_TRUE(std::any_of(prefs.begin(), prefs.end(), [](const json& p) { return p["key"] == "level" && p["v"] == 1; }));
  EXPECT_TRUE(std::any_of(prefs.begin(), prefs.end(), [](const json& p) { return p["key"] == "money" && p["v"] == 125; }));
  auto events = r.Kind("event");
  std::vector<std::string> levelEvents;
  // The contains test has to come first: on a missing key, operator[] would insert a null here,
  // and get<std::string>() throws on null.
  for (auto& e : events)
    if (e.contains("std") && e["std"].get<std::string>().starts_with("Level"))
      levelEvents.push_back(e["std"].get<std::string>() + " " + e["p"].value("level_id", ""));
  // The level_id moves on with each stage, not with each level: the three stages of level 1 give
  // 1001, 1002 and 1003, and each is started and succeeded before the next one starts.
  EXPECT_EQ(levelEvents, (std::vector<std::string>{"LevelStarted 1001", "LevelSucceeded 1001", "LevelStarted 1002",
                                                   "LevelSucceeded 1002", "LevelStarted 1003", "LevelSucceeded 1003"}));
  auto errors = r.Kind("error");
  ASSERT_EQ(errors.size(), 1u) << errors[0].dump();
  EXPECT_EQ(errors[0]["s"], "tap btnMenuSuccessPanel: btnMenuSuccessPanel is covered by canvas/blackScreen");
}

// Compares a restart inside a run with a separate run at two points: the start-up lines before the
// "restarted" mark, and the play and object dumps after it. The second run is another RunHeadless
// call, which stands for the new process.
TEST(HeadlessDriver, RestartGivesTheGameAFreshProcessWouldHave) {
  // Level 1 played to the menu of level 2, then: every object dumped, a level started, dumped again.
  const std::string play = kPlayLevelOne.substr(0, kPlayLevelOne.find("echo level two"));
  // Offline, so the prefetch of the next pack fails on a known frame instead of whenever the
  // refused connection is noticed. Level 2's first intro lasts 5 s; the question follows it.
  const std::string after = "net off\ndump\nwait 1\ntap btnTapToStart\nwait 7\ntap btnAnswer1\nwait 2\ndump\n";
  testing_support::TempDir restarted, fresh;
  // Both folders first get the same play, so the two start-ups compared below find equal saved
  // data: one reaches it by the restart command, the other by a new run.
  DriverRun a = Drive(restarted.path(), play + "restart\necho restarted\n" + after);
  ASSERT_EQ(Drive(fresh.path(), play).status, 0);
  // A new process on the data folder the first run left.
  DriverRun b = Drive(fresh.path(), "echo restarted\n" + after);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  // Each run of the app is a session of its own; apart from its id and the clock, a line of the
  // native analytics bridge is the same in both.
  std::set<std::string> sessions;
  // Takes the lines by value, so the run's own list stays unchanged. The session ids are collected
  // before they are overwritten, because the checks below count how many different ones were seen.
  auto normalised = [&sessions](std::vector<json> lines) {
    for (auto& l : lines)
      if (l["k"] == "bridge") {
        sessions.insert(l["j"]["sid"].get<std::string>());
        l["j"]["sid"] = "SID";
        l["j"]["time"] = 0;
      }
    return lines;
  };
  const json mark{{"k", "echo"}, {"s", "restarted"}};
  auto aMark = std::find(a.lines.begin(), a.lines.end(), mark);
  auto bMark = std::find(b.lines.begin(), b.lines.end(), mark);
  ASSERT_NE(aMark, a.lines.end());
  ASSERT_NE(bMark, b.lines.end());
  const std::vector<json> beforeRestart = normalised(std::vector<json>(a.lines.begin(), aMark));
  // The restarted start-up's bridge lines wait for the advert network's word on consent, so they
  // may come after the mark.
  std::vector<json> afterRestart = normalised(std::vector<json>(aMark + 1, a.lines.end()));
  EXPECT_EQ(sessions.size(), 2u) << "the restart begins a session of its own";
  // The number of lines before the new run's mark is the length of one start-up. The same number,
  // counted back from the restarted run's mark, cuts out its start-up: if the new run printed 12
  // lines first, the last 12 before the other mark are compared with them.
  const std::size_t startup = static_cast<std::size_t>(bMark - b.lines.begin());
  // Has to hold before the next line, which would otherwise step back past the beginning of the
  // list.
  ASSERT_GE(beforeRestart.size(), startup);
  const std::vector<json> restartedStartup(beforeRestart.end() - static_cast<std::ptrdiff_t>(startup), beforeRestart.end());
  const std::vector<json> freshStartup = normalised(std::vector<json>(b.lines.begin(), bMark));
  EXPECT_EQ(restartedStartup, freshStartup) << "the restarted app starts as a new process does";
  std::vector<json> afterStart = normalised(std::vector<json>(bMark + 1, b.lines.end()));
  std::set<std::string> dumped;
  // Naming some objects that must be in the dump keeps the comparison below from passing merely
  // because both dumps are empty.
  for (auto& s : b.Kind("state")) dumped.insert(s["n"].get<std::string>());
  for (const char* path : {"stageHolder", "levelManager", "currencyManager", "energyManager", "canvas/downloadPanel/btnRetry",
                           "canvas/safeArea/panelMenu/btnTapToStart", "canvas/blackScreen"})
    EXPECT_TRUE(dumped.count(path)) << path << " is not among the dumped objects";
  // Each process starts its real clock at the wall-clock time it began, so the two runs may be a
  // second apart wherever real time shows: the energy refill timer, which counts real seconds from
  // the first start on each data folder, and the reminders' fire times.
  auto withoutRealSeconds = [](std::vector<json> lines) {
    for (auto& l : lines) {
      if (l["k"] == "channel" && l["n"] == "EnergyManager.OnEnergyFillCounterUpdated") l["a"][0] = "seconds";
      if (l["k"] == "notify") l.erase("fire");
    }
    return lines;
  };
  afterRestart = withoutRealSeconds(afterRestart);
  afterStart = withoutRealSeconds(afterStart);
  // Stops the test on a mismatch, since the loop below indexes both lists by the length of one of
  // them.
  ASSERT_EQ(afterRestart.size(), afterStart.size());
  for (size_t i = 0; i < afterStart.size(); ++i) EXPECT_EQ(afterRestart[i], afterStart[i]) << "line " << i;
  EXPECT_EQ(sessions.size(), 3u) << "the run before the restart, the one after it and the fresh process";
  // Without these two checks, both runs could agree simply because neither of them started the
  // level or answered the question.
  EXPECT_TRUE(b.Has("StageManager.OnLevelStart []"));
  EXPECT_TRUE(b.Has("UIManager.OnAnswer1ButtonPressed []"));
}

// Two runs share one data folder: the first downloads the pack of level 11 from the loopback
// server, and the second has to select the same level from what the first one stored.
TEST(HeadlessDriver, RemotePackIsDownloadedOnceThenLoadsWithTheNetworkOff) {
  testing_support::TempDir data;
  LoopbackPackServer server;
  // The channel's argument is an index from 0, so 10 asks for "Level 11", which lies outside the
  // pack carried by the app.
  DriverRun first = Drive(data.path(), "wait 1\nraise ButtonLevel.OnSelectDirectLevel 10\nwait 5\n", server.url());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(first.Has("LevelManager.OnLevelSelected [\"Level 11\",10,true]"));
  int afterFirst = server.requests;
  // A lower bound instead of exactly 1, since the next group of levels may be fetched in advance
  // as well.
  EXPECT_GE(afterFirst, 1);

  // The network goes off as the first command. The server's address is passed all the same, so the
  // switch and not a missing address is what cuts the run off.
  DriverRun second = Drive(data.path(), "net off\nwait 1\nraise ButtonLevel.OnSelectDirectLevel 10\nwait 5\n", server.url());
  // The level arrives from the cache before anything about the network is said (the fetch of the
  // next group in advance does fail afterwards, with the network off).
  bool selected = false, failedBefore = false;
  // The order of the lines decides: a download_error counts only while level 11 has not been
  // selected yet. Once selected is true, a later error from the fetch in advance changes nothing.
  for (auto& l : second.lines) {
    if (l["k"] == "channel" && l["n"] == "LevelManager.OnLevelSelected" && l["a"][0] == "Level 11") selected = true;
    // value gives an empty text for an event without a "custom" key, so standard events pass
    // through without a match and without an exception.
    if (!selected && l["k"] == "event" && l.value("custom", "") == "download_error") failedBefore = true;
  }
  EXPECT_TRUE(selected);
  EXPECT_FALSE(failedBefore);
}

TEST(HeadlessDriver, OnAnIphoneTheBuiltInPackIsReadThroughAFileAddress) {
  testing_support::TempDir data;
  // The device file replaces the default phone. No pack server is passed, and the selection of
  // level 1 is taken as the sign that the carried pack was read.
  DriverRun r = Drive(data.path(), "wait 1\n", std::nullopt, kAssets / "devices/iphone.json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Has("LevelManager.OnLevelSelected [\"Level 1\",0,false]"));
}

TEST(HeadlessDriver, ScriptErrorsAreReportedAndTheScriptGoesOn) {
  testing_support::TempDir data;
  DriverRun r = Drive(data.path(),
                "frobnicate\ntap noSuchButton\nwait soon\nraise LevelManager.OnLevelSelected 1\nraise Nobody.OnNothing\n"
                "ad sometimes\nwait 0.5\ndump downloadPanel\necho still here\n");
  // Bad script lines leave the exit status at 0; they show up only as error lines in the output.
  EXPECT_EQ(r.status, 0);
  auto errors = r.Kind("error");
  // The first six of the nine lines are bad and give one error each, in script order, so errors[3]
  // belongs to the fourth line.
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_NE(errors[0]["s"].get<std::string>().find("unknown command"), std::string::npos);
  EXPECT_NE(errors[1]["s"].get<std::string>().find("noSuchButton"), std::string::npos);
  // The channel exists but takes a level object, which a script cannot write down; the catalogue
  // test lists it with raise false.
  EXPECT_NE(errors[3]["s"].get<std::string>().find("LevelManager.OnLevelSelected"), std::string::npos);
  EXPECT_EQ(errors[5]["s"], std::string("ad: expected ") + platform::AdShowPolicy::kAccepted + ", got 'sometimes'");
  auto states = r.Kind("state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["n"], "downloadPanel");
  EXPECT_EQ(r.Kind("echo").back()["s"], "still here");
}

TEST(HeadlessDriver, RetryOnTheDownloadPanelIsTappedThroughTheInputPath) {
  testing_support::TempDir data;
  LoopbackPackServer server;
  // The order of the commands carries the test: the load has to fail offline first, so that the
  // panel shows its retry button for the first dump, and the network has to be back before the
  // tap, so that the second dump finds the panel closed.
  DriverRun r = Drive(data.path(),
                "net off\nwait 1\nraise ButtonLevel.OnSelectDirectLevel 10\nwait 1\ndump btnRetry\nnet on\n"
                "tap btnRetry\nwait 5\ndump downloadPanel\n",
                server.url());
  auto states = r.Kind("state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["active"], true) << "the error look offers the retry";
  EXPECT_EQ(states[1]["active"], false) << "the panel closed once the level was there";
  EXPECT_TRUE(r.Has("LevelManager.OnLevelSelected [\"Level 11\",10,true]"));
  EXPECT_TRUE(r.Kind("error").empty());
}

// Each case damages one thing in a copy of a good configuration and names a part of the message
// that Load has to give. A second table covers faults of the text itself, and the last step shows
// a spelling that is accepted.
TEST(GameConfigFile, BadFilesAreRefusedNamingFileFieldAndFault) {
  json good = json::parse(std::ifstream(fs::path(TOBIN_SOURCE_DIR) / "assets/game.json"));
  // Shows that the starting point loads, so a refusal in the loop comes from the change made
  // there.
  ASSERT_NO_THROW(app::GameConfig::Load(fs::path(TOBIN_SOURCE_DIR) / "assets/game.json"));
  struct Case {
    std::function<void(json&)> change;
    std::string expected;
  } cases[] = {
      {[](json& j) { j.erase("totalNumberOfLevels"); }, "field 'totalNumberOfLevels': is missing"},
      {[](json& j) { j["totalNumberOfLevels"] = 0; }, "field 'totalNumberOfLevels': must be a whole number from 1"},
      {[](json& j) { j["startTransitionDuration"] = "slow"; }, "field 'startTransitionDuration': must be a number"},
      {[](json& j) { j["stopTransitionDuration"] = 61; }, "field 'stopTransitionDuration': must be a number from 0 to 60"},
      {[](json& j) { j["stageMarks"] = 4.5; }, "field 'stageMarks': must be a whole number from 1"},
      {[](json& j) { j["levelPackServerUrl"] = "ftp://x/"; }, "field 'levelPackServerUrl': must be an http"},
      {[](json& j) { j["levelPackServerUrl"] = "http://x"; }, "must end with '/'"},
      {[](json& j) { j["localTestServerUrl"] = 8080; }, "field 'localTestServerUrl': must be a text"},
      {[](json& j) { j["LevelPackInfos"] = json::array(); }, "field 'LevelPackInfos': must be a non-empty list of packs"},
      {[](json& j) { j["LevelPackInfos"][1]["levels"] = json::array(); }, "level 11 is in no pack"},
      {[](json& j) { j["LevelPackInfos"][0]["id"] = "../etc"; }, "field 'LevelPackInfos[0].id': must be a plain file name"},
      {[](json& j) { j["LevelPackInfos"][0].erase("isIncludedInBuilt"); }, "LevelPackInfos[0].isIncludedInBuilt"},
      {[](json& j) { j["LevelPackInfos"][0]["levels"][2] = 0; }, "field 'LevelPackInfos[0].levels[2]': must be a whole number from 1"},
      {[](json& j) { j.erase("economy"); }, "field 'economy': is missing"},
      {[](json& j) { j["economy"]["moneyAmountForContinueButton"] = -1; },
       "field 'economy.moneyAmountForContinueButton': must be a whole number from 0"},
      {[](json& j) { j["failPanels"]["secondsForCounter"] = "ten"; }, "field 'failPanels.secondsForCounter': must be a number"},
      {[](json& j) { j["gameplayPanel"]["QuestHolder"]["enabledAnchorPos"] = json::array({1}); },
       "field 'gameplayPanel.QuestHolder.enabledAnchorPos': must be a list of two numbers [x, y]"},
      {[](json& j) { j["gameplayPanel"]["QuestHolder"]["disabledAnchorPos"][1] = "low"; },
       "field 'gameplayPanel.QuestHolder.disabledAnchorPos[1]': must be a number"},
      {[](json& j) { j["levelSelect"]["gridLength"] = 0; }, "field 'levelSelect.gridLength': must be a whole number from 1"},
      {[](json& j) { j["levelSelect"]["buttons"].erase("moveTime"); }, "field 'levelSelect.buttons.moveTime': is missing"},
      {[](json& j) { j["ads"].erase("rewardedAdUnitId"); }, "field 'ads.rewardedAdUnitId': is missing"},
      {[](json& j) { j["ads"]["rewardedAdUnitId"] = "3F9A1C0D7E5B2A48"; }, "field 'ads.rewardedAdUnitId': must be an ad unit: 16 lower-case"},
      {[](json& j) { j["ads"]["interstitialAdUnitId"] = "b81e4d2c9a07f36"; }, "field 'ads.interstitialAdUnitId': must be an ad unit"},
      {[](json& j) { j["ads"]["interstitialAdUnitId"] = "b81e4d2c9a07f365a"; }, "got 'b81e4d2c9a07f365a'"},
      {[](json& j) { j["ads"]["interstitialAdUnitId"] = "b81e4d2c9a07f36g"; }, "field 'ads.interstitialAdUnitId': must be an ad unit"},
      {[](json& j) { j["ads"]["rewardedAdUnitId"] = ""; }, "field 'ads.rewardedAdUnitId': must be an ad unit"},
      {[](json& j) { j.erase("ads"); }, "field 'ads': is missing"},
      {[](json& j) { j["ads"]["bannerAdUnitId"] = "0123456789abcdef"; }, "field 'ads': unknown field 'bannerAdUnitId'"},
      // A key no section reads is a mistake in the file, not something to ignore.
      {[](json& j) { j["stageMark"] = 5; }, "unknown field 'stageMark'"},
      {[](json& j) { j["failPanels"]["delayForPanels"] = 3; }, "field 'failPanels': unknown field 'delayForPanels'"},
      {[](json& j) { j["LevelPackInfos"][0]["level"] = 1; }, "field 'LevelPackInfos[0]': unknown field 'level'"},
  };
  testing_support::TempDir dir;
  fs::path file = dir.path() / "game.json";
  for (auto& c : cases) {
    // A new copy for each case, so the damage from one case does not reach the next.
    json j = good;
    c.change(j);
    // The temporary stream empties the old file when it opens it and closes it at the end of this
    // statement, so Load below reads the complete new text.
    std::ofstream(file) << j.dump();
    try {
      app::GameConfig::Load(file);
      // Reached only if Load did not throw. It records a failure without leaving the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.expected;
    } catch (const app::ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // Kept as raw text because a json object cannot hold broken syntax or the same key twice.
  const std::pair<std::string, std::string> texts[] = {
      {"{ not json", "not valid JSON"},
      {"[]", "must be an object"},
      {R"({"totalNumberOfLevels": 50, "totalNumberOfLevels": 10})", "the key 'totalNumberOfLevels' appears twice"},
  };
  for (auto& [text, expected] : texts) {
    std::ofstream(file) << text;
    try {
      app::GameConfig::Load(file);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const app::ConfigError& e) {
      // Path, colon and fault are compared as one piece here: these faults concern the file as a
      // whole, so no field name stands between.
      EXPECT_NE(std::string(e.what()).find(file.string() + ": " + expected), std::string::npos) << e.what();
    }
  }
  json wholeAsFloat = good;
  // Stored as a floating-point number and dumped as 50.0. It is accepted while 4.5 is refused
  // above, so the value decides and not the way it is written.
  wholeAsFloat["totalNumberOfLevels"] = 50.0;
  std::ofstream(file) << wholeAsFloat.dump();
  EXPECT_EQ(app::GameConfig::Load(file).levels.totalNumberOfLevels, 50) << "a whole number may be written 50.0";
}

// Each builder copies its own keys into the components it makes.
TEST(GameConfigFile, EachSectionReachesTheComponentsItsBuilderMakes) {
  testing_support::TempDir data, assets;
  // Works on a copy of the assets, so game.json can be replaced without changing the folder that
  // other tests read.
  fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
  json config = json::parse(std::ifstream(kAssets / "game.json"));
  config["totalNumberOfLevels"] = 30;
  config["startTransitionDuration"] = 0.25;
  config["stopTransitionDuration"] = 0.125;
  config["localTestServerUrl"] = "http://127.0.0.1:9/";
  // Levels 41 and 42 lie above the new total of 30, and they are expected to stay in the pack's
  // list all the same.
  config["LevelPackInfos"][4]["levels"] = json::array({41, 42});
  config["stageMarks"] = 3;
  config["economy"] = {{"earningMoneyAmountForLevelPass", 7}, {"moneyAmountForContinueButton", 11}};
  config["failPanels"] = {{"secondsForCounter", 6.5}, {"delayForPanel", 2}};
  config["gameplayPanel"]["QuestHolder"] = {{"enabledAnchorPos", {5, 60}}, {"disabledAnchorPos", {5, -900}}, {"moveTime", 0.3}};
  config["levelSelect"] = {{"gridLength", 12},
                           {"columns", 4},
                           {"buttons", {{"enabledAnchorPos", {0, -100}}, {"disabledAnchorPos", {-1200, -100}}, {"moveTime", 0.25}}}};
  std::ofstream(assets.path() / "game.json") << config.dump();
  app::AppOptions o;
  o.dataDir = data.path();
  o.assetsDir = assets.path();
  o.logToStderr = false;
  o.packServer = "http://127.0.0.1:7";  // the command line's address wins over the file's, '/' added
  app::App app(o);
  // A few frames let the loader scene give way to the game scene, whose objects are looked up
  // next.
  for (int i = 0; i < 3; ++i) app.Step(0.05);
  auto* stage = app.world().FindObjectOfType<StageManager>();
  auto* levels = app.world().FindObjectOfType<LevelManager>();
  auto* packs = app.world().FindObjectOfType<AssetBundleManager>();
  ASSERT_TRUE(stage && levels && packs);
  // 0.25 and 0.125 have exact binary forms, so the double from the JSON text and the float field
  // can be compared for equality.
  EXPECT_EQ(stage->startTransitionDuration, 0.25f);
  EXPECT_EQ(stage->stopTransitionDuration, 0.125f);
  // Compares addresses, so the manager has to refer to the very object in the scene and not to
  // another one of the same kind.
  EXPECT_EQ(stage->stageHolder.get(), app.world().FindObject("stageHolder"));
  EXPECT_EQ(levels->totalNumberOfLevels, 30);
  // Still five entries, since the change above replaced only the level list of the one at index 4;
  // its id keeps the value from the file.
  ASSERT_EQ(packs->LevelPackInfos.size(), 5u);
  EXPECT_EQ(packs->LevelPackInfos[4].id, "pack-05");
  EXPECT_EQ(packs->LevelPackInfos[4].levels, (std::vector<int>{41, 42}));
  EXPECT_EQ(packs->levelPackServerUrl, "http://127.0.0.1:7/");
  EXPECT_EQ(packs->localTestServerUrl, "http://127.0.0.1:9/");
  EXPECT_EQ(packs->downloadPanel.get(), app.world().FindObject("downloadPanel", true)->GetComponent<DownloadPanel>());

  auto* money = app.world().FindObjectOfType<CurrencyManager>();
  auto* ui = app.world().FindObjectOfType<UIManager>();
  ASSERT_TRUE(money && ui);
  EXPECT_EQ(money->earningMoneyAmountForLevelPass, 7);
  EXPECT_EQ(money->moneyAmountForContinueButton, 11);
  EXPECT_EQ(ui->secondsForCounter, 6.5f);
  EXPECT_EQ(ui->delayForPanel, 2.0f);
  EXPECT_EQ(ui->imgStages.size(), 3u);
  // The names count from 0, so with three stage marks "imgStages3" would be a fourth one. Passing
  // true widens the search, so a hidden leftover would be found as well.
  EXPECT_EQ(app.world().FindObject("imgStages3", true), nullptr);
  ASSERT_TRUE(ui->QuestHolder);
  EXPECT_EQ(ui->QuestHolder->enabledAnchorPos.x, 5.0f);
  EXPECT_EQ(ui->QuestHolder->enabledAnchorPos.y, 60.0f);
  EXPECT_EQ(ui->QuestHolder->disabledAnchorPos.y, -900.0f);
  // 0.3 has no exact binary form, but the double rounded to float gives the same value as the
  // literal 0.3f.
  EXPECT_EQ(ui->QuestHolder->moveTime, 0.3f);
  auto* levelSelect = app.world().FindObjectOfType<PanelLevels>(true);
  ASSERT_TRUE(levelSelect && levelSelect->buttons);
  // gridLength is the number of buttons, not of rows: 12 with 4 columns makes 12 buttons.
  EXPECT_EQ(levelSelect->buttonLevels.size(), 12u);
  EXPECT_EQ(levelSelect->buttons->disabledAnchorPos.x, -1200.0f);
  EXPECT_EQ(levelSelect->buttons->moveTime, 0.25f);
}

TEST(HeadlessDriver, BadConfigurationStopsTheAppAtStart) {
  testing_support::TempDir data, assets;
  fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
  // Replaces the copied file with one that is valid JSON and has a good level count but lacks the
  // other sections, so the refusal has to come from the missing fields.
  std::ofstream(assets.path() / "game.json") << R"({"totalNumberOfLevels": 50})";
  // Fills in the options by hand because Drive works with the build's own assets folder and cannot
  // be pointed at this copy.
  app::DriverOptions o;
  o.dataDir = data.path();
  o.assetsDir = assets.path();
  std::istringstream in("wait 1\n");
  std::ostringstream out, err;
  EXPECT_EQ(app::RunHeadless(o, in, out, err), 1);
  EXPECT_NE(err.str().find("game.json: field 'LevelPackInfos': is missing"), std::string::npos) << err.str();
}

namespace {

// An app of the shipped files on `data`, its log kept quiet.
app::AppOptions QuietApp(const fs::path& data) {
  app::AppOptions o;
  o.dataDir = data;
  o.assetsDir = kAssets;
  o.logToStderr = false;
  return o;
}

}  // namespace

TEST(GameScene, LeavesEveryChannelAsItFoundItWhenReplaced) {
  testing_support::TempDir data;
  app::App app(QuietApp(data.path()));
  auto before = engine::ChannelRegistry::ListenerCounts();  // the loader scene: nobody listens
  for (int i = 0; i < 10; ++i) app.Step(0.05);
  ASSERT_NE(app.world().FindObject("stageManager"), nullptr);
  // Shows that the game scene did join channels. Otherwise the equal counts at the end would prove
  // nothing.
  EXPECT_NE(engine::ChannelRegistry::ListenerCounts(), before);
  // Goes back to the loader scene at once, without another Step. Any listener of the game scene
  // that did not leave its channel would show as a count above the one taken at the start.
  app.world().LoadSceneNow(0);
  EXPECT_EQ(engine::ChannelRegistry::ListenerCounts(), before);
}

TEST(Autoplay, BotPassesLevelsFromTheBuiltInPackAndSummarises) {
  testing_support::TempDir data;
  app::AutoplayOptions o;
  o.app.dataDir = data.path();
  o.app.assetsDir = kAssets;
  o.levels = 3;
  // A fixed seed repeats the run's random draws, so the test meets the same right and wrong
  // answers each time.
  o.app.seed = 7;
  o.wrongAnswerRate = 0.3;
  std::ostringstream out, err;
  ASSERT_EQ(app::RunAutoplay(o, out, err), 0) << err.str() << out.str();
  EXPECT_NE(out.str().find("level 3 passed (3/3)"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("autoplay: 3 levels passed"), std::string::npos);
}

// What the bot's answers lead to, read from the channels as the game raises them: the level
// selected, the stage whose question is up, the answer tapped, then the outcome.
struct OutcomeWatch {
  LevelSORef level;
  int stage = -1, answer = 0;  // answer: 1, 2, 3, -1 the rewarded one; 0 none since the last outcome
  int answers = 0, passes = 0, fails = 0, branchTwos = 0;
  std::vector<std::string> faults;

  void OnLevelSelected(LevelSORef l, int, bool) { level = std::move(l); }
  // The stage number counts from 0 and is used as the index into the level's stages; only the
  // fault texts add 1 to it.
  void OnIntroAnimEnded(int s) { stage = s; }
  void OnAnswer1() { Took(1); }
  void OnAnswer2() { Took(2); }
  void OnAnswer3() { Took(3); }
  void OnRewarded() { Took(-1); }
  void OnStageSuccess() { Outcome(true); }
  void OnLevelPass() { Outcome(true); }
  void OnStageFail(bool, int) { Outcome(false); }

  // Replaces an answer that is still waiting for its outcome but counts both, so an outcome that
  // did not come shows later as passes plus fails being smaller than answers.
  void Took(int a) {
    answer = a;
    ++answers;
  }
  // The scene the stage flow plays for answer `a` of stage `s`, and whether it passes the stage.
  static engine::TemplateRef SceneOf(const Stage& s, int a, bool& right) {
    // The rewarded answer is right on any stage and the third on none. For the other two,
    // rightAnswer 0 accepts both, while rightAnswer 1 makes answer 1 right and answer 2 wrong.
    right = a == -1 || (a != 3 && (s.rightAnswer == 0 || s.rightAnswer == a));
    if (a == -1) return s.pdRewardedAnswer;
    if (!right) return s.pdFail;
    // On a story branch, pdFail holds the scene of the second choice, although that answer passes
    // the stage. With rightAnswer 0, answer 1 therefore gives pdSuccess and answer 2 gives pdFail,
    // both with right set to true.
    return s.isSpecialCaseSelection && a == 2 ? s.pdFail : s.pdSuccess;
  }
  void Outcome(bool passed) {
    // Skips an outcome that cannot be matched: no answer since the last one, no level yet, or a
    // stage index outside the level's list. The last test also keeps the indexing below within the
    // list.
    if (answer == 0 || !level || stage < 0 || stage >= static_cast<int>(level->stages.size())) return;
    const Stage& s = level->stages[static_cast<std::size_t>(stage)];
    const std::string where = level->name + " stage " + std::to_string(stage + 1) + " answer " + std::to_string(answer);
    bool right = false, otherRight = false;
    const engine::TemplateRef scene = SceneOf(s, answer, right);
    if (right != passed) faults.push_back(where + (passed ? " passed the stage" : " failed the stage"));
    if (!scene) faults.push_back(where + " has no scene");
    // Answers 1 and 2 never share a scene: each choice its own outcome.
    if ((answer == 1 || answer == 2) && SceneOf(s, 3 - answer, otherRight) == scene)
      faults.push_back(where + " plays the same scene as answer " + std::to_string(3 - answer));
    // The bool adds 1 or 0. It counts second answers on branch stages where both answers pass, so
    // the test can tell that such a branch was really met.
    branchTwos += s.isSpecialCaseSelection && s.rightAnswer == 0 && answer == 2;
    (passed ? passes : fails) += 1;
    // Back to "none", so a second outcome raised for the same answer is skipped instead of being
    // counted twice.
    answer = 0;
  }
};

// Fifty levels of the shipped story by the bot, a fifth of its answers wrong: every answer's
// outcome is its own, as the stage gives it: a right one passes the stage with its own scene (on a
// story branch answer 2 its branch's), a wrong one or the third fails it.
TEST(Autoplay, EveryOutcomeTheBotMeetsMatchesTheAnswerItGave) {
  // Fifty levels go beyond the pack that the app carries, so the later packs are fetched from this
  // server.
  LoopbackPackServer server;
  testing_support::TempDir data;
  OutcomeWatch watch;
  app::AutoplayOptions o;
  o.app.dataDir = data.path();
  o.app.assetsDir = kAssets;
  o.app.packServer = server.url();
  // The app starts its channels afresh: the watch joins them once it has.
  o.app.onRuntimeStarted = [&watch](engine::Runtime&) {
    // Each of the nine joins hands out a pointer to a local of this test and has its matching
    // leave after the run.
    LevelManager::OnLevelSelected.Join<&OutcomeWatch::OnLevelSelected>(&watch);
    StageManager::OnIntroAnimEnded.Join<&OutcomeWatch::OnIntroAnimEnded>(&watch);
    UIManager::OnAnswer1ButtonPressed.Join<&OutcomeWatch::OnAnswer1>(&watch);
    UIManager::OnAnswer2ButtonPressed.Join<&OutcomeWatch::OnAnswer2>(&watch);
    UIManager::OnAnswer3ButtonPressed.Join<&OutcomeWatch::OnAnswer3>(&watch);
    UIManager::OnAnswerRewardButtonPressed.Join<&OutcomeWatch::OnRewarded>(&watch);
    StageManager::OnStageSuccess.Join<&OutcomeWatch::OnStageSuccess>(&watch);
    StageManager::OnLevelPass.Join<&OutcomeWatch::OnLevelPass>(&watch);
    StageManager::OnStageFail.Join<&OutcomeWatch::OnStageFail>(&watch);
  };
  o.levels = 50;
  o.app.seed = 3;
  o.wrongAnswerRate = 0.2;
  std::ostringstream out, err;
  // Kept in a variable and checked only after the leaves below: a failing ASSERT_EQ returns from
  // the test at once, and the static channels would then still point at the destroyed watch.
  const int status = app::RunAutoplay(o, out, err);
  LevelManager::OnLevelSelected.Leave<&OutcomeWatch::OnLevelSelected>(&watch);
  StageManager::OnIntroAnimEnded.Leave<&OutcomeWatch::OnIntroAnimEnded>(&watch);
  UIManager::OnAnswer1ButtonPressed.Leave<&OutcomeWatch::OnAnswer1>(&watch);
  UIManager::OnAnswer2ButtonPressed.Leave<&OutcomeWatch::OnAnswer2>(&watch);
  UIManager::OnAnswer3ButtonPressed.Leave<&OutcomeWatch::OnAnswer3>(&watch);
  UIManager::OnAnswerRewardButtonPressed.Leave<&OutcomeWatch::OnRewarded>(&watch);
  StageManager::OnStageSuccess.Leave<&OutcomeWatch::OnStageSuccess>(&watch);
  StageManager::OnLevelPass.Leave<&OutcomeWatch::OnLevelPass>(&watch);
  StageManager::OnStageFail.Leave<&OutcomeWatch::OnStageFail>(&watch);
  ASSERT_EQ(status, 0) << err.str() << out.str();
  EXPECT_NE(out.str().find("autoplay: 50 levels passed"), std::string::npos) << out.str();
  EXPECT_EQ(watch.faults, std::vector<std::string>{});
  EXPECT_EQ(watch.passes + watch.fails, watch.answers) << "every answer had its outcome";
  EXPECT_GE(watch.passes, 133) << "every stage of 50 levels passed once at least";
  // This check and the next make sure that wrong answers and second branches did occur; without
  // them an empty list of faults would say nothing about those paths.
  EXPECT_GT(watch.fails, 0) << "the wrong answers failed their stages";
  EXPECT_GT(watch.branchTwos, 0) << "some story branch was taken by its second answer";
}

TEST(HeadlessDriver, ScriptNumbersAreReadWholeAndKeptInBounds) {
  struct Case {
    std::string line;
    std::string error;  // empty: accepted
  } cases[] = {
      {"wait -5", "wait: expected seconds from 0 to 1000000, got '-5'"},
      {"wait 1x", "wait: expected seconds from 0 to 1000000, got '1x'"},
      {"wait nan", "wait: expected seconds"},
      {"wait 1e7", "wait: expected seconds from 0 to 1000000"},
      {"frames 2.7", "frames: expected a whole number from 0 to 10000000, got '2.7'"},
      {"frames -1", "frames: expected a whole number"},
      {"frames 10000001", "frames: expected a whole number from 0 to 10000000"},
      {"clock -1e300", "clock: the real clock stays from 1970-01-01 to 2200-01-01 UTC; -1e+300 s from now is outside"},
      {"clock 1e300", "clock: the real clock stays from 1970-01-01 to 2200-01-01 UTC; 1e+300 s from now is outside"},
      {"clock 1e10", "clock: the real clock stays from 1970-01-01 to 2200-01-01 UTC"},
      {"clock inf", "clock: expected a number of seconds, got 'inf'"},
      {"restart now", "restart: takes no argument, got 'now'"},
      {"channels all", "channels: takes no argument"},
      {"wait 0", ""},
      {"wait 0.25", ""},
      {"frames 3", ""},
      {"clock 86400", ""},
      {"clock -86400", ""},
  };
  std::string script;
  // The echo after each line cuts the output into sections: what comes before "echo 0" belongs to
  // case 0, what lies between "echo 0" and "echo 1" to case 1.
  for (std::size_t i = 0; i < std::size(cases); ++i) script += cases[i].line + "\necho " + std::to_string(i) + "\n";
  testing_support::TempDir data;
  DriverRun r = Drive(data.path(), script);
  ASSERT_EQ(r.status, 0) << r.err;
  // Begins with one empty list, and each echo opens another. The 18 cases therefore give 19 lists,
  // the last one for whatever follows the final echo.
  std::vector<std::vector<std::string>> errorsBefore(1);  // the error lines before each echo
  for (auto& l : r.lines) {
    if (l["k"] == "echo") errorsBefore.emplace_back();
    if (l["k"] == "error") errorsBefore.back().push_back(l["s"]);
  }
  ASSERT_EQ(errorsBefore.size(), std::size(cases) + 1) << "the script goes on after each error";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Adds the script line to any failure inside this pass, since the checks are the same for all
    // cases.
    SCOPED_TRACE(cases[i].line);
    const auto& errors = errorsBefore[i];
    if (cases[i].error.empty()) {
      // The streamed text is evaluated only when the check fails, that is, when there is a first
      // error to show.
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      // Has to stop the test on an empty list, because the next line reads the first element.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(cases[i].error), std::string::npos) << errors[0];
    }
  }
  // At the smallest step a long wait would take more frames than any script may run.
  DriverRun fine = Drive(data.path(), "wait 20000\necho after\n", std::nullopt, std::nullopt, app::kMinStep);
  // 20000 s at 0.001 s per step would be 20000000 frames, twice the limit, so the wait is refused
  // as a whole, and the echo after it still runs.
  ASSERT_EQ(fine.Kind("error").size(), 1u);
  EXPECT_EQ(fine.Kind("error")[0]["s"], "wait: 20000 s at a step of 0.001 s is more than 10000000 frames");
  EXPECT_EQ(fine.Kind("echo").size(), 1u);
}

TEST(HeadlessDriver, NamesListWhatATapReachesAndChannelsListTheCatalogue) {
  testing_support::TempDir data;
  LoopbackPackServer server;
  // Lists the tappable names twice, on the menu and under the error look that a load without
  // network brings up. The network then comes back and a name from the second list is tapped, to
  // show that a listed name really works in a tap command.
  DriverRun r = Drive(data.path(),
                      "net off\nwait 1\nnames\necho menu\nraise ButtonLevel.OnSelectDirectLevel 10\nwait 1\nnames\n"
                      "echo error look\nnet on\ntap btnRetry\nwait 5\nchannels\n",
                      server.url());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> seen;  // tappable names and echoes, in order
  std::map<std::string, json> catalogue;
  for (auto& l : r.lines) {
    if (l["k"] == "tappable") seen.push_back(l["n"].get<std::string>() + " at " + l["path"].get<std::string>());
    if (l["k"] == "echo") seen.push_back("echo " + l["s"].get<std::string>());
    if (l["k"] == "catalogue") catalogue[l["n"]] = l;
  }
  const std::string menu = " at canvas/safeArea/panelMenu/";
  EXPECT_EQ(seen, (std::vector<std::string>{"btnSettingsMenu" + menu + "btnSettingsMenu",
                                            "btnOpenPanelLevels" + menu + "btnOpenPanelLevels",
                                            "btnTapToStart" + menu + "btnTapToStart", "btnHome" + menu + "btnHome",
                                            "btnSkins" + menu + "btnSkins", "echo menu",
                                            "btnRetry at canvas/downloadPanel/btnRetry", "echo error look"}))
      << "the menu's buttons; then the download error look covers them and offers only its retry";
  EXPECT_TRUE(r.Kind("error").empty()) << r.Kind("error")[0].dump();
  EXPECT_TRUE(r.Has("LevelManager.OnLevelSelected [\"Level 11\",10,true]")) << "the listed name was tapped";

  // The map keeps one entry for each name, so a channel listed twice would not raise the count;
  // equal sizes mean as many different names as there are registered channels.
  EXPECT_EQ(catalogue.size(), engine::ChannelRegistry::All().size());
  // The kinds are the argument types as the catalogue spells them, in order, and raise tells
  // whether a script may raise the channel.
  struct Entry {
    const char* name;
    json kinds;
    bool raise;
  } expected[] = {
      {"StageManager.OnStageFail", json::array({"bool", "int"}), true},
      {"ButtonLevel.OnSelectDirectLevel", json::array({"int"}), true},
      {"StageManager.OnStartTransition", json::array({"number"}), true},
      {"UIManager.OnTapToStartButtonPressed", json::array(), true},
      {"LevelManager.OnLevelSelected", json::array({"level", "int", "bool"}), false},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(catalogue.count(e.name));
    EXPECT_EQ(catalogue[e.name]["a"], e.kinds);
    EXPECT_EQ(catalogue[e.name]["raise"], e.raise);
  }
}

// A new player's first level is in the pack the app carries: it is read on a worker while the app
// comes up and the level's download takes it. A player whose level is in a downloaded pack gets no
// read ahead of the carried one.
TEST(GameScene, TheFirstLevelsCarriedPackIsReadAheadAndTakenByItsDownload) {
  // Shared by both apps below, so the level counter written by the first is what the second finds
  // at its start.
  testing_support::TempDir data;
  const app::AppOptions o = QuietApp(data.path());
  {
    // The block destroys this app before the second one starts on the same folder.
    app::App app(o);
    // Checked before the first Step: the read starts while the app is being built, not in a frame.
    EXPECT_TRUE(engine::BundleReadAhead::Pending());
    auto* stage = app.world().FindObjectOfType<StageManager>();
    // Gives the level at most 50 frames, 2.5 s of game time, to arrive. The manager is looked up
    // again after each step because it may not exist before the loader scene has been replaced.
    for (int i = 0; i < 50 && !(stage && stage->currentLevelSO); ++i) {
      app.Step(0.05);
      stage = app.world().FindObjectOfType<StageManager>();
    }
    ASSERT_TRUE(stage && stage->currentLevelSO);
    EXPECT_EQ(stage->currentLevelSO->name, "Level 1");
    EXPECT_FALSE(engine::BundleReadAhead::Pending()) << "the download took what was read ahead";
    // The counter is an index from 0, so 20 stands for level 21.
    app.runtime().prefs.SetInt("level", 20);
  }
  app::App later(o);
  EXPECT_FALSE(engine::BundleReadAhead::Pending()) << "level 21 is in a pack the app does not carry";
}

// `drawlist` describes the frame in screen pixels from the top-left corner, back to front: on the
// small phone the menu's start button is a live target inside the screen, its caption a text with
// its size in pixels, and a button under the settings overlay is drawn but no longer tappable.
TEST(HeadlessDriver, DrawListGivesEachItemOfTheFrameInScreenPixels) {
  testing_support::TempDir data;
  // The echo separates two draw lists: the plain menu before it, and the menu under the opened
  // settings overlay after it.
  DriverRun r = Drive(data.path(), "wait 1\ndrawlist\necho overlay\ntap btnSettingsMenu\nwait 1\ndrawlist\n", std::nullopt,
                      kAssets / "devices/small-low-density.json");
  ASSERT_EQ(r.status, 0) << r.err;
  bool overlay = false, startTappable = false, startCovered = false, caption = false, mesh = false;
  for (const json& l : r.lines) {
    if (l["k"] == "echo") overlay = true;
    if (l["k"] != "draw") continue;
    const auto& rect = l["rect"];
    // The four numbers are x, y, width and height, as the sums below use them: left edge plus
    // width gives the right edge. The dump in the message shows the line if its shape is wrong.
    ASSERT_EQ(rect.size(), 4u) << l.dump();
    const std::string path = l["path"];
    if (l["kind"] == "mesh") mesh = true;
    // The button's image and its caption are listed under the same path, so the kind has to tell
    // them apart.
    if (path.ends_with("/btnTapToStart") && l["kind"] == "image") {
      EXPECT_GE(rect[0].get<double>(), 0);
      // The edges are tested against a screen of 480 by 854 pixels; the extra 0.001 allows for
      // rounding when the layout is scaled to pixels.
      EXPECT_LE(rect[0].get<double>() + rect[2].get<double>(), 480.001);
      EXPECT_LE(rect[1].get<double>() + rect[3].get<double>(), 854.001);
      // 427 is half of 854, and y grows downwards, so a greater value means the lower half.
      EXPECT_GT(rect[1].get<double>(), 427) << "the start button is in the lower half, counted from the top";
      (overlay ? startCovered : startTappable) = overlay ? !l["tappable"].get<bool>() : l["tappable"].get<bool>();
    }
    if (path.ends_with("/btnTapToStart") && l["kind"] == "text" && !overlay) {
      caption = true;
      EXPECT_EQ(l["text"], "TAP TO START");
      EXPECT_GT(l["px"].get<double>(), 8);
      EXPECT_LT(l["px"].get<double>(), 52) << "a small phone's labels are smaller in pixels than the reference phone's";
      EXPECT_EQ(l["color"].size(), 4u);
      EXPECT_FALSE(l["tappable"].get<bool>()) << "a caption takes no taps of its own";
    }
  }
  // These flags also show that the loop met the lines it was looking for; a draw list without the
  // start button would run through the loop without a single failed check.
  EXPECT_TRUE(startTappable);
  EXPECT_TRUE(startCovered);
  EXPECT_TRUE(caption);
  EXPECT_TRUE(mesh) << "the hero's meshes are listed with their drawn bounds";
}

// A 100 KB word in a script once came back whole in its error line; the line now shows its start
// and its length, and short names as they are.
TEST(HeadlessDriver, ErrorLinesClipALongArgument) {
  testing_support::TempDir data;
  const std::string huge(100000, 'x');
  // The long word comes once as the argument of tap, once as that of dump and once as the command
  // itself, so three different error messages have to shorten it.
  DriverRun r = Drive(data.path(), "wait 1\ntap " + huge + "\ndump " + huge + "\n" + huge + "\ntap nosuchbutton\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto errors = r.Kind("error");
  ASSERT_EQ(errors.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string text = errors[i].dump();
    // The bound leaves room for the rest of the message but is far below the 100000 bytes of the
    // word. The failure text is cut as well, so a broken clip does not flood the test log.
    EXPECT_LT(text.size(), 1000u) << text.substr(0, 200);
    EXPECT_NE(text.find("... (100000 bytes)"), std::string::npos) << text.substr(0, 400);
  }
  // A name of ordinary length has to appear whole, directly followed by the colon, with no dots or
  // byte count added.
  EXPECT_NE(errors[3].dump().find("tap nosuchbutton: "), std::string::npos) << errors[3].dump();
}
