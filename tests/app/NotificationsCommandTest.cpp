// `tobin notifications`: the waiting notifications of a data folder, and tapping one, through the real program.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "RunTobin.h"
#include "platform/Journal.h"
#include "platform/LocalNotifications.h"
#include "platform/NotificationSchedule.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::ProgramRun;
using testing_support::RunTobin;

// Parsing throws on a line that is not JSON, so stray text in the output fails the test. Empty
// output gives an empty list.
std::vector<json> JsonLines(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// Each test gets its own fixture object and so an empty data folder. The tests write a schedule
// there in this process, then run the program on the same folder as a separate process, so the two
// meet only through the files.
class NotificationsCommand : public ::testing::Test {
 protected:
  testing_support::TempDir data;
  // The second argument is the zone's offset in seconds; Schedule adds the same hour by hand, and
  // the two have to change together.
  engine::ManualClock clock{engine::RealClock::TimePoint{std::chrono::seconds{1798761600}}, 3600};
  platform::Journal journal;

  // What a launch of the game leaves: reminders in two channels, the soonest scheduled last.
  void Schedule() {
    // A local object, gone when Schedule returns, so no earlier launch is still open on the folder
    // when the program runs.
    platform::LocalNotifications n(data.path(), clock, journal);
    const auto now = clock.UtcNow() + 1h;  // local time
    // Channels are registered before the sends that name them by id.
    n.RegisterNotificationChannel({"NotificationChannel1", "Notification", "Generic notifications", 4});
    n.RegisterNotificationChannel({"EnergyNotificationChannel2", "EnergyNotification", "Energy notifications", 4});
    // Ids follow the order of sending: 1 fires after 24 hours, 2 after 48 and 3 after 1, so the
    // fire order is 3, 1, 2. The tests depend on these two orders being different. The quotes in
    // the second text check that the listing escapes them.
    n.SendNotification({"The Story Continues", "Tobin needs your help here!", now + 24h}, "NotificationChannel1");
    n.SendNotification({"Tobin Needs your Help!", "Come back \"soon\"", now + 48h}, "NotificationChannel1");
    n.SendNotification({"Full Energy", "Tobin's energy is full for the adventure!", now + 1h}, "EnergyNotificationChannel2");
  }
  // Args({"tap", "2"}) becomes `notifications tap 2 --data-dir <folder>`. Tests of wrong command
  // lines and of help pass their words directly instead.
  std::vector<std::string> Args(std::vector<std::string> args) const {
    args.insert(args.begin(), "notifications");
    args.push_back("--data-dir");
    args.push_back(data.path().string());
    return args;
  }
  // The line the command should print for a stored notification, fire time in the machine's local time.
  static json Expected(const platform::ScheduledNotification& n) {
    // Uses the system clock and not the fixture's, because the program is another process and
    // prints in the machine's own zone.
    return json{{"id", n.id},     {"channel", n.channel},
                {"title", n.title}, {"text", n.text},
                {"fire", platform::LocalNotifications::LocalTimeText(n.fireUnixMs, engine::SystemClock())}};
  }
};

TEST_F(NotificationsCommand, ListsEveryWaitingNotificationInFireOrder) {
  // Has to run before Schedule: a folder without a schedule is an empty list and a success, not an
  // error.
  ProgramRun empty = RunTobin(Args({}));
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "") << "nothing ever scheduled in this folder";

  Schedule();
  const auto schedule = platform::NotificationSchedule::Read(platform::NotificationSchedule::FileIn(data.path()));
  // Guards the indexes below. The stored entries are in sending order, so positions 2, 0, 1 give
  // the fire order.
  ASSERT_EQ(schedule.scheduled.size(), 3u);
  ProgramRun r = RunTobin(Args({}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(JsonLines(r.out), (std::vector<json>{Expected(schedule.scheduled[2]), Expected(schedule.scheduled[0]),
                                                 Expected(schedule.scheduled[1])}));
}

TEST_F(NotificationsCommand, ATapOpensTheNextLaunchAndLeavesTheList) {
  Schedule();
  ProgramRun tap = RunTobin(Args({"tap", "2"}));
  EXPECT_EQ(tap.status, 0) << tap.err;
  EXPECT_EQ(tap.out, "");
  ProgramRun list = RunTobin(Args({}));
  // Without 2, the remaining ids keep their fire order: 3 is due before 1.
  std::vector<int> ids;
  for (const auto& line : JsonLines(list.out)) ids.push_back(line["id"].get<int>());
  EXPECT_EQ(ids, (std::vector<int>{3, 1}));

  // Plays the next launch of the game, so it is created after the tap has been stored in the
  // folder.
  platform::LocalNotifications launch(data.path(), clock, journal);
  ASSERT_TRUE(launch.GetLastNotificationIntent().has_value());
  EXPECT_EQ(launch.GetLastNotificationIntent()->id, 2);
  EXPECT_EQ(launch.GetLastNotificationIntent()->title, "Tobin Needs your Help!");

  // A tapped notification cannot be tapped twice. The message names the remaining ids in ascending
  // order, 1, 3, unlike the listing, which goes by fire time.
  ProgramRun again = RunTobin(Args({"tap", "2"}));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("no notification 2"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("pending or shown: 1, 3"), std::string::npos) << again.err;
}

TEST_F(NotificationsCommand, AnUnreadableScheduleIsAFailureNamingTheFile) {
  const fs::path file = platform::NotificationSchedule::FileIn(data.path());
  std::ofstream(file) << "{ not json";
  // Both forms read the schedule, and the tap would also have to write it, which makes it the
  // likelier one to replace the broken file.
  for (const auto& args : {Args({}), Args({"tap", "1"})}) {
    ProgramRun r = RunTobin(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.ErrLines(), 1u) << r.err;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A failed command must not overwrite a file it could not read.
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json") << "left as it was";
}

TEST_F(NotificationsCommand, WrongCommandLinesExitTwoWithOneLine) {
  // No temporary data folder is given here, so each row has to be refused for its words alone. In
  // the row with `tap --data-dir /tmp`, the option and its value must not be taken for the missing
  // id.
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } const cases[] = {
      {{"notifications", "tap"}, "tap: which notification? expected its id"},
      {{"notifications", "tap", "x"}, "expected a notification id, a whole number from 1 to 2147483647, got 'x'"},
      {{"notifications", "tap", "0"}, "got '0'"},
      {{"notifications", "tap", "1.5"}, "got '1.5'"},
      {{"notifications", "tap", "--data-dir", "/tmp"}, "which notification?"},
      {{"notifications", "list"}, "unknown sub-command 'list'"},
      {{"notifications", "--data-dir"}, "--data-dir needs a value"},
      {{"notifications", "--bogus"}, "unknown option '--bogus'"},
      {{"notifications", "tap", "1", "2"}, "unexpected argument '2'"},
  };
  for (const auto& c : cases) {
    ProgramRun r = RunTobin(c.args);
    EXPECT_EQ(r.status, 2) << c.said;
    EXPECT_EQ(r.ErrLines(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(NotificationsCommand, HelpListsTheFormsAndTheOption) {
  // `tap -h` lacks an id, yet the request for help comes before that complaint.
  for (const auto& args : {std::vector<std::string>{"notifications", "--help"}, {"notifications", "tap", "-h"}}) {
    ProgramRun r = RunTobin(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("usage: tobin notifications"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tap ID"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--data-dir DIR"), std::string::npos) << r.out;
  }
  // The spaces on both sides match the name as an entry in the command list, not as a word within
  // a sentence.
  EXPECT_NE(RunTobin({"--help"}).out.find("  notifications  "), std::string::npos);
}

}  // namespace

// Fire times past what the clock can hold (the year 2262 in nanoseconds) once overflowed in the
// time conversion and listed as wrapped dates; a schedule holding one is refused where it is read,
// naming the field and the range, and the latest time it takes lists as itself.
TEST_F(NotificationsCommand, AFireTimeOutOfRangeIsRefusedNamingTheField) {
  const fs::path file = platform::NotificationSchedule::FileIn(data.path());
  // Writes the JSON by hand, so that a fire time of any size reaches the file. Truncating makes
  // each call replace the previous schedule.
  auto write = [&](long long fire) {
    std::ofstream(file, std::ios::trunc)
        << R"({"version":1,"nextId":2,"channels":[{"id":"C","name":"n","description":"d","importance":4}],)"
        << R"("scheduled":[{"id":1,"channel":"C","title":"t","text":"x","fireUnixMs":)" << fire
        << R"(}],"shown":[],"tapped":null})";
  };
  // The first is the largest 64-bit value. The second is just past the clock: 9300000000000 ms is
  // 9.3e18 ns, while a signed 64-bit count ends near 9.22e18.
  for (long long fire : {9223372036854775807LL, 9300000000000LL}) {
    write(fire);
    ProgramRun r = RunTobin(Args({}));
    EXPECT_EQ(r.status, 1) << fire;
    EXPECT_EQ(r.ErrLines(), 1u) << r.err;
    EXPECT_NE(r.err.find("scheduled[0].fireUnixMs"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::to_string(platform::NotificationSchedule::kMaxFireUnixMs)), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The limit itself is still accepted, so the range includes its upper end.
  write(platform::NotificationSchedule::kMaxFireUnixMs);
  ProgramRun latest = RunTobin(Args({}));
  EXPECT_EQ(latest.status, 0) << latest.err;
  // The printed day depends on the machine's zone, so either side of the new year is right.
  const bool shown = latest.out.find("\"fire\":\"2250-01-01T") != std::string::npos ||
                     latest.out.find("\"fire\":\"2249-12-31T") != std::string::npos;  // west of UTC
  EXPECT_TRUE(shown) << latest.out;
}
