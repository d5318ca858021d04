// The SDK's collector and bridge as the front ends show them: the driver's "bridge" and
// "collector" lines and its --collector, a restart starting the SDK afresh, autoplay delivering its
// events before it ends, and a bad settings file stopping the start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "app/RunTobin.h"
#include "sdk/queue/EventQueue.h"
#include "support/TempDir.h"
#include "tools/Collector.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::ElementsAre;

const fs::path kAssets = fs::path(TOBIN_BINARY_DIR) / "assets";

struct Driven {
  int status;
  std::vector<Json> lines;
  std::string err;
  // Keeps the order in which the lines were printed. Reading a key through a const reference does
  // not add it when it is absent, so each printed line must carry "k".
  std::vector<Json> Kind(const std::string& kind) const {
    std::vector<Json> out;
    for (const auto& l : lines)
      if (l["k"] == kind) out.push_back(l);
    return out;
  }
};

// Runs the driver inside the test process, with the script as its input stream and its output
// captured. Giving the same data folder again acts as a later start of an installed app.
Driven Drive(const fs::path& data, const std::string& script, std::optional<std::string> collector,
             const fs::path& assets = kAssets) {
  app::DriverOptions o;
  o.dataDir = data;
  o.assetsDir = assets;
  o.collector = std::move(collector);
  o.script = "test";
  std::istringstream in(script);
  std::ostringstream out, err;
  // Braced initialisers are evaluated from left to right, so the error text is read only after
  // RunHeadless has returned.
  Driven d{app::RunHeadless(o, in, out, err), {}, err.str()};
  std::istringstream lines(out.str());
  // Parsing throws on a line that is not JSON, so stray output fails the test.
  for (std::string line; std::getline(lines, line);) d.lines.push_back(Json::parse(line));
  return d;
}

std::vector<std::string> BridgeFile(const fs::path& data) {
  std::ifstream in(data / "bridge.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Tandem::EventQueue::Contents QueueFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string why;
  auto contents = Tandem::EventQueue::Parse(bytes, file.string(), &why);
  // Throwing ends the calling test with the parser's own reason, where reading an empty optional
  // would be undefined.
  if (!contents) throw std::runtime_error(why);
  return *contents;
}

class FrontEndCollectorTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of declaration: the collector must exist before Start is
  // called, and the port must be known before the url is built.
  testing_support::TempDir data;
  tools::Collector collector;
  int port = collector.Start(0);
  std::string url = "http://127.0.0.1:" + std::to_string(port);
  void SetUp() override { ASSERT_GT(port, 0); }
};

TEST_F(FrontEndCollectorTest, TheDriverPrintsEachBridgedEventAndEachSendWithItsStatus) {
  Driven first = Drive(data.path(), "wait 4\n", url);
  ASSERT_EQ(first.status, 0) << first.err;
  const auto bridge = first.Kind("bridge");
  const auto file = BridgeFile(data.path());
  // The data folder is new, so the file holds this run only. Equal counts and equal pairs mean
  // that each line of the file was printed once and in order.
  ASSERT_EQ(bridge.size(), file.size());
  for (std::size_t i = 0; i < file.size(); ++i) EXPECT_EQ(bridge[i]["j"], Json::parse(file[i]));
  ASSERT_EQ(first.Kind("collector").size(), 1u);
  const auto ledger = collector.Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(first.Kind("collector")[0], (Json{{"k", "collector"}, {"status", 200}, {"n", ledger[0]["n"]}}));
  EXPECT_THAT(ledger[0]["names"].get<std::vector<std::string>>(),
              ElementsAre("newPlayer", "gameStarted", "clientDevice", "varnetAttribution"));

  // The data folder already knows the player, so newPlayer is not raised again and the send holds
  // three events, not four.
  collector.Down();
  Driven offline = Drive(data.path(), "wait 4\n", url);
  ASSERT_EQ(offline.status, 0) << offline.err;
  EXPECT_EQ(offline.Kind("collector"), (std::vector<Json>{Json{{"k", "collector"}, {"status", 0}, {"n", 3}}}))
      << "no answer: status 0";

  Driven none = Drive(data.path(), "wait 4\n", std::nullopt);
  EXPECT_TRUE(none.Kind("collector").empty()) << "the shipped settings name no collector";
  EXPECT_FALSE(none.Kind("bridge").empty());
}

