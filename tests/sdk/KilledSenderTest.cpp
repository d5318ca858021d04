// A real `tobin` sending to a real `tobin collector`, killed with SIGKILL at random moments while
// the collector fails, then stalls, then recovers: every event the app had logged reaches the
// collector in the end, and an event arrives twice only as part of the one batch that was in
// flight at a kill. Events are told apart by their "eventUUID" in the collector's ledger.
//
// What counts as logged: an event the queue file held when the script's `echo` after it came back,
// and every level start the driver printed before such an echo. Level starts asked for after the
// last confirmed echo may or may not survive the kill, but none arrives that was not asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "sdk/queue/EventQueue.h"
#include "support/ChildProcess.h"
#include "support/ListeningLine.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;
using testing_support::ChildProcess;

const std::string kTobin = TOBIN_BINARY_DIR "/tobin";

// The queue file as the next start would read it (nothing when it cannot be read: between runs
// it may not exist yet).
std::optional<Tandem::EventQueue::Contents> QueueFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return Tandem::EventQueue::Parse(bytes, file.string());
}

// The UUIDs in the queue file now.
std::vector<std::string> QueuedUuids(const std::filesystem::path& file) {
  std::vector<std::string> out;
  if (auto queue = QueueFile(file))
    for (const auto& text : queue->events) out.push_back(Json::parse(text)["eventUUID"].get<std::string>());
  return out;
}

bool IsLevelStart(const std::string& line) { return line.find(R"("k":"event","std":"LevelStarted")") != std::string::npos; }

struct Run {
  int confirmedStarts = 0;  // printed before the last echo that came back
  int askedStarts = 0;      // level starts the script asked for (an event may be queued, and kept,
                            // before the driver's line about it is out of the killed process)
};

class KilledSender {
 public:
  KilledSender(const std::filesystem::path& data, const std::string& collectorUrl)
      : data_(data),
        app_({kTobin, "headless", "--data-dir", data.string(), "--collector", collectorUrl, "--step", "0.1", "--script", "-"}) {}

  bool Started() const { return app_.Started(); }

  // One script step: a level start, a few frames, then an echo, read back; the queue file then
  // holds every event logged so far that has not been delivered.
  bool Confirmed(int id, std::set<std::string>& logged) {
    if (!app_.Write("raise UIManager.OnTapToStartButtonPressed\nframes 3\necho " + std::to_string(id) + "\n")) return false;
    ++run_.askedStarts;
    const std::string echo = R"({"k":"echo","s":")" + std::to_string(id) + R"("})";
    int starts = 0;
    while (auto line = app_.ReadLine()) {
      if (IsLevelStart(*line)) ++starts;
      if (*line == echo) {
        run_.confirmedStarts += starts;
        for (const auto& uuid : QueuedUuids(data_ / "tn_an_dl")) logged.insert(uuid);
        return true;
      }
    }
    return false;
  }

  // Sends a few more steps without waiting for them and kills the app a moment later.
  void KillDuringBurst(std::mt19937& random) {
    for (int i = 0; i < 3; ++i, ++run_.askedStarts) app_.Write("raise UIManager.OnTapToStartButtonPressed\nframes 3\n");
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
    app_.Signal(SIGKILL);
    app_.Wait();
    app_.RestOfOutput();
  }

  // Runs frames until the queue file is empty (bounded), then ends the script: a normal quit.
  bool Drain(int& id) {
    for (int i = 0; i < 300; ++i, ++id) {
      app_.Write("wait 1\necho " + std::to_string(id) + "\n");
      const std::string echo = R"({"k":"echo","s":")" + std::to_string(id) + R"("})";
      while (auto line = app_.ReadLine())
        if (*line == echo) break;
      const auto queue = QueueFile(data_ / "tn_an_dl");
      if (queue && queue->events.empty()) {
        app_.CloseStdin();
        return app_.Wait() == 0;
      }
    }
    return false;
  }

  // Whether the batch in flight is in the queue file now (the file marks it at the send's start).
  bool Sending() const {
    const auto queue = QueueFile(data_ / "tn_an_dl");
    return queue && queue->sending > 0;
  }
  void Signal(int signal) { app_.Signal(signal); }
  void Kill() {
    app_.Signal(SIGKILL);
    app_.Wait();
  }

  const Run& run() const { return run_; }
  std::string Stderr() const { return app_.Stderr(); }

 private:
  std::filesystem::path data_;
  ChildProcess app_;
  Run run_;
};

