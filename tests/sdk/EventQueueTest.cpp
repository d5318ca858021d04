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

// The text is pasted together without escaping, so an id must hold no quote or backslash. Each
// unit of padding adds exactly one byte, which lets the tests below reckon sizes in bytes.
std::string Event(const std::string& id, std::size_t padding = 0) {
  return R"({"eventName":"e","eventUUID":")" + id + R"(","pad":")" + std::string(padding, 'x') + R"("})";
}

// Binary mode keeps the bytes as they lie on disk, since tests compare them exactly. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file a previous version of the app left: the whole queue as one JSON object.
std::string Version1File(const std::vector<std::string>& events, std::size_t sending) {
  // Each event goes in as a JSON string holding the event's own text, not as a nested object. The
  // last elements, as many as sending says, are the batch in flight.
  nlohmann::ordered_json file{{"version", 1}, {"sending", sending}, {"events", events}};
  return file.dump() + "\n";
}

// The stream is a temporary, so it is flushed and closed by the end of the statement, and a Load
// that follows sees all the bytes.
void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::vector<std::string> Ids(const std::vector<std::string>& events) {
  std::vector<std::string> ids;
  for (const auto& e : events) ids.push_back(nlohmann::json::parse(e)["eventUUID"].get<std::string>());
  return ids;
}

// The queue member has no file until a test calls Load on it, so a test can prepare the bytes
// first. The log capture attaches to the runtime that the base fixture has already built.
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
  // Every change is in the file already, with no save: the journal of the four calls above.
  EXPECT_EQ(ReadFile(file), std::string(EventQueue::kHeader) + "\n+" + Event("a") + "\n+" + Event("b") + "\n+" +
                                Event("c") + "\n>2\n+" + Event("d") + "\n");
  // Parse replays the journal: three adds give a, b, c, then ">2" puts a and b in flight, and the
  // last add leaves c, d waiting. The result lists the waiting events first and the batch last,
  // with sending counting that tail.
  const auto contents = EventQueue::Parse(ReadFile(file), file.string());
  ASSERT_TRUE(contents);
  EXPECT_THAT(Ids(contents->events), ElementsAre("c", "d", "a", "b"));
  EXPECT_EQ(contents->sending, 2u);

  // A second queue on the same path stands for the next start of the app. Loading turns the tail
  // of two into ordinary waiting events and updates the file to match, so a third load finds the
  // same order.
  EventQueue next;
  next.Load(file);
  EXPECT_THAT(Ids(next.Events()), ElementsAre("c", "d", "a", "b")) << "a batch in flight comes back behind";
  EXPECT_TRUE(next.InFlight().empty());
  EXPECT_EQ(EventQueue::Parse(ReadFile(file), file.string())->sending, 0u) << "and the file says so";
  EventQueue third;
  third.Load(file);
  EXPECT_EQ(third.Events(), next.Events());
}

TEST_F(EventQueueTest, EachChangeIsOneAppendedLineWhateverTheQueuesLength) {
  queue.Load(file);
  for (std::size_t i = 0; i < 3000; ++i) queue.Enqueue(Event(std::to_string(i), 200));
  EXPECT_EQ(queue.Size(), 3000u);
  // A level's worth of changes with a long queue: each costs its own line, not the queue's bytes.
  const std::uintmax_t before = queue.bytesWritten();
  const std::uintmax_t fileBefore = fs::file_size(file);
  queue.Enqueue(Event("x", 200));
  // The two extra bytes are the leading plus sign and the line feed.
  EXPECT_EQ(queue.bytesWritten() - before, Event("x", 200).size() + 2);
  queue.TakeBatch(500);
  queue.ReturnToBack();
  queue.TakeBatch(500);
  queue.ReturnToFront();
  queue.TakeBatch(500);
  queue.Delivered();
  // Each take writes ">500" and a line feed, 5 bytes, and each way of ending a batch writes one
  // sign and a line feed, 2 bytes. The three rounds cost 21 bytes although each moves 500 events.
  EXPECT_EQ(queue.bytesWritten() - before, Event("x", 200).size() + 2 + 3 * 5 + 3 * 2);
  EXPECT_EQ(fs::file_size(file) - fileBefore, queue.bytesWritten() - before);

  EventQueue next;
  next.Load(file);
  EXPECT_EQ(next.Events(), queue.Events());
  // Of 3001 queued events only the delivered batch of 500 is gone; the two returned batches lost
  // nothing.
  EXPECT_EQ(next.Size(), 2501u);
}

