// The collector endpoint sending over real loopback HTTP to the development collector
// (tools::Collector): when it sends, what it sends, what each kind of answer does to the queue and
// the interval, and what reaches the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <set>

#include "engine/scene/GameObject.h"
#include "sdk/analytics/DeltaDNAEndpoint.h"
#include "SdkFixture.h"
#include "tools/Collector.h"

namespace Tandem {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using Json = nlohmann::ordered_json;

// The order is kept, so callers can check the order in which a batch was sent.
std::vector<std::string> Names(const Json& ledgerLine) {
  std::vector<std::string> names;
  for (const auto& n : ledgerLine["names"]) names.push_back(n.get<std::string>());
  return names;
}

// A test starts the SDK, steps frames until a number of sends have ended, then compares three
// views: sends for what the endpoint reported, the queue in memory and on disk, and the
// collector's ledger for what arrived. sends and the ledger keep growing, so a test that loops
// over cases clears sends and remembers the ledger's size.
class DeltaDNASendTest : public testing_support::SdkFixture {
 protected:
  tools::Collector collector;
  // Members are initialised in declaration order, so collector must stay above port. Port 0 asks
  // for a free one, and the constructor needs the result for the address.
  int port = collector.Start(0);
  // The status is that of the last answer, or 0 when there was none; the size is the number of
  // events in the batch.
  std::vector<std::pair<long, std::size_t>> sends;  // what the endpoint reported of each send

  DeltaDNASendTest() {
    WithoutAttributionCallback();
    settings["DeltaDNAAPIURL"] = "http://127.0.0.1:" + std::to_string(port) + "/collect";
    beforeInit = [this] {
      DeltaDNAEndpoint::requestObserver = [this](long status, std::size_t n) { sends.emplace_back(status, n); };
    };
  }
  // The port is checked here because ASSERT macros cannot be used in a constructor.
  void SetUp() override { ASSERT_GT(port, 0); }

  DeltaDNAEndpoint& Endpoint() {
    // The reference is valid while Analytics::loggers holds the endpoint, so fetch it again after
    // a restart instead of keeping it.
    for (auto& e : Analytics::loggers)
      if (auto dd = std::dynamic_pointer_cast<DeltaDNAEndpoint>(e)) return *dd;
    throw std::logic_error("no collector endpoint");
  }
  // Settled frames until `count` sends have ended or `limit` seconds of frames passed.
  bool RunUntilSends(std::size_t count, double limit = 200, double dt = 0.02) {
    // The limit is in fixture time, not real time: 200 seconds at 0.02 are about 10000 frames. The
    // count is the total in sends, so asking for 2 after one send waits for one more.
    const double end = Now() + limit;
    while (sends.size() < count && Now() < end) {
      Step(dt);
      Settle();
    }
    return sends.size() >= count;
  }
  // Polls the web client (no frames) until `done` or a bounded real-time wait ends.
  template <class Done>
  bool PollUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // Real time, because the answer comes over a real socket. No frame runs here, so the endpoint
    // does not move on while the test waits for one exact state of the request.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      runtime->web.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::vector<std::string> QueuedNames() const {
    std::vector<std::string> out;
    for (const auto& t : DeltaDNAEndpoint::eventLog.Events()) out.push_back(Json::parse(t)["eventName"].get<std::string>());
    return out;
  }
  // What the queue file holds now, as the next start would read it.
  EventQueue::Contents QueueFile() const {
    std::ifstream in(dataDir.path() / "tn_an_dl", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why;
    auto contents = EventQueue::Parse(bytes, "tn_an_dl", &why);
    // Throws with the parser's reason, so a damaged file fails the test instead of looking like an
    // empty queue.
    if (!contents) throw std::runtime_error(why);
    return *contents;
  }
  std::vector<std::string> FileUuids() const {
    std::vector<std::string> out;
    for (const auto& t : QueueFile().events) out.push_back(Json::parse(t)["eventUUID"].get<std::string>());
    return out;
  }
  void ClearDataFolder() {
    // This also deletes the queue file, so the next Start is a new install with its three start
    // events. Call it while the SDK is not running. The attribution file goes with the folder and
    // has to be written again.
    fs::remove_all(dataDir.path());
    fs::create_directories(dataDir.path());
    WithoutAttributionCallback();
  }
  // The queue then holds exactly the start events: the attribution callback would add its own.
  void WithoutAttributionCallback() {
    std::ofstream(dataDir.path() / "test-platform.json") << R"({"attribution": {"record": null}})";
  }
};

// A plain server that records the requests it gets and answers with a canned status and body.
class RecordingServer {
 public:
  struct Request {
    std::string method, path, contentType, body;
  };
  RecordingServer() {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on the server's threads while the test calls Answer and Requests, so both
      // lists are used under the mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back({req.method, req.path, req.get_header_value("Content-Type"), req.body});
      // One branch is a temporary, so the conditional yields a copy and not a reference into
      // answers_. The copy lives to the end of the handler, which is why the erase below cannot
      // disturb status or body. With no canned answer left the reply is 200 "ok".
      const auto& [status, body] = answers_.empty() ? std::pair<int, std::string>{200, "ok"} : answers_.front();
      res.status = status;
      res.set_content(body, "text/plain");
      if (!answers_.empty()) answers_.erase(answers_.begin());
    };
    server_.set_keep_alive_max_count(1);  // one request a connection: a stop never waits on an idle one
    server_.Put(".*", record);
    server_.Post(".*", record);
    // Binding happens here and not on the thread, so port_ is known, and Url() usable, as soon as
    // the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~RecordingServer() {
    // Stop must come before join: the thread sits in the listen loop until the server stops, and
    // join would wait for it without end.
    server_.stop();
    thread_.join();
  }
  void Answer(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Canned answers are used up in order, one a request.
    answers_.emplace_back(status, std::move(body));
  }
  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  // The thread starts in the constructor's body, when the members below exist too. Starting it in
  // an initializer would let the handler run before the mutex and the lists are built.
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<std::pair<int, std::string>> answers_;
};

