// The development collector (tools::Collector, `tobin collector`) over real loopback HTTP.
#include "tools/Collector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <future>

#include "support/ChildProcess.h"
#include "support/ListeningLine.h"
#include "support/TempDir.h"

namespace tools {
namespace {

using Json = nlohmann::ordered_json;
using testing::ElementsAre;
using namespace std::chrono_literals;

// Runs a Collector on a loopback port, sends it batches of events and checks the HTTP answer
// together with the ledger line each request leaves. Batch() builds the body and names each event
// "e-" plus its UUID, so the expected ledger text follows from the ids. Control() takes the same
// kind of text lines the command reads from standard input, and changes how later requests are
// met: another status, a hold, or a closed port. The CollectorCommand tests run the tobin binary
// as a child process and drive it by its streams, signals and exit code.
std::string Batch(const std::vector<std::string>& uuids) {
  Json list = Json::array();
  for (const auto& id : uuids) list.push_back(Json{{"eventName", "e-" + id}, {"eventUUID", id}, {"eventParams", Json::object()}});
  return Json{{"eventList", list}}.dump();
}

class CollectorTest : public ::testing::Test {
 protected:
  // The order of these three members matters: the collector needs the folder's path and port needs
  // the collector. Destruction runs backwards, so the collector is gone before its folder.
  testing_support::TempDir dir;
  Collector collector{dir.path() / "ledger"};
  // Port 0 lets the system pick a free port, so parallel runs do not collide.
  int port = collector.Start(0);

  // A fatal failure here keeps the test body from running against a collector that did not start.
  void SetUp() override { ASSERT_GT(port, 0); }