TEST_F(EventQueueTest, TheJournalIsRewrittenWholeOnceItOutgrowsTwiceTheQueue) {
  queue.Load(file);
  // Events come and go for a long time while only a few wait: the file stays near their size.
  for (int round = 0; round < 400; ++round) {
    // Each round delivers all it adds. Without rewriting, the file would collect 2000 dead events
    // of over 500 bytes, about a megabyte, with nothing waiting.
    for (int i = 0; i < 5; ++i) queue.Enqueue(Event(std::to_string(round) + "-" + std::to_string(i), 500));
    queue.TakeBatch(500);
    queue.Delivered();
  }
  queue.Enqueue(Event("last"));
  EXPECT_LE(fs::file_size(file), 2 * (Event("last").size() + 2) + EventQueue::kCompactSlackBytes + 1000);
  // Keeping the file small must not cost much writing either: the total stays under three times
  // the size of the 2000 add lines.
  EXPECT_LT(queue.bytesWritten(), 3u * 400 * 5 * (Event("0-0", 500).size() + 2)) << "bounded per event";
  for (const auto& entry : fs::directory_iterator(dataDir.path()))
    EXPECT_EQ(entry.path().filename().string().find("tn_an_dl.tmp-"), std::string::npos) << entry.path();
  EventQueue next;
  next.Load(file);
  EXPECT_THAT(Ids(next.Events()), ElementsAre("last"));
}

TEST_F(EventQueueTest, AFailedWriteKeepsTheQueueSaysSoOnceAndTheNextSaveRewritesTheFile) {
  std::ofstream(dataDir.path() / "tn_an_dl.tmp-Ab12Cd") << "half";
  queue.Load(file);
  EXPECT_FALSE(fs::exists(dataDir.path() / "tn_an_dl.tmp-Ab12Cd")) << "a killed rewrite's leftover is swept";
  queue.Save();
  queue.Sync();
  EXPECT_FALSE(fs::exists(file)) << "nothing queued, nothing written";
  queue.Enqueue(Event("a"));
  ASSERT_TRUE(fs::exists(file));
  // The byte counter shows that Save does nothing while the file already matches the queue.
  const std::uintmax_t written = queue.bytesWritten();
  queue.Save();
  queue.Sync();
  EXPECT_EQ(queue.bytesWritten(), written) << "nothing failed: nothing to rewrite";

  // Something that is no file takes the file's place: no write can reach it.
  fs::remove(file);
  // The child makes the directory non-empty, so clearing it later takes remove_all; a plain remove
  // would refuse.
  fs::create_directories(file / "in-the-way");
  // Three attempts fail in a row, the add, the take and the save, yet they share one Fatal line.
  queue.Enqueue(Event("b"));
  queue.TakeBatch(1);
  queue.Save();
  EXPECT_EQ(Lines(engine::Severity::Fatal).size(), 1u) << "said once";
  EXPECT_THAT(Lines(engine::Severity::Fatal)[0], testing::StartsWith("SaveEventLog: "));
  // Size counts both parts: b waits and a is in flight.
  EXPECT_EQ(queue.Size(), 2u);
  fs::remove_all(file);
  // The journal on disk is gone, so appending could not restore it. Save writes the whole state
  // instead: b waiting, then a as a batch of one.
  queue.Save();
  EXPECT_EQ(Lines(engine::Severity::Fatal).size(), 1u);
  const auto contents = EventQueue::Parse(ReadFile(file), file.string());
  ASSERT_TRUE(contents);
  EXPECT_THAT(Ids(contents->events), ElementsAre("b", "a"));
  EXPECT_EQ(contents->sending, 1u);
  queue.Delivered();
  EXPECT_THAT(Ids(EventQueue::Parse(ReadFile(file), file.string())->events), ElementsAre("b")) << "appending again";
}

