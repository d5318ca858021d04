// The collector queue on its own: its file, its faults, its bounds and where a batch goes back.
#include "sdk/queue/EventQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/runtime/Facades.h"
#include "sdk/analytics/Analytics.h"
#include "support/RuntimeFixture.h"

namespace Tandem {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

std::string Event(const std::string& id, std::size_t padding = 0) {
  return R"({"eventName":"e","eventUUID":")" + id + R"(","pad":")" + std::string(padding, 'x') + R"("})";
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Ids(const std::vector<std::string>& events) {
  std::vector<std::string> ids;
  for (const auto& e : events) ids.push_back(nlohmann::json::parse(e)["eventUUID"].get<std::string>());
  return ids;
}

class EventQueueTest : public testing_support::RuntimeFixture {
 protected:
  fs::path file = dataDir.path() / "tn_an_dl";
  engine::LogCapture log{runtime->log};
  EventQueue queue;

  std::vector<std::string> Lines(engine::Severity severity) const {
    std::vector<std::string> out;
    for (const auto& [s, text] : log.Lines())
      if (s == severity) out.push_back(text);
    return out;
  }
};

TEST_F(EventQueueTest, TheFileHoldsTheWaitingEventsThenTheBatchInFlightAndReadsBackWhole) {
  Analytics::settings.LogLevel = LogLevel::DEBUG;  // a missing file is worth a DEBUG line only
  queue.Load(file);
  EXPECT_THAT(Lines(engine::Severity::Debug), ElementsAre(testing::StartsWith("LoadEventLog: " + file.string())));
  for (const char* id : {"a", "b", "c"}) queue.Enqueue(Event(id));
  EXPECT_THAT(Ids(queue.TakeBatch(2)), ElementsAre("a", "b"));
  queue.Enqueue(Event("d"));
  queue.Save();
  EXPECT_EQ(ReadFile(file), EventQueue::Serialize({Event("c"), Event("d"), Event("a"), Event("b")}, 2));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["sending"], 2);

  EventQueue next;
  next.Load(file);
  EXPECT_THAT(Ids(next.Events()), ElementsAre("c", "d", "a", "b")) << "a batch in flight comes back behind";
  EXPECT_TRUE(next.InFlight().empty());
}

TEST_F(EventQueueTest, SaveWritesOnlyAfterAChangeAndSweepsLeftoversOfKilledWrites) {
  std::ofstream(dataDir.path() / "tn_an_dl.tmp-Ab12Cd") << "half";
  queue.Load(file);
  EXPECT_FALSE(fs::exists(dataDir.path() / "tn_an_dl.tmp-Ab12Cd"));
  queue.Save();
  EXPECT_FALSE(fs::exists(file)) << "nothing changed, nothing written";
  queue.Enqueue(Event("a"));
  queue.Save();
  ASSERT_TRUE(fs::exists(file));
  fs::remove(file);
  queue.Save();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(EventQueueTest, ABatchReturnsBehindNewerEventsAfterAFailureAndInFrontAfterARefusal) {
  queue.Load(file);
  for (const char* id : {"a", "b", "c"}) queue.Enqueue(Event(id));
  queue.TakeBatch(2);
  EXPECT_THAT(Ids(queue.TakeBatch(5)), ElementsAre("a", "b")) << "one batch at a time";
  queue.Enqueue(Event("d"));
  queue.ReturnToBack();
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("c", "d", "a", "b"));
  queue.TakeBatch(2);
  queue.ReturnToFront();
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("c", "d", "a", "b"));
  queue.TakeBatch(1);
  queue.DiscardBatch();
  queue.TakeBatch(2);
  queue.Delivered();
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("b"));
  EXPECT_EQ(queue.BatchBody(), R"({"eventList":[]})");
  queue.TakeBatch(5);
  EXPECT_EQ(queue.BatchBody(), R"({"eventList":[)" + Event("b") + "]}") << "texts inserted unchanged";
}

