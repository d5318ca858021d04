/*
 * Runs the notification service on a temporary folder with a hand-moved clock and checks what it
 * keeps in memory, in its JSON file and in the journal. One LocalNotifications object stands for
 * one launch of the app, so a test ends it or makes another to see what the file carried over.
 * ListPending and Tap work on the same folder without a launch. Outside a batch the tests read the
 * file straight after a change; a batch puts its write off to its end and runs it behind, so there
 * they call WaitForWrite first.
 */
#include "platform/LocalNotifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "engine/base/FieldReader.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The first field is the id that a notification is sent to, the last the channel's importance.
const NotificationChannel kStory{"NotificationChannel1", "Notification", "Generic notifications", 4};
const NotificationChannel kEnergy{"EnergyNotificationChannel2", "EnergyNotification", "Energy notifications", 4};

// Read as binary, so that comparing two results compares the files byte for byte.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A set, because a directory is listed in no fixed order; comparing it whole also catches a file
// that should not be there.
std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename().string());
  return names;
}

// Holds what outlives a launch: the folder, the clock and the journal lines. Launches are made
// inside the tests, and several may follow each other, or overlap, on the same folder.
class LocalNotificationsTest : public ::testing::Test {
 protected:
  // One launch of the app on the test's data folder.
  std::unique_ptr<LocalNotifications> Launch() {
    return std::make_unique<LocalNotifications>(dir_.path(), clock_, journal_);
  }
  // Local wall-clock time now plus `delay`, as the game computes a fire time.
  engine::RealClock::TimePoint LocalIn(std::chrono::seconds delay) const {
    // The result has the type of a UTC time but holds local wall-clock time. From 00:00 UTC with
    // an offset of 3600 seconds, a delay of 1h gives 02:00, the local time an hour from now.
    return clock_.UtcNow() + std::chrono::seconds(clock_.UtcOffsetSeconds(clock_.UtcNow())) + delay;
  }
  // The four reminders of a start.
  void ScheduleReminders(LocalNotifications& n) {
    // A channel has to be registered before anything is sent to it, or the notification is
    // refused. On a new schedule the identifiers follow the order of sending: 1, 2 and 3 for the
    // story at 24, 48 and 168 hours, and 4 for the energy at 1 hour. The tests below rely on both
    // the numbers and the times.
    n.RegisterNotificationChannel(kStory);
    n.SendNotification({"The Story Continues", "Tobin needs your help here!", LocalIn(24h)}, kStory.id);
    n.SendNotification({"Tobin Needs your Help!", "Come back and continue your story", LocalIn(48h)}, kStory.id);
    n.SendNotification({"The Story Continues", "Come back and continue your story", LocalIn(168h)}, kStory.id);
    n.RegisterNotificationChannel(kEnergy);
    n.SendNotification({"Full Energy", "Tobin's energy is full for the adventure!", LocalIn(1h)}, kEnergy.id);
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.value("e", ""));
    return out;
  }
  fs::path File() const { return NotificationSchedule::FileIn(dir_.path()); }

  testing_support::TempDir dir_;
  // 2027-01-01 00:00 UTC, an hour east of UTC.
  engine::ManualClock clock_{engine::RealClock::TimePoint{std::chrono::seconds{1798761600}}, 3600};
  // The journal lines of all the launches in a test, in the order they were written.
  std::vector<Journal::Line> lines_;
  Journal journal_{[this](const Journal::Line& l) { lines_.push_back(l); }};
};

TEST_F(LocalNotificationsTest, ChannelsAndTheScheduleOutliveTheLaunch) {
  auto first = Launch();
  ScheduleReminders(*first);
  // A copy, since the launch it comes from is gone before the comparison.
  const NotificationSchedule before = first->schedule();
  first.reset();

  auto second = Launch();
  EXPECT_EQ(second->schedule(), before);
  EXPECT_EQ(second->schedule().channels, (std::vector<NotificationChannel>{kStory, kEnergy}));
  EXPECT_EQ(second->Pending().size(), 4u);
  EXPECT_EQ(second->SendNotification({"Later", "text", LocalIn(1h)}, kStory.id), 5) << "identifiers go on counting";
  EXPECT_EQ(FileNames(dir_.path()), (std::set<std::string>{"notifications.json"})) << "no temporary file is left";
}