TEST_F(EventQueueTest, ABatchReturnsBehindNewerEventsAfterAFailureAndInFrontAfterARefusal) {
  queue.Load(file);
  for (const char* id : {"a", "b", "c"}) queue.Enqueue(Event(id));
  queue.TakeBatch(2);
  // While a batch is in flight TakeBatch returns that same batch and ignores the new limit, so c
  // stays waiting.
  EXPECT_THAT(Ids(queue.TakeBatch(5)), ElementsAre("a", "b")) << "one batch at a time";
  queue.Enqueue(Event("d"));
  queue.ReturnToBack();
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("c", "d", "a", "b"));
  // This takes c and d and puts them back at the head, so the order does not change. Returned to
  // the back, they would have followed b.
  queue.TakeBatch(2);
  queue.ReturnToFront();
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("c", "d", "a", "b"));
  // From c, d, a, b this discards c, then delivers d and a, which leaves b. A discarded batch is
  // gone just as a delivered one is.
  queue.TakeBatch(1);
  queue.DiscardBatch();
  queue.TakeBatch(2);
  queue.Delivered();
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("b"));
  // With no batch in flight the body is still valid JSON with an empty list; b, which only waits,
  // is not in it.
  EXPECT_EQ(queue.BatchBody(), R"({"eventList":[]})");
  queue.TakeBatch(5);
  EXPECT_EQ(queue.BatchBody(), R"({"eventList":[)" + Event("b") + "]}") << "texts inserted unchanged";
}

TEST_F(EventQueueTest, ABatchHoldsAtMostFiveHundredEventsOrOneMebibyteButAlwaysOneEvent) {
  queue.Load(file);
  for (int i = 0; i < 600; ++i) queue.Enqueue(Event(std::to_string(i)));
  // The cap of 500 holds whatever the caller asks for, so the 600 events leave as 500, 7 and 93.
  EXPECT_EQ(queue.TakeBatch(10000).size(), 500u);
  queue.Delivered();
  EXPECT_EQ(queue.TakeBatch(7).size(), 7u);
  queue.Delivered();
  EXPECT_EQ(queue.TakeBatch(10000).size(), 93u);
  queue.Delivered();

  // Three events of 300 KiB come to about 900 KiB. A fourth would make 1200 KiB, over the bound of
  // 1024 KiB, so two stay waiting.
  for (int i = 0; i < 5; ++i) queue.Enqueue(Event(std::to_string(i), 300 * 1024));
  EXPECT_EQ(queue.TakeBatch(500).size(), 3u);
  EXPECT_LE(queue.BatchBody().size(), EventQueue::kMaxBatchBytes);
  queue.Delivered();
  // Two events of 300 KiB still stand before the huge one. The first take gets those two and
  // stops; the next finds the huge one at the head and must let it through, or it would block the
  // queue for ever.
  queue.Enqueue(Event("huge", EventQueue::kMaxBatchBytes + 10));
  queue.TakeBatch(500);
  queue.Delivered();
  EXPECT_EQ(queue.TakeBatch(500).size(), 1u) << "an event larger than the bound goes alone";
}