TEST_F(EventQueueTest, ABatchHoldsAtMostFiveHundredEventsOrOneMebibyteButAlwaysOneEvent) {
  queue.Load(file);
  for (int i = 0; i < 600; ++i) queue.Enqueue(Event(std::to_string(i)));
  EXPECT_EQ(queue.TakeBatch(10000).size(), 500u);
  queue.Delivered();
  EXPECT_EQ(queue.TakeBatch(7).size(), 7u);
  queue.Delivered();
  EXPECT_EQ(queue.TakeBatch(10000).size(), 93u);
  queue.Delivered();

  for (int i = 0; i < 5; ++i) queue.Enqueue(Event(std::to_string(i), 300 * 1024));
  EXPECT_EQ(queue.TakeBatch(500).size(), 3u);
  EXPECT_LE(queue.BatchBody().size(), EventQueue::kMaxBatchBytes);
  queue.Delivered();
  queue.Enqueue(Event("huge", EventQueue::kMaxBatchBytes + 10));
  queue.TakeBatch(500);
  queue.Delivered();
  EXPECT_EQ(queue.TakeBatch(500).size(), 1u) << "an event larger than the bound goes alone";
}

TEST_F(EventQueueTest, AFullQueueDropsItsOldestWaitingEventsWithOneErrorLinePerOverflow) {
  queue.Load(file);
  for (std::size_t i = 0; i < EventQueue::kMaxEvents + 5; ++i) queue.Enqueue(Event(std::to_string(i)));
  EXPECT_EQ(queue.Size(), EventQueue::kMaxEvents);
  EXPECT_EQ(Ids(queue.Events()).front(), "5");
  EXPECT_EQ(Lines(engine::Severity::Error).size(), 1u);
  EXPECT_THAT(Lines(engine::Severity::Error)[0], testing::HasSubstr("the oldest waiting ones are dropped"));
  queue.TakeBatch(500);
  queue.Enqueue(Event("new"));
  EXPECT_EQ(queue.Size(), EventQueue::kMaxEvents) << "the batch in flight is never what is dropped";
  queue.Delivered();
  queue.Enqueue(Event("fits"));
  EXPECT_EQ(Lines(engine::Severity::Error).size(), 1u);
  for (int i = 0; i < 600; ++i) queue.Enqueue(Event("more" + std::to_string(i)));
  EXPECT_EQ(Lines(engine::Severity::Error).size(), 2u) << "a new overflow is said again";
}

TEST_F(EventQueueTest, AFileThatHoldsNoQueueIsKeptAsideAndTheQueueStartsEmpty) {
  const std::string good = EventQueue::Serialize({Event("a")}, 0);
  struct Case {
    std::string bytes;
    std::string why;
  } cases[] = {
      {"\x01\x02garbage", ""},
      {good.substr(0, good.size() / 2), ""},
      {R"({"version":2,"sending":0,"events":[]})", "field 'version': is 2; this build reads version 1"},
      {R"({"version":1,"sending":0,"events":[7]})", "field 'events[0]': must be the text of an event"},
      {R"({"version":1,"sending":0,"events":["[1,2]"]})", "is not the JSON text of an event object"},
      {R"({"version":1,"sending":2,"events":[]})", "field 'sending'"},
      {R"(["{\"eventName\":\"e\"}"])", ""},
      {R"({"version":1,"sending":0,"events":[],"extra":1})", "unknown field 'extra'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 40));
    realClock->Advance(std::chrono::seconds(1));  // a new name for each file put aside
    std::ofstream(file, std::ios::binary) << c.bytes;
    EventQueue q;
    const std::size_t errorsBefore = Lines(engine::Severity::Error).size();
    q.Load(file);
    EXPECT_EQ(q.Size(), 0u);
    EXPECT_FALSE(fs::exists(file));
    const fs::path aside = file.string() + ".unreadable-" + std::to_string(engine::DateTime::UnixSeconds());
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadFile(aside), c.bytes) << "kept as it was";
    const auto errors = Lines(engine::Severity::Error);
    ASSERT_EQ(errors.size(), errorsBefore + 2);
    if (!c.why.empty()) {
      EXPECT_THAT(errors[errorsBefore], testing::HasSubstr(c.why));
    }
    EXPECT_THAT(errors.back(), testing::HasSubstr("is kept as " + aside.string() + " and the queue starts empty"));
    q.Enqueue(Event("new"));
    q.Save();
    EXPECT_EQ(ReadFile(aside), c.bytes) << "the next save leaves it be";
  }
}

}  // namespace
}  // namespace Tandem
