#pragma once
// LocalNotifications: the phone's local notification service. Channels and the schedule live in
// the data folder (NotificationSchedule, "notifications.json"), rewritten atomically (AtomicFile)
// after every change, so they outlive the app exactly as a phone keeps them between launches.
//
// One instance is one launch of the app. Constructing it reads the schedule and takes the tapped
// notification, if any, as the intent that opened the app (GetLastNotificationIntent answers it for
// the whole launch; the file forgets it at once, so the next launch is not "opened by a
// notification" again). Update delivers, in fire-time order, every scheduled notification whose
// fire time the real clock has reached — the clock passed in, so a hand-moved clock delivers too —
// and moves it to the shown list. A schedule that cannot be read is never overwritten: it is moved
// aside to "notifications.json.corrupt" with an error on the journal and the log, and the launch
// starts from an empty schedule; if even that fails, the launch keeps its changes in memory only.
// A write that fails is reported the same way and tried again with the next change.
//
// Changes made while a Batch lives are written together when the last one ends, as one file, so
// a caller that rebuilds the whole schedule (cancel, channels, reminders) syncs once for all of it
// instead of twice per change, and a kill in the middle leaves the schedule before or after, never
// half of it. Reads of the service (schedule, Pending) see every change at once. That one write
// runs behind, on a worker (its two syncs are most of a start's time on a slow disk): the next
// write, WaitForWrite and the service's end wait for it, and Update reports a failure of it, as
// the journal and the log report any other.
//
// The static functions serve commands that run while the app does not (listing, tapping): they read
// strictly and throw with a message instead. One writer at a time: a tap made while the app runs
// is lost at the app's next write. Main thread only; journal lines are "notify".
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/time/Clock.h"
#include "platform/Journal.h"
#include "platform/NotificationSchedule.h"

namespace engine {
class Log;
}

namespace platform {

struct Notification {
  std::string title;
  std::string text;
  engine::RealClock::TimePoint fireTime;  // local wall-clock time, as engine::DateTime::Now() gives it
};

struct NotificationIntent {
  int id = 0;
  std::string channel;
  std::string title;
  std::string text;
};

// A notification waiting for its fire time, as `tobin notifications` prints it.
struct PendingNotification {
  int id = 0;
  std::string channel;
  std::string title;
  std::string text;
  std::string fire;  // local time: "2027-01-02T09:00:00+01:00"
  // {"id":…,"channel":…,"title":…,"text":…,"fire":…}
  Journal::Line ToJson() const;
};

class LocalNotifications {
 public:
  // `clock`, `journal` and `log` (optional) must outlive the service.
  LocalNotifications(std::filesystem::path dataDir, const engine::RealClock& clock, Journal& journal,
                     engine::Log* log = nullptr);
  // Waits for a write that runs behind.
  ~LocalNotifications();
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  // The service's operations.
  const std::optional<NotificationIntent>& GetLastNotificationIntent() const { return intent_; }
  // Cancels the scheduled notifications and removes the shown ones.
  void CancelAllNotifications();
  // Registers the channel, or updates the one with its id.
  void RegisterNotificationChannel(const NotificationChannel& channel);
  // The new notification's id; -1 (and an error line) when the channel was never registered.
  int SendNotification(const Notification& notification, const std::string& channelId);

  // The frame loop: delivers what is due.
  void Update();

  // Waits until a batch's write that runs behind has reached the file (or failed, which it reports).
  void WaitForWrite() { TakeWriteBehind(true); }

  // Holds the service's writes back until it ends (the last one, when batches nest); then whatever
  // changed is written once. Must not outlive the service.
  class Batch {
   public:
    explicit Batch(LocalNotifications& service) : service_(&service) { ++service_->batches_; }
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    LocalNotifications* service_;
  };

  // Pending notifications by fire time (then id), fire times in the clock's local time.
  std::vector<PendingNotification> Pending() const;
  const NotificationSchedule& schedule() const { return schedule_; }
  const std::filesystem::path& file() const { return file_; }
  // Empty unless the schedule found at start could not be read (then: why, and where it was moved).
  const std::string& loadError() const { return loadError_; }

  // Without the app: the pending notifications of the data folder's schedule. Throws engine::FieldError.
  static std::vector<PendingNotification> ListPending(const std::filesystem::path& dataDir,
                                                      const engine::RealClock& clock);
  // Without the app: the player taps notification `id` (pending or shown); it is removed from the
  // lists and opens the app at its next start. Throws std::runtime_error (engine::FieldError for an
  // unreadable schedule) naming what was wrong; the file is unchanged then.
  static void Tap(const std::filesystem::path& dataDir, int id);

  // "2027-01-02T09:00:00+01:00": a UTC instant in the clock's local time.
  static std::string LocalTimeText(std::int64_t unixMs, const engine::RealClock& clock);

 private:
  void Load();
  // `behind`: on a worker, when the process has one; WaitForWrite or the next Save takes its result.
  void Save(bool behind = false);
  // The result of a write that runs behind, once it is done (`wait`: waiting for it).
  void TakeWriteBehind(bool wait);
  void Error(const std::string& text);

  std::filesystem::path file_;
  const engine::RealClock& clock_;
  Journal& journal_;
  engine::Log* log_;
  NotificationSchedule schedule_;
  std::optional<NotificationIntent> intent_;
  std::string loadError_;
  bool writable_ = true;  // false: the unreadable file could not be moved aside, so it must not be replaced
  std::string saved_;  // the schedule as the file holds it (written or read), empty when unknown
  int batches_ = 0;     // Batches alive: Save waits for the last to end
  struct WriteBehind {
    std::future<std::string> fault;
    std::string text;
  };
  std::optional<WriteBehind> behind_;  // a batch's write while it runs on a worker
};

}  // namespace platform
