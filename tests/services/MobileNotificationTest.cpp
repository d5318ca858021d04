// The reminders on the phone's notification stand-in, whose schedule lives in the data folder as it
// would on a device. Each Launch is one start of the app: a new runtime and phone on the same
// folder, with the real clock moved by hand between launches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "platform/Phone.h"
#include "sdk/analytics/Analytics.h"
#include "services/MobileNotification.h"
#include "support/RuntimeFixture.h"

namespace {

using namespace std::chrono_literals;

// One sequence for the analytics events and the notification service's lines, so the order of
// the steps shows.
class SequenceEndpoint : public Tandem::Endpoint {
 public:
  explicit SequenceEndpoint(std::vector<std::string>& sequence) : sequence_(sequence) {}
  Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
  void Init() override {}
  void Save() override {}
  void LogStandardEvent(Tandem::StandardEventType, const Tandem::EventParams&) override {}
  void LogCustomEvent(const std::string& name, const Tandem::EventParams& p) override {
    sequence_.push_back("event " + name + (p.empty() ? "" : " with parameters"));
  }
  void Update(float) override {}

 private:
  std::vector<std::string>& sequence_;
};

// A time zone that moves its clocks forward an hour at a given instant.
class ZoneWithSummerTime : public engine::RealClock {
 public:
  ZoneWithSummerTime(TimePoint now, TimePoint change) : now_(now), change_(change) {}
  TimePoint UtcNow() const override { return now_; }
  std::int64_t UtcOffsetSeconds(TimePoint at) const override { return at < change_ ? 3600 : 7200; }

 private:
  TimePoint now_, change_;
};

struct Pending {
  std::string channel, title;
  std::int64_t fireMs;
  bool operator==(const Pending&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pending& p) { return o << p.channel << "/" << p.title << "@" << p.fireMs; }

class MobileNotificationTest : public testing_support::RuntimeFixture {
 protected:
  std::unique_ptr<platform::Phone> phone;
  std::vector<std::string> sequence;

  void TearDown() override { End(); }

  void End() {
    if (!runtime) return;
    world().Clear();
    phone.reset();
    runtime.reset();
  }
  // A start of the app on the data folder: its scene runs its first frame.
  void Launch(std::shared_ptr<engine::RealClock> clock = nullptr) {
    End();
    sequence.clear();
    engine::RuntimeOptions o;
    o.dataDir = dataDir.path();
    o.logToStderr = false;
    o.realClock = clock ? clock : realClock;
    runtime = std::make_unique<engine::Runtime>(std::move(o));
    platform::PhoneOptions po;
    po.journal = [this](const platform::Journal::Line& l) {
      if (l.value("k", "") == "notify") sequence.push_back("notify " + l.value("e", "") + " " + l.value("title", ""));
    };
    phone = std::make_unique<platform::Phone>(*runtime, po);
    Tandem::Analytics::AddEndpoint(std::make_shared<SequenceEndpoint>(sequence));
    world().CreateObject("mobileNotification")->AddComponent<MobileNotification>();
    Frames(1);
  }
  std::int64_t NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(realClock->UtcNow().time_since_epoch()).count();
  }
  // (channel, title, fire time in UTC ms) of every pending notification, by fire time.
  std::vector<Pending> Scheduled() const {
    std::vector<Pending> out;
    for (auto& n : phone->notifications.schedule().scheduled) out.push_back({n.channel, n.title, n.fireUnixMs});
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.fireMs < b.fireMs; });
    return out;
  }
  static std::vector<Pending> FourFrom(std::int64_t nowMs) {
    const std::int64_t minute = 60'000;
    return {{"EnergyNotificationChannel2", "Full Energy", nowMs + 60 * minute},
            {"NotificationChannel1", "The Story Continues", nowMs + 1440 * minute},
            {"NotificationChannel1", "Tobin Needs your Help!", nowMs + 2880 * minute},
            {"NotificationChannel1", "The Story Continues", nowMs + 10080 * minute}};
  }
};