  // The status of a PUT, or -1 when no answer came.
  int Put(const std::string& body, const std::string& path = "/collect/key") {
    // A new client for each call, so no connection outlives it and calls may come from several
    // threads.
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(60);  // a held request waits as long as the test holds it
    auto res = client.Put(path, body, "application/json");
    return res ? res->status : -1;
  }
  // The file's lines once it holds `expected` of them (its own thread writes them after the
  // answer), or what it holds after 10 s.
  std::vector<std::string> LedgerFile(std::size_t expected) const {
    std::vector<std::string> lines;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      // The file is read from its start in each round, so the lines of the round before must go.
      lines.clear();
      std::ifstream in(dir.path() / "ledger");
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return lines;
  }
};

TEST_F(CollectorTest, EachRequestIsALedgerLineWithItsEventsAndTheOnesAcceptedBefore) {
  EXPECT_EQ(Put(Batch({"a", "b"})), 200);
  EXPECT_EQ(Put(Batch({"b", "c"}), "/"), 200);
  httplib::Client client("127.0.0.1", port);
  auto post = client.Post("/any/path/at/all", Batch({"c", "d", "d"}), "application/json");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 200);
  // In the second request b was accepted before, giving 1. In the third, c was accepted before and
  // the second d repeats one in the same body, giving 2, while n still counts all three events.
  EXPECT_THAT(LedgerFile(3), ElementsAre(R"({"status":200,"n":2,"uuids":["a","b"],"names":["e-a","e-b"],"dups":0})",
                                        R"({"status":200,"n":2,"uuids":["b","c"],"names":["e-b","e-c"],"dups":1})",
                                        R"({"status":200,"n":3,"uuids":["c","d","d"],"names":["e-c","e-d","e-d"],"dups":2})"));
  EXPECT_EQ(collector.Ledger().size(), 3u);
  EXPECT_EQ(collector.Url(), "http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_EQ(client.Get("/")->status, 405) << "only PUT and POST carry batches";
  EXPECT_EQ(collector.Ledger().size(), 3u);
}

TEST_F(CollectorTest, ABodyThatIsNoBatchOfEventsGets400AndAcceptsNothing) {
  // The last body holds a complete event z followed by one without a UUID: a single bad event
  // refuses the whole batch.
  const std::string bodies[] = {"not json", "{}", R"({"eventList":{}})", R"({"eventList":[1]})",
                                R"({"eventList":[{"eventUUID":"a"}]})", R"({"eventList":[{"eventUUID":7,"eventName":"e"}]})",
                                R"({"eventList":[{"eventUUID":"z","eventName":"e"},{"eventName":"e"}]})"};
  for (const auto& body : bodies) EXPECT_EQ(Put(body), 400) << body;
  const auto ledger = collector.Ledger();
  ASSERT_EQ(ledger.size(), 7u);
  for (const auto& line : ledger) EXPECT_EQ(line["status"], 400);
  // The list element 1 is no event object, but it is still counted.
  EXPECT_EQ(ledger[3]["n"], 1);
  EXPECT_EQ(ledger[6]["uuids"], Json::array({"z"})) << "what could be read is written";
  EXPECT_EQ(Put(Batch({"z"})), 200);
  EXPECT_EQ(collector.Ledger().back()["dups"], 0) << "a refused body accepted nothing";
}

TEST_F(CollectorTest, StatusAnswersTheNextRequestsThenTheStandingOneAndRepeatsAreHarmless) {
  EXPECT_EQ(collector.Control("status 500 2"), "");
  EXPECT_EQ(collector.Control("status 500 2"), "") << "a repeat sets the count again, it does not add";
  EXPECT_EQ(Put(Batch({"a"})), 500);
  EXPECT_EQ(Put(Batch({"a"})), 500);
  EXPECT_EQ(Put(Batch({"a"})), 200);
  EXPECT_EQ(collector.Ledger().back()["dups"], 0) << "a refused batch accepted nothing";
  // Without a count the status stands until it is changed. The counted 429 set next is laid over
  // it for one request, after which 503 shows again.
  EXPECT_EQ(collector.Control("status 503"), "");
  EXPECT_EQ(collector.Control("status 429 1"), "");
  EXPECT_EQ(Put(Batch({"b"})), 429);
  EXPECT_EQ(Put(Batch({"b"})), 503);
  EXPECT_EQ(Put(Batch({"b"})), 503);
  EXPECT_EQ(collector.Control("status 302 1"), "");
  // Put() returns just the status, and the Location header is needed here as well.
  httplib::Client client("127.0.0.1", port);
  auto redirect = client.Put("/", Batch({"b"}), "application/json");
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->status, 302);
  EXPECT_EQ(redirect->get_header_value("Location"), "/");
  // Ends the standing 503, which would otherwise come back once the single 302 was spent.
  EXPECT_EQ(collector.Control("ok"), "");
  EXPECT_EQ(collector.Control("ok"), "");
  EXPECT_EQ(Put(Batch({"b"})), 200);
  std::vector<Json> statuses;
  for (const auto& line : collector.Ledger()) statuses.push_back(line["status"]);
  EXPECT_EQ(Json(statuses).dump(), "[500,500,200,429,503,503,302,200]");
}

TEST_F(CollectorTest, AStallHoldsRequestsUntilReleaseAndASenderThatLeftIsWrittenGone) {
  collector.Control("stall");
  collector.Control("stall");
  // Put() blocks until it is answered, so the held request needs a thread of its own.
  auto held = std::async(std::launch::async, [&] { return Put(Batch({"a"})); });
  // Without this wait the ledger could be empty merely because the request had not arrived yet.
  ASSERT_TRUE(collector.WaitForHeld(1, 20s));
  EXPECT_TRUE(collector.Ledger().empty());
  // A second sender gives up while held: it closes its connection.
  std::thread leaving([&] {
    httplib::Client client("127.0.0.1", port);
    // 0 seconds and 200,000 microseconds: the client gives up after 0.2 s, and its connection
    // closes with it.
    client.set_read_timeout(0, 200000);
    client.Put("/", Batch({"g"}), "application/json");
  });
  leaving.join();
  // The collector notices the closed connection in its own time, so the line is waited for.
  ASSERT_TRUE(collector.WaitForLedger(1, 20s));
  EXPECT_EQ(collector.Ledger()[0]["status"], "gone");
  EXPECT_EQ(collector.Ledger()[0]["uuids"], Json::array({"g"}));
  EXPECT_EQ(collector.Held(), 1u);
  collector.Control("release");
  collector.Control("release");
  EXPECT_EQ(held.get(), 200);
  // Release answered a with 200, so it counts as accepted. The sender of g had left, so of the two
  // only a is a duplicate.
  EXPECT_EQ(Put(Batch({"g", "a"})), 200);
  EXPECT_EQ(collector.Ledger().back()["dups"], 1) << "a gone request's events were not accepted";
}

TEST_F(CollectorTest, DownRefusesConnectionsAndDropsHeldRequestsAndUpListensOnTheSamePort) {
  collector.Control("stall");
  auto held = std::async(std::launch::async, [&] { return Put(Batch({"h"})); });
  // The request must be held before the port closes. If it came later it would be refused, which
  // also gives -1 but would not test the drop.
  ASSERT_TRUE(collector.WaitForHeld(1, 20s));
  EXPECT_EQ(collector.Control("down"), "");
  EXPECT_EQ(collector.Control("down"), "");
  EXPECT_EQ(held.get(), -1) << "the held request ends without an answer";
  EXPECT_EQ(collector.Ledger().back()["status"], "dropped");
  EXPECT_EQ(Put(Batch({"x"})), -1) << "refused";
  EXPECT_FALSE(collector.IsUp());
  // Lifts the stall while the port is down, so the Put() after "up" is answered at once.
  collector.Control("release");
  EXPECT_EQ(collector.Control("up"), "");
  EXPECT_EQ(collector.Control("up"), "");
  EXPECT_EQ(collector.port(), port);
  EXPECT_EQ(Put(Batch({"h"})), 200);
  EXPECT_EQ(collector.Ledger().back()["dups"], 0);
}

TEST_F(CollectorTest, ControlLinesAreReadWholeAndStrictly) {
  // An empty error means the line is accepted; otherwise it is a part of the message to expect.
  struct Case {
    std::string line, error;
  } cases[] = {
      {"", ""},
      {"status 204", ""},
      {"  status   500   3  ", ""},
      {"status", "status: expected 'status CODE [N]'"},
      {"status 99", "status: CODE must be an HTTP status from 200 to 599, got '99'"},
      {"status 600", "CODE must be an HTTP status from 200 to 599"},
      {"status 5oo", "got '5oo'"},
      {"status 500 0", "status: N must be a whole number from 1 to 1000000000, got '0'"},
      {"status 500 -1", "got '-1'"},
      {"status 500 2 3", "status: expected 'status CODE [N]'"},
      {"ok now", "ok: takes no argument"},
      {"pause", "unknown control line 'pause' (accepted: status CODE [N], ok, stall, release, down, up)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string error = collector.Control(c.line);
    // Needs its own branch, since HasSubstr("") matches any message and would let an unexpected
    // error pass.
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_THAT(error, testing::HasSubstr(c.error));
    }
  }
}

TEST(CollectorCommand, ListensOnLoopbackWritesItsLedgerAndObeysStandardInputUntilTerminated) {
  testing_support::TempDir dir;
  const std::string ledger = (dir.path() / "ledger").string();
  testing_support::ChildProcess child({TOBIN_BINARY_DIR "/tobin", "collector", "--port", "0", "--ledger", ledger});
  ASSERT_TRUE(child.Started());
  // With --port 0 the port is known just from this first line of output, so it is read before any
  // request is sent.
  auto first = child.ReadLine();
  ASSERT_TRUE(first);
  const std::optional<int> listening = testing_support::ListeningPort(*first);
  ASSERT_TRUE(listening) << *first;
  const int port = *listening;
  httplib::Client client("127.0.0.1", port);
  ASSERT_EQ(client.Put("/c/k", Batch({"a"}), "application/json")->status, 200);
  // The next line of standard output is the ledger line, the same text the file is checked for at
  // the end.
  EXPECT_EQ(child.ReadLine(), R"({"status":200,"n":1,"uuids":["a"],"names":["e-a"],"dups":0})");
  ASSERT_TRUE(child.Write("status 503 1\nfrobnicate\n"));
  // The control line is read by the time a later one is answered; poll until the 503 arrives.
  int status = 0;
  // At least 5 ms pass between tries, so this allows about 10 s. The count of 1 is spent on the
  // answer that ends the loop.
  for (int i = 0; i < 2000 && status != 503; ++i) {
    status = client.Put("/", Batch({"b"}), "application/json")->status;
    if (status != 503) std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(status, 503);
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_THAT(child.Stderr(), testing::HasSubstr("tobin collector: unknown control line 'frobnicate'"));
  std::ifstream in(ledger);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, R"({"status":200,"n":1,"uuids":["a"],"names":["e-a"],"dups":0})");
}

TEST(CollectorCommand, APortInUseFailsWithOneLine) {
  // Lives in the test's own process and holds the port until the test ends, so the child cannot
  // get it.
  Collector first;
  const int port = first.Start(0);
  ASSERT_GT(port, 0);
  testing_support::ChildProcess child({TOBIN_BINARY_DIR "/tobin", "collector", "--port", std::to_string(port)});
  EXPECT_EQ(child.Wait(), 1);
  // The whole of standard error is compared, so any extra output fails the test too.
  EXPECT_EQ(child.Stderr(), "tobin collector: cannot listen on 127.0.0.1:" + std::to_string(port) +
                                " (is another server using the port?)\n");
}

}  // namespace
}  // namespace tools
