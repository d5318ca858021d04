// The bot plays against a collector that keeps failing and is killed (SIGKILL) at random moments,
// then started again on the same data folder. After every kill the stored progress is the last
// level the bot had moved past (a level whose reward screen it reached may or may not be counted
// yet); after a last run that lets the queue drain, every level event the game logged (its line in
// the analytics bridge) was accepted by the collector, and at most one batch per kill came twice.
//
// Short by default, for CI. TOBIN_SOAK_KILLS sets the number of kills, TOBIN_SOAK_RUN_MS the longest
// a run lives before its kill (3000), TOBIN_SOAK_SEED the seed of the kill times.
//
// The events half holds because the SDK puts an event in its queue file before the call that logged
// it returns (a kill between the bridge line and the queue entry would lose the event).
// TOBIN_SOAK_EVENTS=0 leaves it unasserted and prints what it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "RunTobin.h"
#include "engine/services/PrefsStore.h"
#include "support/ChildProcess.h"
#include "support/ListeningLine.h"
#include "support/TempDir.h"
#include "tools/Collector.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBuild = fs::path(TOBIN_BINARY_DIR);

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// What a killed run printed: the passed count k of its last "level N passed (k/K)" line, and whether
// it went on to the next level after it ("  level N stage S: …", or "level N (… stages) waits on
// the menu").
struct RunSeen {
  int passed = 0;
  bool movedOn = false;
};

RunSeen Read(const std::vector<std::string>& lines) {
  RunSeen seen;
  for (const std::string& line : lines) {
    const std::size_t passed = line.find(" passed (");
    if (line.starts_with("level ") && passed != std::string::npos) {
      seen.passed = std::atoi(line.c_str() + passed + std::string(" passed (").size());
      seen.movedOn = false;
    } else if ((line.starts_with("  level ") && line.find(" stage ") != std::string::npos) ||
               (line.starts_with("level ") && line.ends_with(" waits on the menu"))) {
      seen.movedOn = true;
    }
  }
  return seen;
}

int StoredLevel(const fs::path& data) {
  engine::PrefsStore prefs(data / "prefs.sqlite");
  return prefs.GetInt("level");
}

// The bridge's level events by type, and the collector's accepted events (each UUID once) by name.
std::map<std::string, int> BridgeLevelEvents(const fs::path& data) {
  std::map<std::string, int> count;
  std::ifstream in(data / "bridge.jsonl");
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("type") && j["type"].is_string()) ++count[j["type"].get<std::string>()];
  }
  return count;
}

}  // namespace