TEST_F(DeltaDNASendTest, TheQueueGoesByPutAsJsonToTheAddressWithTheKeyOfTheBuild) {
  for (bool development : {false, true}) {
    SCOPED_TRACE(development ? "development build" : "release build");
    RecordingServer server;
    settings["DeltaDNAAPIURL"] = server.Url() + "/collect";
    settings["DeltaDNADevKey"] = "DEVKEY";
    settings["DeltaDNALiveKey"] = "LIVEKEY";
    developmentBuild = development;
    ClearDataFolder();
    Start();
    // Taken before the send, since the delivered events leave the queue. The body is compared with
    // these texts as they stand, so the queue's own JSON must go out unchanged.
    const std::vector<std::string> queued = DeltaDNAEndpoint::eventLog.Events();
    // Just short of the 3 second interval, so a send that starts too early shows up.
    WaitSettled(2.9);
    EXPECT_TRUE(server.Requests().empty()) << "nothing before the push interval";
    ASSERT_TRUE(RunUntilSends(1));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].path, development ? "/collect/DEVKEY" : "/collect/LIVEKEY");
    EXPECT_EQ(requests[0].contentType, "application/json");
    EXPECT_EQ(requests[0].body, R"({"eventList":[)" + queued[0] + "," + queued[1] + "," + queued[2] + "]}");
    EXPECT_THAT(sends, ElementsAre(std::pair<long, std::size_t>{200, 3}));
    EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 0u);
    EXPECT_EQ(QueueFile().events.size(), 0u) << "delivered events leave the file";
    Quit();
    // RunUntilSends counts from the start of the list; without this the next pass would return at
    // once.
    sends.clear();
  }
}