TEST_F(MobileNotificationTest, EveryStartReplacesTheRemindersInOrder) {
  Launch();
  EXPECT_EQ(sequence, (std::vector<std::string>{
                          "notify cancelled ",
                          "notify channel ",
                          "notify scheduled The Story Continues",
                          "notify scheduled Tobin Needs your Help!",
                          "notify scheduled The Story Continues",
                          "notify channel ",
                          "notify scheduled Full Energy",
                      }));
  EXPECT_EQ(Scheduled(), FourFrom(NowMs()));
  const auto& channels = phone->notifications.schedule().channels;
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0], (platform::NotificationChannel{"NotificationChannel1", "Notification", "Generic notifications", 4}));
  EXPECT_EQ(channels[1], (platform::NotificationChannel{"EnergyNotificationChannel2", "EnergyNotification", "Energy notifications", 4}));
  const auto& texts = phone->notifications.schedule().scheduled;
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "Tobin needs your help here!");
  EXPECT_EQ(texts[1].text, "Come back and continue your story");
  EXPECT_EQ(texts[2].text, "Come back and continue your story");
  EXPECT_EQ(texts[3].text, "Tobin's energy is full for the adventure!");
}

TEST_F(MobileNotificationTest, TwoLaunchesTenMinutesApartLeaveOnlyTheSecondLaunchsFour) {
  Launch();
  ASSERT_EQ(Scheduled(), FourFrom(NowMs()));
  End();
  realClock->Advance(10min);
  Launch();
  EXPECT_EQ(Scheduled(), FourFrom(NowMs()));
  // What a phone would show, read back from the file the app left.
  End();
  auto listed = platform::LocalNotifications::ListPending(dataDir.path(), *realClock);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].title, "Full Energy");
  EXPECT_EQ(listed[0].id, 8) << "ids are never reused";
}

// Fire times are instants a delay from now, shown as local times with the zone's offset.
TEST_F(MobileNotificationTest, FireTimesAreTheDelayFromNowShownInLocalTime) {
  realClock->SetUtcOffset(2 * 3600);
  Launch();
  auto pending = phone->notifications.Pending();
  ASSERT_EQ(pending.size(), 4u);
  // The clock starts at 2027-01-01 00:00 UTC.
  EXPECT_EQ(pending[0].fire, "2027-01-01T03:00:00+02:00");
  EXPECT_EQ(pending[1].fire, "2027-01-02T02:00:00+02:00");
  EXPECT_EQ(pending[3].fire, "2027-01-08T02:00:00+02:00");

  // Clocks go forward half an hour from now: the energy reminder still comes an hour from now,
  // shown in the new offset.
  const auto now = realClock->UtcNow();
  Launch(std::make_shared<ZoneWithSummerTime>(now, now + 30min));
  ASSERT_EQ(Scheduled().front(), (Pending{"EnergyNotificationChannel2", "Full Energy", NowMs() + 3'600'000}));
  EXPECT_EQ(phone->notifications.Pending()[0].fire, "2027-01-01T03:00:00+02:00");
}

TEST_F(MobileNotificationTest, ALaunchFromANotificationIsReportedTwiceAndTheNextOrdinaryLaunchNotAtAll) {
  Launch();
  const int tapped = phone->notifications.schedule().scheduled[1].id;
  End();
  platform::LocalNotifications::Tap(dataDir.path(), tapped);

  realClock->Advance(3h);
  Launch();
  EXPECT_EQ(sequence, (std::vector<std::string>{
                          "notify opened ",
                          "notify delivered Full Energy",  // due while the app was closed
                          "event NotificationClicked",
                          "notify cancelled ",
                          "notify channel ",
                          "notify scheduled The Story Continues",
                          "notify scheduled Tobin Needs your Help!",
                          "notify scheduled The Story Continues",
                          "event EnergyNotificationClicked",
                          "notify channel ",
                          "notify scheduled Full Energy",
                      }));
  EXPECT_EQ(Scheduled(), FourFrom(NowMs()));

  Launch();
  EXPECT_EQ(std::count_if(sequence.begin(), sequence.end(), [](const std::string& s) { return s.starts_with("event"); }), 0);
  EXPECT_EQ(Scheduled(), FourFrom(NowMs()));
}

// Nobody comes back for eight days: the energy reminder after an hour, then the story ones.
TEST_F(MobileNotificationTest, WithoutALaunchTheRemindersArriveInTheirOrder) {
  Launch();
  sequence.clear();
  for (int hour = 0; hour < 8 * 24; ++hour) {
    realClock->Advance(1h);
    Frames(1);
  }
  EXPECT_EQ(sequence, (std::vector<std::string>{"notify delivered Full Energy", "notify delivered The Story Continues",
                                                "notify delivered Tobin Needs your Help!", "notify delivered The Story Continues"}));
  EXPECT_TRUE(Scheduled().empty());
}

}  // namespace
