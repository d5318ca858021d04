// The development collector keeps answering while it works: a reader that does not read its output
// holds up no request and no stop, and a large body's duplicates are counted right.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <fstream>
#include <streambuf>
#include <thread>

#include "support/ChildProcess.h"
#include "support/ListeningLine.h"
#include "tools/Collector.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

std::string Batch(std::size_t first, std::size_t count, std::size_t repeatEvery = 0) {
  std::string body = "{\"eventList\":[";
  for (std::size_t i = 0; i < count; ++i) {
    // With repeatEvery, every repeatEvery-th event carries the UUID of the one before it.
    const std::size_t id = repeatEvery && i > 0 && i % repeatEvery == 0 ? first + i - 1 : first + i;
    if (i) body += ',';
    body += "{\"eventName\":\"e\",\"eventUUID\":\"u" + std::to_string(id) + "\"}";
  }
  return body + "]}";
}

int Put(int port, const std::string& body) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(30);
  client.set_write_timeout(30);
  auto res = client.Put("/collect", body, "application/json");
  return res ? res->status : -1;
}

// An output that takes nothing until told to: a pipe with no reader.
class BlockedBuffer : public std::streambuf {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 protected:
  int overflow(int c) override {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
    return n;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace

// Before, the first ledger line written to an output that took nothing held the collector's one
// lock, and every later request waited behind it for good.
TEST(CollectorUnderLoadTest, AnOutputThatTakesNothingHoldsUpNoRequest) {
  BlockedBuffer blocked;
  std::ostream out(&blocked);
  tools::Collector collector(std::nullopt, &out);
  const int port = collector.Start(0);
  ASSERT_GT(port, 0);
  for (std::size_t i = 0; i < 5; ++i) {
    auto answer = std::async(std::launch::async, [&] { return Put(port, Batch(i * 10, 10)); });
    ASSERT_EQ(answer.wait_for(20s), std::future_status::ready) << "request " << i << " was not answered";
    EXPECT_EQ(answer.get(), 200);
  }
  EXPECT_EQ(collector.Ledger().size(), 5u);
  collector.Stop();
  EXPECT_TRUE(collector.OutputStuck()) << "the lines the output never took are said to be left behind";
  blocked.Open();  // lets the left-behind writer finish before the buffer goes
  std::this_thread::sleep_for(50ms);
}

// A body of many events, some repeated within it and some sent before: dups counts both, once each.
TEST(CollectorUnderLoadTest, DuplicatesInALargeBodyAreCountedOnceEach) {
  tools::Collector collector;
  const int port = collector.Start(0);
  ASSERT_GT(port, 0);
  ASSERT_EQ(Put(port, Batch(0, 1000)), 200);
  // 200,000 events: the first 1,000 UUIDs were accepted before, and every 10th repeats the one before it.
  constexpr std::size_t kEvents = 200000;
  ASSERT_EQ(Put(port, Batch(0, kEvents, 10)), 200);
  const auto ledger = collector.Ledger();
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[1]["n"], kEvents);
  const std::size_t repeats = (kEvents - 1) / 10;
  // Of the first 1,000 positions, the repeats among them were already counted as repeats.
  const std::size_t acceptedBefore = 1000 - 999 / 10;
  EXPECT_EQ(ledger[1]["dups"], repeats + acceptedBefore);
}

// `tobin collector` with its standard output never read: once the pipe is full, a SIGTERM still
// stops it at once, and the ledger file holds every request.
TEST(CollectorUnderLoadTest, StopSignalIsObeyedWhileStandardOutputIsNotRead) {
  testing_support::TempDir dir;
  const std::string ledger = (dir.path() / "ledger").string();
  testing_support::ChildProcess child({std::string(TOBIN_BINARY_DIR) + "/tobin", "collector", "--ledger", ledger});
  ASSERT_TRUE(child.Started());
  std::optional<std::string> first = child.ReadLine();
  ASSERT_TRUE(first.has_value()) << child.Stderr();
  std::optional<int> port = testing_support::ListeningPort(*first);
  ASSERT_TRUE(port.has_value()) << *first;
  // Each ledger line names 2,000 UUIDs (about 30 KB); 12 of them overfill a 64 KiB pipe.
  for (std::size_t i = 0; i < 12; ++i) {
    auto answer = std::async(std::launch::async, [&] { return Put(*port, Batch(i * 2000, 2000)); });
    ASSERT_EQ(answer.wait_for(20s), std::future_status::ready) << "batch " << i << " was not answered";
    EXPECT_EQ(answer.get(), 200);
  }
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(10s), 0) << "it did not stop: " << child.Stderr();
  std::ifstream in(ledger);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 12u);
}