TEST_F(DeltaDNASendTest, ThreeFailuresWidenTheGapsOneSecondEachAndASuccessRestoresTheInterval) {
  // The next three requests are answered with 500, and those after them with 200.
  collector.Status(500, 3);
  Start();
  std::vector<double> began;
  bool running = false;
  while (sends.size() < 5 && Now() < 120) {
    Step();
    // The start of a request is seen as the change from not running to running. The look must come
    // between Step and Settle, because Settle lets the request finish.
    if (Endpoint().requestRunning() && !running) began.push_back(Now());
    running = Endpoint().requestRunning();
    Settle();
    // The fourth send empties the queue, and a fifth gap needs something to send. The size test
    // keeps this to a single event.
    if (sends.size() == 4 && DeltaDNAEndpoint::eventLog.Size() == 0) Analytics::LogLevelStarted("1001");
  }
  ASSERT_EQ(began.size(), 5u);
  EXPECT_GT(began[0], 3.0);
  // The interval is 3 seconds and grows by one for each failure: 4, 5 and 6 after the three 500s,
  // then 3 again after the success.
  const double gaps[] = {4, 5, 6, 3};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("gap " + std::to_string(i + 1));
    EXPECT_GT(began[i + 1] - began[i], gaps[i]);
    EXPECT_LE(began[i + 1] - began[i], gaps[i] + 0.021) << "the first frame after the interval";
  }
  EXPECT_THAT(sends, ElementsAre(std::pair<long, std::size_t>{500, 3}, std::pair<long, std::size_t>{500, 3},
                                 std::pair<long, std::size_t>{500, 3}, std::pair<long, std::size_t>{200, 3},
                                 std::pair<long, std::size_t>{200, 1}));
  EXPECT_EQ(LogLines("API ERROR: HTTP/1.1 500 Internal Server Error").size(), 3u);
}

TEST_F(DeltaDNASendTest, ABatchThatFailsWhileAnEventArrivesGoesOutAgainBehindItEachEventOnceInTheFile) {
  collector.Stall();
  Start();
  while (!Endpoint().requestRunning() && Now() < 10) Step();
  // Waits until the collector holds the request unanswered, so the event logged below surely
  // arrives in the middle of a send.
  ASSERT_TRUE(PollUntil([&] { return collector.Held() == 1; }));
  const std::vector<std::string> batch = DeltaDNAEndpoint::eventLog.InFlight();
  ASSERT_EQ(batch.size(), 3u);
  // The send holds the queue's lock until its answer; the same thread still queues an event.
  Analytics::LogLevelStarted("1001");
  Step();
  // The new event stands ahead of the batch still in flight, and the next send keeps this order.
  EXPECT_THAT(QueuedNames(), ElementsAre("level_start", "newPlayer", "gameStarted", "clientDevice"));
  EXPECT_EQ(QueueFile().sending, 3u) << "the batch in flight stays in the file";
  // The file's events include those being sent: 3 in flight and 1 new make 4. A start that read
  // the file now would find the batch as well.
  EXPECT_EQ(QueueFile().events.size(), 4u);

  // The status is set before the release, so the held request is the one that gets the 503.
  collector.Status(503, 1);
  collector.Release();
  // First the client finishes the request, then the Step below lets the endpoint act on the
  // answer.
  ASSERT_TRUE(PollUntil([&] { return runtime->web.Active() == 0; }));
  Step();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].first, 503);
  EXPECT_EQ(QueueFile().sending, 0u);
  const auto uuids = FileUuids();
  EXPECT_EQ(std::set<std::string>(uuids.begin(), uuids.end()).size(), 4u) << "each event once";

  ASSERT_TRUE(RunUntilSends(2));
  const auto ledger = collector.Ledger();
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_THAT(Names(ledger[1]), ElementsAre("level_start", "newPlayer", "gameStarted", "clientDevice"));
  // The first event of the failed batch is now at index 1, behind the level_start that arrived
  // meanwhile.
  EXPECT_EQ(ledger[1]["uuids"][1], ledger[0]["uuids"][0]);
  EXPECT_EQ(ledger[1]["status"], 200);
  // The refused attempt does not count as a delivery, so sending the same ids again gives no
  // duplicates.
  EXPECT_EQ(ledger[1]["dups"], 0);
  EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 0u);
}