TEST_F(FrontEndCollectorTest, ARestartStartsTheSdkAfreshAsANewProcessWould) {
  // Both halves run in one process on one data folder. The SDK must forget what it holds in memory
  // but keep what is on disk, which is why the second send has no newPlayer.
  Driven d = Drive(data.path(), "wait 4\nrestart\nwait 4\n", url);
  ASSERT_EQ(d.status, 0) << d.err;
  const auto ledger = collector.Ledger();
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_THAT(ledger[1]["names"].get<std::vector<std::string>>(), ElementsAre("gameStarted", "clientDevice", "varnetAttribution"));
  EXPECT_EQ(ledger[1]["dups"], 0) << "nothing delivered is sent again";
  // The set merges equal session ids, so two remain only if the restart began a new session.
  std::set<std::string> sessions;
  for (const auto& b : d.Kind("bridge")) sessions.insert(b["j"]["sid"].get<std::string>());
  EXPECT_EQ(sessions.size(), 2u);
}

TEST_F(FrontEndCollectorTest, AutoplayDeliversItsEventsBeforeItEndsOrKeepsThemForTheNextRun) {
  testing_support::ProgramRun r = testing_support::RunTobin(
      {"autoplay", "--levels", "1", "--data-dir", data.path().string(), "--collector", url});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("autoplay: the collector took every event\n"), std::string::npos) << r.out;
  // Parse lists waiting events and those in flight together, so an empty list means that neither
  // kind is left.
  EXPECT_TRUE(QueueFile(data.path() / "tn_an_dl").events.empty());
  // A multiset keeps repeated names, so the stages can be counted.
  std::multiset<std::string> names;
  for (const auto& line : collector.Ledger())
    for (const auto& n : line["names"]) names.insert(n.get<std::string>());
  EXPECT_EQ(names.count("level_start"), 3u) << "the three stages of level 1";
  EXPECT_EQ(names.count("level_complete"), 3u);

  // From here the collector answers with an error status. The run must still end with status 0,
  // since events that could not be delivered are no failure of the game.
  collector.Status(503);
  testing_support::ProgramRun failing = testing_support::RunTobin(
      {"autoplay", "--levels", "1", "--data-dir", data.path().string(), "--collector", url});
  ASSERT_EQ(failing.status, 0) << failing.err;
  // The count read from the file after the run must be the very number that the run printed.
  const std::size_t waiting = QueueFile(data.path() / "tn_an_dl").events.size();
  EXPECT_GT(waiting, 0u);
  EXPECT_NE(failing.out.find("autoplay: " + std::to_string(waiting) +
                             " events still wait for the collector after 30 s; they stay in the queue file for the next run\n"),
            std::string::npos)
      << failing.out;
}

TEST(FrontEndSettings, ABadSettingsFileStopsTheAppAtStartNamingTheFileAndTheField) {
  testing_support::TempDir data, assets;
  // The settings are damaged in a copy, so the assets that other tests read stay whole.
  fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
  // Opening the stream empties the file, so this one field, with text where a number belongs, is
  // all the settings hold.
  std::ofstream(assets.path() / "TandemSettings.json") << R"({"PushInterval": "soon"})";
  Driven d = Drive(data.path(), "wait 1\n", std::nullopt, assets.path());
  EXPECT_EQ(d.status, 1);
  EXPECT_NE(d.err.find("TandemSettings.json: field 'PushInterval': "), std::string::npos) << d.err;
  fs::remove(assets.path() / "TandemSettings.json");
  // A missing file also stops the start, with its own message: there is no falling back to
  // defaults.
  Driven missing = Drive(data.path(), "wait 1\n", std::nullopt, assets.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("TandemSettings.json: cannot be read (the SDK settings are required)"), std::string::npos)
      << missing.err;
}

}  // namespace
