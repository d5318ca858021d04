/*
 * On start, clears the phone's notifications and queues the fixed reminders again, each through
 * Send, which turns a delay into a local fire time. Both channels go through one batch, and the
 * launch intent is read into a flag up front, which then decides both analytics events.
 */
#include "services/MobileNotification.h"

#include <array>
#include <chrono>

#include "engine/runtime/Runtime.h"
#include "platform/Phone.h"
#include "sdk/analytics/Analytics.h"

namespace {

struct Reminder {
  const char* title;
  const char* text;
  std::chrono::minutes delay;
};

constexpr const char* kStoryChannel = "NotificationChannel1";
constexpr const char* kEnergyChannel = "EnergyNotificationChannel2";
constexpr int kHighImportance = 4;

const std::array<Reminder, 3> kStoryReminders = {{
    {"The Story Continues", "Tobin needs your help here!", std::chrono::minutes(1440)},
    {"Tobin Needs your Help!", "Come back and continue your story", std::chrono::minutes(2880)},
    {"The Story Continues", "Come back and continue your story", std::chrono::minutes(10080)},
}};
const Reminder kEnergyReminder{"Full Energy", "Tobin's energy is full for the adventure!", std::chrono::minutes(60)};

// The local wall-clock time of the instant `delay` from now.
engine::RealClock::TimePoint LocalFireTime(const engine::RealClock& clock, std::chrono::minutes delay) {
  // The offset is asked for at the fire instant, not at now: if clocks go from UTC+1 to UTC+2 in
  // between, 1440 minutes after 10:00 local gives 11:00 local.
  const engine::RealClock::TimePoint instant = clock.UtcNow() + delay;
  return instant + std::chrono::seconds(clock.UtcOffsetSeconds(instant));
}

void Send(platform::LocalNotifications& service, const engine::RealClock& clock, const Reminder& r, const char* channel) {
  service.SendNotification({r.title, r.text, LocalFireTime(clock, r.delay)}, channel);
}

}  // namespace

void MobileNotification::Start() { AndroidNotification(); }

// The steps keep their order: the first event is sent before anything is cancelled, the second
// between the two channels.
void MobileNotification::AndroidNotification() {
  if (!platform::Phone::HasCurrent()) {
    runtime().log.Write(engine::Severity::Warning, "reminders: no notification service on this device; none scheduled");
    return;
  }
  platform::LocalNotifications& service = platform::Phone::Current().notifications;
  const engine::RealClock& clock = runtime().realClock();
  // Read before the cancel below, so the answer cannot depend on what cancelling does to the
  // service.
  const bool openedByNotification = service.GetLastNotificationIntent().has_value();

  if (openedByNotification) Tandem::Analytics::LogEvent("NotificationClicked");
  // The schedule is rebuilt whole, so it reaches the file once, as a whole.
  platform::LocalNotifications::Batch batch(service);
  // Cancelling first keeps a relaunch from adding a second set of reminders to the pending one.
  service.CancelAllNotifications();
  // Registered before the sends that name it; Android shows nothing for a notification whose
  // channel does not exist.
  service.RegisterNotificationChannel({kStoryChannel, "Notification", "Generic notifications", kHighImportance});
  for (const Reminder& r : kStoryReminders) Send(service, clock, r, kStoryChannel);
  if (openedByNotification) Tandem::Analytics::LogEvent("EnergyNotificationClicked");
  service.RegisterNotificationChannel({kEnergyChannel, "EnergyNotification", "Energy notifications", kHighImportance});
  Send(service, clock, kEnergyReminder, kEnergyChannel);
}