TEST_F(EventQueueTest, AFullQueueDropsItsOldestWaitingEventsWithOneErrorLinePerOverflow) {
  queue.Load(file);
  // The five adds beyond the bound push out ids 0 to 4, which leaves 5 at the front, and the five
  // drops share one Error line.
  for (std::size_t i = 0; i < EventQueue::kMaxEvents + 5; ++i) queue.Enqueue(Event(std::to_string(i)));
  EXPECT_EQ(queue.Size(), EventQueue::kMaxEvents);
  EXPECT_EQ(Ids(queue.Events()).front(), "5");
  EXPECT_EQ(Lines(engine::Severity::Error).size(), 1u);
  EXPECT_THAT(Lines(engine::Severity::Error)[0], testing::HasSubstr("the oldest waiting ones are dropped"));
  queue.TakeBatch(500);
  queue.Enqueue(Event("new"));
  EXPECT_EQ(queue.Size(), EventQueue::kMaxEvents) << "the batch in flight is never what is dropped";
  queue.Delivered();
  // Delivery made room for 500 events and this one uses a place. Of the 600 that follow, 499 fit
  // and 101 push out older ones, all under a single second line.
  queue.Enqueue(Event("fits"));
  EXPECT_EQ(Lines(engine::Severity::Error).size(), 1u);
  for (int i = 0; i < 600; ++i) queue.Enqueue(Event("more" + std::to_string(i)));
  EXPECT_EQ(Lines(engine::Severity::Error).size(), 2u) << "a new overflow is said again";
}

TEST_F(EventQueueTest, ALineThatCannotBeReadCostsOnlyItselfAndTheBatchesAfterItKeepTheirEvents) {
  // The four skipped lines are the broken event, "?what" with its unknown sign, ">9x" with a count
  // that is no number, and the last add, which is sound JSON but lacks its line feed and so counts
  // as cut short.
  const std::string header = std::string(EventQueue::kHeader) + "\n";
  // "a" and an unreadable event went out as one batch and were delivered; "b" still waits. Were
  // the unreadable line simply left out, the batch of two would take "b" with it.
  WriteFile(file, header + "+" + Event("a") + "\n+{\"eventName\":\n+" + Event("b") + "\n>2\n=\n+" + Event("c") +
                      "\n?what\n+" + Event("d") + "\n>9x\n+" + Event("cut"));
  queue.Load(file);
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("b", "c", "d"));
  ASSERT_EQ(Lines(engine::Severity::Error).size(), 1u);
  EXPECT_THAT(Lines(engine::Severity::Error)[0], testing::HasSubstr("4 lines could not be read and were skipped"));
  const auto rewritten = EventQueue::Parse(ReadFile(file), file.string());
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->skipped, 0u) << "the file is whole again";
  EXPECT_EQ(rewritten->events, queue.Events());
  // The add must begin on a line of its own. Joined to the cut tail of the old file, it would be
  // unreadable too.
  queue.Enqueue(Event("e"));
  EXPECT_THAT(Ids(EventQueue::Parse(ReadFile(file), file.string())->events), ElementsAre("b", "c", "d", "e"));
}

TEST_F(EventQueueTest, APreviousVersionsFileIsCarriedOverOnceWithoutItsUnreadableElements) {
  WriteFile(file, Version1File({Event("a"), "7", "[1,2]", Event("b"), Event("c")}, 1));
  // Two unreadable elements: the number 7 (no text) and the text "[1,2]" (JSON, but no event object).
  std::string bytes = ReadFile(file);
  // The search can only hit the array element, because quotes inside the event texts are escaped
  // with backslashes.
  bytes.replace(bytes.find("\"7\""), 3, "7");
  WriteFile(file, bytes);
  queue.Load(file);
  EXPECT_THAT(Ids(queue.Events()), ElementsAre("a", "b", "c")) << "the batch in flight, c, behind the waiting ones";
  ASSERT_EQ(Lines(engine::Severity::Error).size(), 1u);
  EXPECT_THAT(Lines(engine::Severity::Error)[0], testing::HasSubstr("2 elements could not be read"));
  EXPECT_TRUE(ReadFile(file).starts_with(std::string(EventQueue::kHeader) + "\n")) << "rewritten in the journal's layout";
  EventQueue next;
  next.Load(file);
  EXPECT_EQ(next.Events(), queue.Events());
  EXPECT_EQ(Lines(engine::Severity::Error).size(), 1u) << "read once: the second start finds the journal";
}