TEST(KilledSender, LosesNoLoggedEventAndRepeatsNoneBeyondTheBatchInFlight) {
  testing_support::TempDir data, dir;
  const std::string ledgerFile = (dir.path() / "ledger").string();
  ChildProcess collector({kTobin, "collector", "--port", "0", "--ledger", ledgerFile});
  auto first = collector.ReadLine();
  ASSERT_TRUE(first);
  const std::optional<int> port = testing_support::ListeningPort(*first);
  ASSERT_TRUE(port) << *first;
  const std::string url = "http://127.0.0.1:" + std::to_string(*port);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill moments from seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // What the collector does during each killed run: fail everything, hold everything, then recover.
  const std::vector<std::string> phases = {"status 500\n", "stall\n", "release\nok\n", "status 503 2\n"};
  std::set<std::string> logged;
  int confirmedStarts = 0, askedStarts = 0, id = 0;
  for (std::size_t r = 0; r < phases.size(); ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    ASSERT_TRUE(collector.Write(phases[r]));
    KilledSender app(data.path(), url);
    ASSERT_TRUE(app.Started());
    // Beyond the first push interval (3 s of frames at 0.1 s), so a batch may well be in flight.
    const int steps = std::uniform_int_distribution<int>(12, 30)(random);
    for (int i = 0; i < steps; ++i, ++id) ASSERT_TRUE(app.Confirmed(id, logged)) << app.Stderr();
    app.KillDuringBurst(random);
    confirmedStarts += app.run().confirmedStarts;
    askedStarts += app.run().askedStarts;
  }
  // A kill after the collector accepted a batch and before the app heard so: the app is stopped
  // with its batch held, the collector answers 200, then the app is killed. That batch must come
  // again, and only it.
  std::vector<std::string> unheard;
  {
    SCOPED_TRACE("the unheard answer");
    while (collector.ReadLine(std::chrono::milliseconds(50))) {
    }
    ASSERT_TRUE(collector.Write("ok\nstall\n"));
    KilledSender app(data.path(), url);
    ASSERT_TRUE(app.Started());
    for (int i = 0; i < 60 && !app.Sending(); ++i, ++id) ASSERT_TRUE(app.Confirmed(id, logged));
    ASSERT_TRUE(app.Sending());
    for (int i = 0; i < 20; ++i, ++id) ASSERT_TRUE(app.Confirmed(id, logged));  // frames move the request on
    app.Signal(SIGSTOP);
    ASSERT_TRUE(collector.Write("release\n"));
    if (auto line = collector.ReadLine()) {
      const Json answered = Json::parse(*line);
      EXPECT_EQ(answered["status"], 200) << *line;
      unheard = answered["uuids"].get<std::vector<std::string>>();
    }
    app.Kill();
    confirmedStarts += app.run().confirmedStarts;
    askedStarts += app.run().askedStarts;
  }
  {
    KilledSender last(data.path(), url);
    ASSERT_TRUE(last.Started());
    ASSERT_TRUE(last.Drain(id)) << "the queue did not empty: " << last.Stderr();
  }
  collector.Signal(SIGTERM);
  ASSERT_EQ(collector.Wait(), 0);

  std::ifstream in(ledgerFile);
  std::vector<Json> ledger;
  for (std::string line; std::getline(in, line);) ledger.push_back(Json::parse(line));
  std::map<std::string, std::vector<std::size_t>> acceptedIn;  // uuid -> accepted ledger lines
  std::set<std::string> levelStarts;
  int dupsSaid = 0;
  for (std::size_t i = 0; i < ledger.size(); ++i) {
    if (ledger[i]["status"] != 200) continue;
    dupsSaid += ledger[i]["dups"].get<int>();
    for (std::size_t e = 0; e < ledger[i]["uuids"].size(); ++e) {
      const std::string uuid = ledger[i]["uuids"][e];
      acceptedIn[uuid].push_back(i);
      const std::string name = ledger[i]["names"][e];
      if (name == "level_start" || name == "level_replay") levelStarts.insert(uuid);
    }
  }
  ASSERT_GT(logged.size(), 0u);
  for (const auto& uuid : logged) EXPECT_TRUE(acceptedIn.count(uuid)) << "lost: " << uuid;
  EXPECT_GE(static_cast<int>(levelStarts.size()), confirmedStarts) << "a confirmed level start was lost";
  EXPECT_LE(static_cast<int>(levelStarts.size()), askedStarts) << "no level start the script did not ask for";

  // A repeat is an event accepted again; the batch it was last accepted in must have been in flight
  // at a kill, so such batches number at most the kills. An event can ride in the batches in flight
  // at two kills in a row, and come three times.
  std::set<std::size_t> repeatedBatches;
  std::size_t unheardLine = ledger.size();
  int repeats = 0;
  for (const auto& [uuid, lines] : acceptedIn) {
    for (std::size_t k = 1; k < lines.size(); ++k) repeatedBatches.insert(lines[k - 1]);
    repeats += static_cast<int>(lines.size()) - 1;
  }
  const std::size_t kills = phases.size() + 1;
  EXPECT_LE(repeatedBatches.size(), kills) << "more repeated batches than kills";
  ASSERT_FALSE(unheard.empty()) << "the collector never answered the held batch";
  for (std::size_t i = 0; i < ledger.size(); ++i)
    if (ledger[i]["status"] == 200 && ledger[i]["uuids"].get<std::vector<std::string>>() == unheard) unheardLine = i;
  EXPECT_TRUE(repeatedBatches.count(unheardLine)) << "the batch whose answer went unheard comes again";
  for (const auto& uuid : unheard) EXPECT_GE(acceptedIn[uuid].size(), 2u) << uuid;
  EXPECT_EQ(repeats, dupsSaid) << "the collector's own count agrees";
}

}  // namespace