TEST_F(DeltaDNASendTest, ARedirectIsFollowedByPutWithTheSameBatchAndOnlyA2xxAccepts) {
  // Clients commonly turn 301, 302 and 303 into a GET, which would lose the batch; here each code
  // must be followed with the same method and body.
  for (int code : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE("HTTP " + std::to_string(code));
    ClearDataFolder();
    collector.Status(code, 1);  // the collector's 3xx sends to "/", which then answers 200
    // One collector serves the whole loop and its ledger grows by two a pass, so the second pass
    // looks at entries 2 and 3.
    const std::size_t ledgerBefore = collector.Ledger().size();
    Start();
    const std::vector<std::string> queued = DeltaDNAEndpoint::eventLog.Events();
    ASSERT_TRUE(RunUntilSends(1));
    // Two requests, but one send: the observer is told the final status and not the redirect's.
    EXPECT_THAT(sends, ElementsAre(std::pair<long, std::size_t>{200, 3})) << "the send ends at the redirect's target";
    const auto ledger = collector.Ledger();
    ASSERT_EQ(ledger.size(), ledgerBefore + 2) << "both PUTs: the collector's ledger holds no other method";
    EXPECT_EQ(ledger[ledgerBefore]["status"], code);
    EXPECT_EQ(ledger[ledgerBefore + 1]["status"], 200);
    EXPECT_EQ(ledger[ledgerBefore + 1]["uuids"], ledger[ledgerBefore]["uuids"]) << "the same batch";
    EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 0u);
    EXPECT_TRUE(LogLines("API ERROR").empty());
    Quit();
    sends.clear();
  }
}