TEST_F(EventQueueTest, TheBoundHoldsOnLoadKeepingTheNewestEvents) {
  std::vector<std::string> many;
  for (std::size_t i = 0; i < EventQueue::kMaxEvents + 50; ++i) many.push_back(Event(std::to_string(i)));
  std::string journal = std::string(EventQueue::kHeader) + "\n";
  for (const auto& e : many) journal += "+" + e + "\n";
  for (const std::string& bytes : {Version1File(many, 0), journal}) {
    SCOPED_TRACE(bytes.substr(0, 20));
    WriteFile(file, bytes);
    // Both rounds write to the same log, so errors are counted from this point.
    const std::size_t errorsBefore = Lines(engine::Severity::Error).size();
    EventQueue q;
    q.Load(file);
    EXPECT_EQ(q.Size(), EventQueue::kMaxEvents);
    EXPECT_EQ(Ids(q.Events()).front(), "50");
    EXPECT_EQ(Ids(q.Events()).back(), std::to_string(EventQueue::kMaxEvents + 49));
    ASSERT_EQ(Lines(engine::Severity::Error).size(), errorsBefore + 1);
    EXPECT_THAT(Lines(engine::Severity::Error).back(), testing::HasSubstr("the oldest 50 were dropped"));
  }
}

TEST_F(EventQueueTest, AFileThatHoldsNoQueueIsKeptAsideAndTheQueueStartsEmpty) {
  const std::string good = Version1File({Event("a")}, 0);
  // An empty why checks only that the file is refused, not the wording. The sending case fails
  // because it claims two events in flight from an empty list.
  struct Case {
    std::string bytes;
    std::string why;
  } cases[] = {
      {"\x01\x02garbage", "the first line is not 'tandem-event-queue 2'"},
      {"tandem-event-queue 3\n+" + Event("a") + "\n", "the first line is not"},
      {good.substr(0, good.size() / 2), ""},
      {R"({"version":2,"sending":0,"events":[]})", "field 'version': is 2; this build reads version 1"},
      {R"({"version":1,"sending":2,"events":[]})", "field 'sending'"},
      {R"(["{\"eventName\":\"e\"}"])", ""},
      {R"({"version":1,"sending":0,"events":[],"extra":1})", "unknown field 'extra'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 40));
    realClock->Advance(std::chrono::seconds(1));  // a new name for each file put aside
    WriteFile(file, c.bytes);
    EventQueue q;
    const std::size_t errorsBefore = Lines(engine::Severity::Error).size();
    q.Load(file);
    EXPECT_EQ(q.Size(), 0u);
    EXPECT_FALSE(fs::exists(file));
    // The name carries the time in seconds. The test does not advance the clock between the load
    // and this line, so the name can be worked out again here.
    const fs::path aside = file.string() + ".unreadable-" + std::to_string(engine::DateTime::UnixSeconds());
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadFile(aside), c.bytes) << "kept as it was";
    const auto errors = Lines(engine::Severity::Error);
    // The first line gives the reason, the second tells where the file went.
    ASSERT_EQ(errors.size(), errorsBefore + 2);
    if (!c.why.empty()) {
      EXPECT_THAT(errors[errorsBefore], testing::HasSubstr(c.why));
    }
    EXPECT_THAT(errors.back(), testing::HasSubstr("is kept as " + aside.string() + " and the queue starts empty"));
    q.Enqueue(Event("new"));
    q.Save();
    EXPECT_EQ(ReadFile(aside), c.bytes) << "the next save leaves it be";
    EXPECT_THAT(Ids(EventQueue::Parse(ReadFile(file), file.string())->events), ElementsAre("new"));
  }
}

}  // namespace
}  // namespace Tandem