TEST_F(LocalNotificationsTest, AChangeThatLeavesTheScheduleAsStoredWritesNothing) {
  auto first = Launch();
  ScheduleReminders(*first);
  // Every write replaces the file (a new one renamed over it), so an unchanged inode is a skipped write.
  struct stat was {};
  ASSERT_EQ(stat(File().c_str(), &was), 0);
  first->RegisterNotificationChannel(kStory);  // registered again, as every start does
  struct stat now {};
  ASSERT_EQ(stat(File().c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino) << "the same channel again rewrote the file";
  first.reset();

  // A later launch knows what its file holds: the same again writes nothing, a change is written.
  auto second = Launch();
  second->RegisterNotificationChannel(kEnergy);
  ASSERT_EQ(stat(File().c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino);
  // The same id with other details replaces the channel, and counts as a change to write.
  second->RegisterNotificationChannel({kEnergy.id, kEnergy.name, "Energy, renamed", 3});
  ASSERT_EQ(stat(File().c_str(), &now), 0);
  EXPECT_NE(now.st_ino, was.st_ino) << "a changed channel was not written";
  second.reset();
  EXPECT_EQ(Launch()->schedule().channels.back().importance, 3);
}

TEST_F(LocalNotificationsTest, ABatchWritesItsChangesOnceWhenTheLastOneEnds) {
  auto first = Launch();
  ScheduleReminders(*first);
  struct stat was {};
  ASSERT_EQ(stat(File().c_str(), &was), 0);
  const std::string before = Slurp(File());
  {
    // A batch lasts as long as its object. Only the end of the outermost one starts the write, so
    // the end of the inner one must leave the file as it was.
    LocalNotifications::Batch outer(*first);
    {
      LocalNotifications::Batch inner(*first);
      // Cancelling everything and scheduling it anew is the case a batch is for: written step by
      // step, the file would for a while hold no reminders at all.
      first->CancelAllNotifications();
      ScheduleReminders(*first);
      EXPECT_EQ(first->Pending().size(), 4u) << "the service sees its changes at once";
    }
    struct stat now {};
    ASSERT_EQ(stat(File().c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "a nested batch wrote before the outer one ended";
    EXPECT_EQ(Slurp(File()), before) << "the file held half of the batch";
    first->SendNotification({"Later", "text", LocalIn(2h)}, kStory.id);
  }
  first->WaitForWrite();  // the batch's one write runs behind
  struct stat after {};
  ASSERT_EQ(stat(File().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, was.st_ino) << "the batch's changes were never written";
  const NotificationSchedule kept = first->schedule();
  first.reset();
  EXPECT_EQ(Launch()->schedule(), kept) << "the file holds every change of the batch";
  // The four reminders sent again in the inner batch and the one sent in the outer.
  EXPECT_EQ(LocalNotifications::ListPending(dir_.path(), clock_).size(), 5u);

  // A batch that changes nothing writes nothing.
  auto second = Launch();
  { LocalNotifications::Batch idle(*second); second->RegisterNotificationChannel(kStory); }
  // Waits even though no write is expected: a mistaken one still running would otherwise be missed
  // by the check of the inode.
  second->WaitForWrite();
  struct stat idle {};
  ASSERT_EQ(stat(File().c_str(), &idle), 0);
  EXPECT_EQ(idle.st_ino, after.st_ino);
}

TEST_F(LocalNotificationsTest, ABatchWhoseWriteFailsSaysSoAndTheNextChangeWritesItAll) {
  auto n = Launch();
  fs::create_directory(File());  // a folder where the schedule goes: the rename over it fails
  {
    LocalNotifications::Batch batch(*n);
    ScheduleReminders(*n);
  }
  n->Update();  // the frame after: the write may still run, or have failed already
  n->WaitForWrite();
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_.back().value("e", ""), "error");
  EXPECT_NE(lines_.back().value("s", "").find("cannot save"), std::string::npos) << lines_.back().dump();
  EXPECT_EQ(n->Pending().size(), 4u) << "the changes are kept in memory";
  const std::vector<std::string> events = Events();
  // Update and WaitForWrite can both come upon the failed write, but it must be reported just
  // once.
  EXPECT_EQ(std::count(events.begin(), events.end(), "error"), 1) << "the failure was said more than once";

  fs::remove(File());
  // The folder is out of the way, so this change can be saved. The whole schedule is written, not
  // the change alone: the batch's four and this one make five.
  n->SendNotification({"Later", "text", LocalIn(2h)}, kStory.id);
  n.reset();
  EXPECT_EQ(LocalNotifications::ListPending(dir_.path(), clock_).size(), 5u) << "the next change did not write the batch's";
}

TEST_F(LocalNotificationsTest, ListingGivesThePendingOnesByFireTimeInLocalTime) {
  auto n = Launch();
  ScheduleReminders(*n);
  // Ordered by fire time and not by identifier: number 4, due in an hour, comes before 1, 2 and 3.
  std::vector<PendingNotification> pending = LocalNotifications::ListPending(dir_.path(), clock_);
  ASSERT_EQ(pending.size(), 4u);
  EXPECT_EQ(pending[0].ToJson().dump(),
            R"({"id":4,"channel":"EnergyNotificationChannel2","title":"Full Energy","text":"Tobin's energy is full for the adventure!","fire":"2027-01-01T02:00:00+01:00"})");
  EXPECT_EQ(pending[1].fire, "2027-01-02T01:00:00+01:00");
  EXPECT_EQ(pending[3].fire, "2027-01-08T01:00:00+01:00");
  EXPECT_EQ(pending[3].id, 3);

  // The same schedule read at another offset. The first reminder is due at 01:00 UTC, which is
  // 02:00 an hour east and 19:30 the day before at five and a half hours west, so what is stored
  // is a moment and not a wall-clock reading.
  engine::ManualClock west{clock_.UtcNow(), -(5 * 3600 + 30 * 60)};
  EXPECT_EQ(LocalNotifications::ListPending(dir_.path(), west)[0].fire, "2026-12-31T19:30:00-05:30");
}

TEST_F(LocalNotificationsTest, DeliveredWhenTheRealClockPassesTheFireTime) {
  auto n = Launch();
  ScheduleReminders(*n);
  n->Update();
  // One minute short of the energy reminder's hour, so nothing is shown. The next minute lands
  // exactly on the fire time, and that is already enough for a delivery.
  clock_.Advance(59min);
  n->Update();
  EXPECT_TRUE(n->schedule().shown.empty());
  clock_.Advance(1min);
  n->Update();
  ASSERT_EQ(n->schedule().shown.size(), 1u);
  EXPECT_EQ(n->schedule().shown[0].title, "Full Energy");
  EXPECT_EQ(Events().back(), "delivered");

  clock_.Advance(std::chrono::hours(24 * 8));  // eight days away: the story reminders, in fire order
  n->Update();
  std::vector<int> shown;
  for (const auto& s : n->schedule().shown) shown.push_back(s.id);
  EXPECT_EQ(shown, (std::vector<int>{4, 1, 2, 3}));
  EXPECT_TRUE(Launch()->Pending().empty()) << "deliveries are kept on disk";
}

TEST_F(LocalNotificationsTest, CancelAllRemovesScheduledAndShown) {
  auto n = Launch();
  ScheduleReminders(*n);
  // Two hours pass only the energy reminder, due after one, which leaves three scheduled and one
  // shown for the journal line to count.
  clock_.Advance(2h);
  n->Update();
  n->CancelAllNotifications();
  EXPECT_EQ(lines_.back().dump(), R"({"k":"notify","e":"cancelled","scheduled":3,"shown":1})");
  auto next = Launch();
  EXPECT_TRUE(next->schedule().scheduled.empty());
  EXPECT_TRUE(next->schedule().shown.empty());
  EXPECT_EQ(next->schedule().channels.size(), 2u) << "channels stay registered";
}

TEST_F(LocalNotificationsTest, ATappedNotificationOpensTheNextLaunchOnce) {
  // The launch is a temporary that ends with this statement, so the tap further down falls between
  // two launches.
  ScheduleReminders(*Launch());
  EXPECT_FALSE(Launch()->GetLastNotificationIntent());

  // Leaves the tap in the folder's schedule; the next launch takes it up and keeps it for itself,
  // so a later one finds none.
  LocalNotifications::Tap(dir_.path(), 2);
  auto opened = Launch();
  ASSERT_TRUE(opened->GetLastNotificationIntent());
  EXPECT_EQ(opened->GetLastNotificationIntent()->id, 2);
  EXPECT_EQ(opened->GetLastNotificationIntent()->title, "Tobin Needs your Help!");
  EXPECT_TRUE(opened->GetLastNotificationIntent()) << "the whole launch sees it";
  EXPECT_EQ(opened->Pending().size(), 3u) << "the tapped notification is gone";
  opened.reset();
  EXPECT_FALSE(Launch()->GetLastNotificationIntent()) << "the launch after that was not opened by it";

  try {
    // Number 2 was used up by the first tap, so the error for an unknown number lists 1, 3 and 4
    // as the ones left.
    LocalNotifications::Tap(dir_.path(), 9);
    ADD_FAILURE() << "an unknown notification was tapped";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no notification 9"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("1, 3, 4"), std::string::npos) << e.what();
  }
  // A folder where no launch has run has nothing to tap, and that is an error too.
  testing_support::TempDir empty;
  EXPECT_THROW(LocalNotifications::Tap(empty.path(), 1), std::runtime_error);
}

TEST_F(LocalNotificationsTest, AnUnregisteredChannelIsRefused) {
  auto n = Launch();
  // -1 stands for a refusal and cannot be mistaken for an identifier, since those count up from 1.
  EXPECT_EQ(n->SendNotification({"Title", "text", LocalIn(1h)}, "NoSuchChannel"), -1);
  EXPECT_TRUE(n->schedule().scheduled.empty());
  EXPECT_EQ(Events().back(), "error");
}

TEST_F(LocalNotificationsTest, AnUnreadableScheduleIsAClearErrorAndIsKeptAside) {
  const std::string valid = [&] {
    ScheduleReminders(*Launch());
    return Slurp(File());
  }();
  // Swaps the first match in a copy of the valid text. A pattern that is not there makes
  // string::replace throw, so a change of the file's format stops the test instead of passing the
  // valid text off as a broken one.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = valid;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    const char* fault;
  };
  // One case for each kind of fault: text cut in half, another version number, a notification
  // whose channel is not registered, and two notifications with one identifier. The last three are
  // valid JSON, so they are caught by checking the contents.
  const Case cases[] = {
      {valid.substr(0, valid.size() / 2), "not valid JSON"},
      {replaced("\"version\": 1", "\"version\": 2"), "this app reads version 1"},
      {replaced("\"channel\": \"EnergyNotificationChannel2\"", "\"channel\": \"Gone\""), "not a registered channel"},
      {replaced("\"id\": 2", "\"id\": 1"), "used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << c.text;
    try {
      // Without a launch the fault is thrown, with both the file and the reason in its text, and
      // the file stays in place.
      LocalNotifications::ListPending(dir_.path(), clock_);
      ADD_FAILURE() << "an unreadable schedule was listed";
    } catch (const engine::FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(File().string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    EXPECT_THROW(LocalNotifications::Tap(dir_.path(), 1), engine::FieldError);
    EXPECT_EQ(Slurp(File()), c.text) << "nothing out of the app touched it";

    // A launch does not throw: it gives the fault through loadError and the journal, moves the
    // file aside and starts with an empty schedule. Each round uses the same .corrupt name, so a
    // later case has to replace the copy kept by the one before.
    auto launch = Launch();
    EXPECT_NE(launch->loadError().find(c.fault), std::string::npos) << launch->loadError();
    EXPECT_NE(launch->loadError().find("notifications.json.corrupt"), std::string::npos) << launch->loadError();
    EXPECT_EQ(lines_.back().value("e", ""), "error");
    EXPECT_EQ(Slurp(File().string() + ".corrupt"), c.text) << "the unreadable file is kept, byte for byte";
    EXPECT_TRUE(launch->Pending().empty());
    ScheduleReminders(*launch);  // the launch goes on with a fresh schedule
    EXPECT_EQ(LocalNotifications::ListPending(dir_.path(), clock_).size(), 4u);
  }
}

TEST_F(LocalNotificationsTest, ATemporaryFileLeftByAKilledWriteIsSweptAtLaunch) {
  ScheduleReminders(*Launch());
  // The name follows the pattern of a write's temporary file. Its half-written text must not be
  // taken for the schedule: the four reminders come from the real file, and the leftover is gone
  // after the launch.
  std::ofstream(dir_.path() / "notifications.json.tmp-AbC123") << "half a sch";
  EXPECT_EQ(Launch()->Pending().size(), 4u);
  EXPECT_EQ(FileNames(dir_.path()), (std::set<std::string>{"notifications.json"}));
}

}  // namespace
}  // namespace platform