// Answers every PUT with a 3xx to a Location it is given.
class RedirectingServer {
 public:
  explicit RedirectingServer(std::string location) : location_(std::move(location)) {
    server_.set_keep_alive_max_count(1);
    server_.Put(".*", [this](const httplib::Request&, httplib::Response& res) {
      // Counted on the server's thread and read by the test, hence the atomic. location_ does not
      // change after construction and needs no lock.
      ++requests_;
      res.status = 307;
      res.set_header("Location", location_);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~RedirectingServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

 private:
  std::string location_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> requests_{0};
};

TEST_F(DeltaDNASendTest, ARedirectLoopOrAnotherSchemeIsAFailureSaidOnceAndTheQueueIsKept) {
  struct Case {
    std::string location;  // "" for the development collector's own loop ("/" answering 301 again)
    std::string why;
  } cases[] = {{"", "the redirects go round in a loop"},
               {"https://127.0.0.1:9/elsewhere", "it leads from http to another scheme"},
               {"ftp://127.0.0.1/", "it leads from http to another scheme"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    ClearDataFolder();
    // Built only for the cases that redirect to another scheme. It lives until the end of the
    // pass, after Quit, so the endpoint does not lose its server while running.
    std::optional<RedirectingServer> server;
    if (c.location.empty()) {
      // No count is given, so the 301 stays in force until Status(200) at the end of the pass.
      collector.Status(301);
    } else {
      server.emplace(c.location);
      settings["DeltaDNAAPIURL"] = server->Url();
    }
    Start();
    const auto before = DeltaDNAEndpoint::eventLog.Events();
    ASSERT_TRUE(RunUntilSends(3));
    // With no final answer to report, the status is that of the redirect itself.
    for (const auto& [status, n] : sends) EXPECT_EQ(status, c.location.empty() ? 301 : 307);
    EXPECT_EQ(DeltaDNAEndpoint::eventLog.Events(), before) << "nothing delivered, nothing lost";
    // Three failures widen the interval from 3 to 6 seconds.
    EXPECT_EQ(Endpoint().pushIntervalSeconds(), 6.0f) << "a failure like any other";
    const auto errors = LogLines("API ERROR: ");
    ASSERT_EQ(errors.size(), 1u) << "said once, not once a send";
    EXPECT_THAT(errors[0], testing::HasSubstr(c.why));
    if (server) {
      // Three sends make three requests, so the endpoint does not follow the redirect or ask again
      // within one send.
      EXPECT_EQ(server->requests(), 3) << "the other scheme is never asked";
    }
    Quit();
    sends.clear();
    // The collector and the settings are shared by the passes, so both go back to their usual
    // state here.
    collector.Status(200);
    settings["DeltaDNAAPIURL"] = "http://127.0.0.1:" + std::to_string(port) + "/collect";
  }
}

TEST_F(DeltaDNASendTest, ACollectorThatRefusesEverythingKeepsTheWholeQueueAndBacksOffToSixtySeconds) {
  // These codes can mean a bad event, but also a wrong key. While the collector has accepted
  // nothing in the session the endpoint drops no event and backs off as for a failure.
  for (int code : {400, 413, 422}) {
    SCOPED_TRACE("HTTP " + std::to_string(code));
    ClearDataFolder();
    collector.Status(code);  // as a collector with a wrong environment key answers
    Start();
    Analytics::LogLevelStarted("1001");
    const auto queued = DeltaDNAEndpoint::eventLog.Events();
    // Compared as a set, since the order of the queue is not what this test is about.
    std::set<std::string> before(queued.begin(), queued.end());
    // The interval goes from 3 to 60 after 57 failures, and the 58th shows that it stops there.
    // The waits add up to 3 + 4 + ... + 60 = 1827 seconds, hence the limit of 2000 and the coarse
    // half-second frames.
    ASSERT_TRUE(RunUntilSends(58, 2000, 0.5));
    const auto now = DeltaDNAEndpoint::eventLog.Events();
    EXPECT_EQ(std::set<std::string>(now.begin(), now.end()), before) << "every event kept, the install event too";
    EXPECT_EQ(QueueFile().events.size(), 4u);
    EXPECT_EQ(Endpoint().pushIntervalSeconds(), 60.0f);
    EXPECT_TRUE(LogLines("it is dropped").empty());
    // Said once for all 58 refusals.
    EXPECT_EQ(LogLines("DeltaDNA: the collector answers HTTP " + std::to_string(code) +
                       " and has accepted no event in this session")
                  .size(),
              1u);
    collector.Status(200);
    // The interval still stands at 60 seconds, so 400 seconds of frames leave ample room for two
    // more sends.
    ASSERT_TRUE(RunUntilSends(sends.size() + 2, 400, 0.5));
    EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 0u) << "all delivered once the collector takes them";
    std::set<std::string> names;
    // The ledger also holds the refused requests; only names from lines answered with 200 count as
    // delivered.
    for (const auto& line : collector.Ledger())
      if (line["status"] == 200)
        for (const auto& n : line["names"]) names.insert(n.get<std::string>());
    EXPECT_TRUE(names.count("newPlayer"));
    Quit();
    sends.clear();
  }
}

TEST_F(DeltaDNASendTest, PermanentRefusalsHalveTheBatchUntilTheRefusedEventIsDroppedByName) {
  for (int code : {400, 413, 422}) {
    SCOPED_TRACE("HTTP " + std::to_string(code));
    ClearDataFolder();
    const std::size_t ledgerBefore = collector.Ledger().size();
    Start();
    // This success must come first. Without it the endpoint would take the refusals below for a
    // collector that accepts nothing, and would keep the event.
    ASSERT_TRUE(RunUntilSends(1)) << "the collector has taken the start events in this session";
    collector.Status(code, 3);
    for (const char* id : {"1001", "1002", "1003", "1004"}) Analytics::LogLevelStarted(id);
    // The oldest event is in each of the shrinking batches, so it is the one left alone when the
    // batch is down to one.
    const std::string refusedId = Json::parse(DeltaDNAEndpoint::eventLog.Events()[0])["eventUUID"];
    ASSERT_TRUE(RunUntilSends(6));
    // The start events go first. Then the four level events are refused as 4, 2 and 1, and the
    // single event is dropped. The three left go out as 1 and then 2: the batch size grows again
    // step by step after a success.
    std::vector<std::pair<long, std::size_t>> expected = {{200, 3}, {code, 4}, {code, 2}, {code, 1}, {200, 1}, {200, 2}};
    EXPECT_EQ(sends, expected);
    // Unlike the session in which nothing was accepted, refusals here leave the interval at 3, so
    // the search for the bad event is not slowed down.
    EXPECT_EQ(Endpoint().pushIntervalSeconds(), 3.0f) << "a refusal does not widen the interval";
    EXPECT_EQ(LogLines("DeltaDNA: the collector refused the event level_start " + refusedId + " (HTTP " +
                       std::to_string(code) + "); it is dropped")
                  .size(),
              1u);
    const auto ledger = collector.Ledger();
    ASSERT_EQ(ledger.size(), ledgerBefore + 6);
    EXPECT_EQ(ledger[ledgerBefore + 4]["n"], 1);
    EXPECT_EQ(ledger[ledgerBefore + 5]["n"], 2);
    EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 0u);
    Quit();
    sends.clear();
  }
}

TEST_F(DeltaDNASendTest, OtherAnswersRetryTheBatchLaterWithAnIntervalOneSecondLonger) {
  // The 100 is not sent as a status; it marks the pass in which the collector is down and the
  // endpoint reports 0. A 404 is retried like a server error and does not split the batch.
  for (int code : {408, 429, 500, 503, 404, 100}) {
    SCOPED_TRACE("HTTP " + std::to_string(code));
    ClearDataFolder();
    if (code == 100) {
      collector.Down();  // no answer at all
    } else {
      collector.Status(code, 1);
    }
    Start();
    const auto before = DeltaDNAEndpoint::eventLog.Events();
    ASSERT_TRUE(RunUntilSends(1));
    EXPECT_EQ(sends[0].first, code == 100 ? 0 : code);
    EXPECT_EQ(DeltaDNAEndpoint::eventLog.Events(), before);
    // One failure: 3 + 1 seconds.
    EXPECT_EQ(Endpoint().pushIntervalSeconds(), 4.0f);
    EXPECT_EQ(LogLines("API ERROR: ").size(), 1u);
    if (code == 100) {
      EXPECT_EQ(collector.Up(), "");
    }
    ASSERT_TRUE(RunUntilSends(2));
    EXPECT_EQ(sends[1].first, 200);
    EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 0u);
    Quit();
    sends.clear();
  }
}

TEST_F(DeltaDNASendTest, TheIntervalStopsGrowingAtSixtySeconds) {
  // Starting at 58 reaches the limit quickly: 59 after the first failure, 60 after the second, and
  // the third and fourth must not pass it. The four sends need 58 + 59 + 60 + 60 = 237 seconds,
  // within the limit of 400.
  settings["PushInterval"] = 58;
  collector.Status(503);
  Start();
  ASSERT_TRUE(RunUntilSends(4, 400, 0.25));
  EXPECT_EQ(Endpoint().pushIntervalSeconds(), 60.0f);
  ASSERT_TRUE(RunUntilSends(5, 400, 0.25));
  EXPECT_EQ(Endpoint().pushIntervalSeconds(), 60.0f);
}

TEST_F(DeltaDNASendTest, TheKeyedAddressAndTheMediationKeyNeverReachTheLog) {
  // The most talkative level, so that the lines which describe the requests are among those
  // searched.
  settings["LogLevel"] = "DEBUG";
  settings["DeltaDNALiveKey"] = "LIVEKEY-0f3c9a";
  const std::string mediationKey = settings["MediationSDKKey"];
  // One failure and then a success, so that both the error path and the success path have written
  // their lines.
  collector.Status(500, 1);
  Start();
  ASSERT_TRUE(RunUntilSends(2));
  EXPECT_FALSE(LogLines("APIRequest: ").empty()) << "the DEBUG lines are on";
  EXPECT_EQ(sends.back().first, 200);
  for (const auto& [severity, line] : log->Lines()) {
    EXPECT_EQ(line.find("LIVEKEY-0f3c9a"), std::string::npos) << line;
    EXPECT_EQ(line.find(mediationKey), std::string::npos) << line;
  }
  // The journal is a second record beside the log, and the key must not appear there either.
  for (const auto& line : journal) EXPECT_EQ(line.dump().find("LIVEKEY-0f3c9a"), std::string::npos) << line.dump();
}

TEST_F(DeltaDNASendTest, WhatAnAnswerSaysIsCutShortInTheLog) {
  RecordingServer server;
  // Different letters, so that the line for the failure and the line for the success can be found
  // separately.
  server.Answer(500, std::string(10000, 'e'));
  server.Answer(200, std::string(10000, 'k'));
  settings["DeltaDNAAPIURL"] = server.Url();
  Start();
  ASSERT_TRUE(RunUntilSends(2));
  const auto failure = LogLines("API ERROR: HTTP/1.1 500 Internal Server Error: eee");
  ASSERT_EQ(failure.size(), 1u);
  // The limit of 300 covers the whole line with its prefix, against a body of 10000 characters.
  EXPECT_LT(failure[0].size(), 300u);
  const auto success = LogLines("kkkk");
  ASSERT_EQ(success.size(), 1u);
  EXPECT_LT(success[0].size(), 300u);
}

TEST_F(DeltaDNASendTest, AnEventIsInTheQueueFileBeforeTheCallThatLoggedItReturns) {
  // With the collector down nothing can be delivered, so the file's content depends on logging
  // alone.
  collector.Down();
  Start();
  EXPECT_EQ(QueueFile().events.size(), 3u) << "the start events, before any frame";
  Analytics::LogLevelStarted("7001");
  // Read as the next start would, right after the call: a kill here loses nothing.
  const auto contents = QueueFile();
  // Three start events and the new one. With no send in flight the new event stands last, at index
  // 3.
  ASSERT_EQ(contents.events.size(), 4u);
  EXPECT_EQ(Json::parse(contents.events[3])["eventName"], "level_start");
  EXPECT_EQ(contents.events, DeltaDNAEndpoint::eventLog.Events());
}

TEST_F(DeltaDNASendTest, TheQueueOutlivesTheProcessAndARestartSendsItInANewSession) {
  collector.Down();
  Start();
  const std::string firstSession = Analytics::SESSION_ID;
  // One failed attempt before the quit, so the events kept are ones that a send has already
  // handled and given back.
  ASSERT_TRUE(RunUntilSends(1));
  EXPECT_EQ(sends[0].first, 0);
  Quit();
  // The collector must be up again before the second Start, or the next send would fail too.
  ASSERT_EQ(collector.Up(), "");
  Start();
  EXPECT_NE(Analytics::SESSION_ID, firstSession);
  EXPECT_EQ(DeltaDNAEndpoint::eventLog.Size(), 5u) << "three kept from the first run, two new";
  // The failed send had widened the first run's interval, but that is not carried over.
  EXPECT_EQ(Endpoint().pushIntervalSeconds(), 3.0f) << "the interval starts afresh";
  std::vector<std::string> sessions;
  for (const auto& text : DeltaDNAEndpoint::eventLog.Events())
    sessions.push_back(Json::parse(text)["sessionID"].get<std::string>());
  // An event keeps the session id it was made with, even when a later session delivers it.
  EXPECT_THAT(sessions, ElementsAre(firstSession, firstSession, firstSession, Analytics::SESSION_ID, Analytics::SESSION_ID));
  // sends still holds the failure of the first run, so this waits for one more.
  ASSERT_TRUE(RunUntilSends(2));
  const auto ledger = collector.Ledger();
  // The attempt made while the collector was down never reached it, so the ledger has the second
  // send alone.
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["n"], 5);
  // newPlayer appears once: the second start finds the data folder in use and logs just its two
  // events.
  EXPECT_THAT(Names(ledger[0]), ElementsAre("newPlayer", "gameStarted", "clientDevice", "gameStarted", "clientDevice"));
  EXPECT_EQ(QueueFile().events.size(), 0u);
}

}  // namespace
}  // namespace Tandem