TEST(SoakAndKill, StoredProgressAndDeliveredEventsSurviveRandomKills) {
  const long kills = EnvNumber("TOBIN_SOAK_KILLS", 3);
  const auto seed = static_cast<unsigned>(EnvNumber("TOBIN_SOAK_SEED", 1));
  const int runMs = static_cast<int>(std::max(300L, EnvNumber("TOBIN_SOAK_RUN_MS", 3000)));
  const bool checkEvents = EnvNumber("TOBIN_SOAK_EVENTS", 1) != 0;
  std::mt19937 random(seed);
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data";

  testing_support::ChildProcess packs({(kBuild / "tobin").string(), "packserver", "--port", "0", "--packs", (kBuild / "packs").string()});
  std::optional<std::string> first = packs.ReadLine();
  ASSERT_TRUE(first.has_value()) << packs.Stderr();
  std::optional<int> packPort = testing_support::ListeningPort(*first);
  ASSERT_TRUE(packPort.has_value()) << *first;
  const std::string packUrl = "http://127.0.0.1:" + std::to_string(*packPort) + "/";

  tools::Collector collector;
  ASSERT_GT(collector.Start(0), 0);
  // The collector fails now and then: two 500s every 0.7 s, and down for 0.3 s every 2 s.
  std::atomic<bool> failing{true};
  std::thread trouble([&] {
    for (int tick = 0; failing; ++tick) {
      std::this_thread::sleep_for(100ms);
      if (tick % 7 == 0) collector.Status(500, 2);
      if (tick % 20 == 0) collector.Down();
      if (tick % 20 == 3) collector.Up();
    }
    collector.Up();
    collector.Ok();
  });
  // Stopped and joined however the test ends, a failed assertion included.
  struct Join {
    std::atomic<bool>& failing;
    std::thread& thread;
    ~Join() {
      failing = false;
      if (thread.joinable()) thread.join();
    }
  } join{failing, trouble};

  auto autoplay = [&](int levels, int run) {
    return std::vector<std::string>{(kBuild / "tobin").string(), "autoplay", "--levels", std::to_string(levels), "--wrong",
                                    "0.2", "--seed", std::to_string(seed * 1000 + static_cast<unsigned>(run)), "--data-dir",
                                    data.string(), "--assets", (kBuild / "assets").string(), "--pack-server", packUrl,
                                    "--collector", collector.Url()};
  };
  int stored = 0, passedInAll = 0;
  for (long k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1) + " of " + std::to_string(kills) + " (seed " + std::to_string(seed) + ")");
    testing_support::ChildProcess bot(autoplay(10000, static_cast<int>(k)));
    ASSERT_TRUE(bot.Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(300, runMs)(random)));
    bot.Signal(SIGKILL);
    ASSERT_EQ(bot.Wait(20s), 128 + SIGKILL) << bot.Stderr();
    const RunSeen seen = Read(bot.RestOfOutput(5s));
    const int now = StoredLevel(data);
    if (seen.movedOn)
      EXPECT_EQ(now, stored + seen.passed) << "a level the bot moved past is stored";
    else
      EXPECT_TRUE(now == stored + seen.passed || now == stored + seen.passed - 1)
          << "stored " << now << " after " << stored << " and " << seen.passed << " passed";
    passedInAll += now - stored;
    stored = now;
  }
  failing = false;
  trouble.join();
  // A last run, the collector healthy: the queue drains before it ends.
  std::vector<std::string> words = autoplay(1, -1);
  words.erase(words.begin());
  testing_support::ProgramRun last = testing_support::RunProgram("tobin", words, 180s);
  ASSERT_EQ(last.status, 0) << last.err;
  EXPECT_NE(last.out.find("autoplay: the collector took every event"), std::string::npos) << last.out;
  EXPECT_EQ(StoredLevel(data), stored + 1);

  std::map<std::string, std::set<std::string>> accepted;
  int duplicateBatches = 0;
  for (const auto& line : collector.Ledger()) {
    if (!line["status"].is_number() || line["status"].get<int>() / 100 != 2) continue;
    if (line["dups"].get<int>() > 0) ++duplicateBatches;
    for (std::size_t i = 0; i < line["uuids"].size(); ++i)
      accepted[line["names"][i].get<std::string>()].insert(line["uuids"][i].get<std::string>());
  }
  const std::map<std::string, int> logged = BridgeLevelEvents(data);
  auto count = [&](const char* name) { return static_cast<int>(accepted[name].size()); };
  auto loggedOf = [&](const char* type) { return logged.count(type) ? logged.at(type) : 0; };
  const int lost = loggedOf("level_start") - count("level_start") - count("level_replay") + loggedOf("level_success") -
                   count("level_complete") + loggedOf("level_failed") - count("level_fail");
  EXPECT_GT(loggedOf("level_success"), 0);
  if (checkEvents) {
    EXPECT_EQ(count("level_start") + count("level_replay"), loggedOf("level_start")) << "every level start reached the collector";
    EXPECT_EQ(count("level_complete"), loggedOf("level_success"));
    EXPECT_EQ(count("level_fail"), loggedOf("level_failed"));
  }
  EXPECT_LE(duplicateBatches, kills) << "at most one batch sent twice per kill";
  RecordProperty("kills", static_cast<int>(kills));
  RecordProperty("levels", passedInAll + 1);
  RecordProperty("duplicateBatches", duplicateBatches);
  std::cout << "soak: " << kills << " kills, " << passedInAll + 1 << " levels stored, " << loggedOf("level_start")
            << " level starts logged, " << lost << " level events logged but never delivered, " << duplicateBatches
            << " duplicate batches" << (checkEvents ? "" : " (delivery not asserted: TOBIN_SOAK_EVENTS=0)") << "\n";
}
