/*
 * Keeps the schedule of local notifications in memory and mirrors it to a file, so that it
 * outlives the process. Changes go through Save, which skips unchanged text and writes either at
 * once or on a worker; TakeWriteBehind later collects the worker's result. Update moves due
 * notifications from scheduled to shown and has to be called regularly for anything to be
 * delivered. ListPending and Tap need no instance and work on the file alone, and a tap left there
 * is picked up by the next Load.
 */
#include "platform/LocalNotifications.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "engine/base/FieldReader.h"
#include "engine/base/Log.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/WorkerPool.h"

namespace platform {

namespace fs = std::filesystem;
using Line = Journal::Line;

namespace {

std::int64_t UnixMs(engine::RealClock::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Sorts a copy, so the schedule keeps its own order. Equal fire times are ordered by id, which
// makes the listing the same every time.
std::vector<PendingNotification> SortedPending(const NotificationSchedule& s, const engine::RealClock& clock) {
  std::vector<ScheduledNotification> sorted = s.scheduled;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.fireUnixMs != b.fireUnixMs ? a.fireUnixMs < b.fireUnixMs : a.id < b.id;
  });
  std::vector<PendingNotification> out;
  for (const auto& n : sorted)
    out.push_back({n.id, n.channel, n.title, n.text, LocalNotifications::LocalTimeText(n.fireUnixMs, clock)});
  return out;
}

}  // namespace

Line PendingNotification::ToJson() const {
  return Line{{"id", id}, {"channel", channel}, {"title", title}, {"text", text}, {"fire", fire}};
}

// Adds the zone's offset to the instant and formats the sum with gmtime_r, so the clock passed in
// decides the zone and not the process's own setting. The offset is the one valid at that instant,
// not the present one.
std::string LocalNotifications::LocalTimeText(std::int64_t unixMs, const engine::RealClock& clock) {
  const engine::RealClock::TimePoint at{std::chrono::milliseconds(unixMs)};
  const std::int64_t offset = clock.UtcOffsetSeconds(at);
  // Rounds down for times before 1970 too: -1 ms gives (-1 - 999) / 1000 = -1, where plain
  // division would give 0.
  const std::int64_t seconds = (unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000) + offset;
  const std::time_t local = static_cast<std::time_t>(seconds);
  std::tm fields{};
  gmtime_r(&local, &fields);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
  // The sign is printed separately, so the division works on a positive number: an offset of
  // -12600 s is 210 minutes and prints as -03:30.
  const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[40];
  std::snprintf(zone, sizeof zone, "%c%02lld:%02lld", offset < 0 ? '-' : '+', static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return std::string(text) + zone;
}

LocalNotifications::LocalNotifications(fs::path dataDir, const engine::RealClock& clock, Journal& journal,
                                       engine::Log* log)
    : file_(NotificationSchedule::FileIn(dataDir)), clock_(clock), journal_(journal), log_(log) {
  Load();
}

// Fills the schedule from the file and takes out a waiting tap. An unreadable file is moved aside
// so that later saves cannot overwrite it; if even that fails, writable_ turns false and Save does
// nothing for the rest of this object's life.
void LocalNotifications::Load() {
  engine::AtomicFile::RemoveLeftovers(file_);
  try {
    // What the file holds, as its text would be: a missing file reads as the empty schedule, so a
    // first start's cancelling of nothing writes nothing either.
    schedule_ = NotificationSchedule::Read(file_);
    saved_ = schedule_.ToJson();
  } catch (const engine::FieldError& e) {
    fs::path aside = file_;
    aside += ".corrupt";
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
      writable_ = false;
      loadError_ = std::string(e.what()) + "; it could not be moved aside (" + ec.message() +
                   "), so it is left as it is and this launch keeps its notifications in memory only";
    } else {
      loadError_ = std::string(e.what()) + "; it was moved to '" + aside.string() +
                   "' and this launch starts with no notifications";
    }
    Error(loadError_);
    return;
  }
  if (schedule_.tapped) {
    const ScheduledNotification n = *schedule_.tapped;  // a copy: the schedule forgets it below
    intent_ = NotificationIntent{n.id, n.channel, n.title, n.text};
    // The tap is cleared and saved straight away, so the next launch does not report the same one
    // as opened again.
    schedule_.tapped.reset();
    journal_.Note("notify", Line{{"e", "opened"}, {"id", n.id}, {"channel", n.channel}});
    Save();
  }
}

void LocalNotifications::Error(const std::string& text) {
  journal_.Note("notify", Line{{"e", "error"}, {"s", text}});
  if (log_) log_->Write(engine::Severity::Error, "notifications: " + text);
}

// Waits for a write still running on a worker, so its failure can still be reported while the
// journal is at hand.
LocalNotifications::~LocalNotifications() { TakeWriteBehind(true); }

LocalNotifications::Batch::~Batch() {
  // Batches may nest: only the end of the last open one saves, so many changes cost one write. The
  // service has to outlive its batches.
  if (--service_->batches_ == 0) service_->Save(/*behind=*/true);
}

// Does nothing while a batch is open; the batch's end saves instead. After a failed write saved_
// keeps the old text, so the next Save with a differing schedule tries again.
void LocalNotifications::Save(bool behind) {
  if (!writable_ || batches_ > 0) return;
  // One write at a time, in order: the file ends with the latest schedule.
  TakeWriteBehind(true);
  // A change that leaves the schedule as the file holds it (a channel registered again at every
  // start) writes nothing: each write is two syncs on the start's path.
  std::string text = schedule_.ToJson();
  if (text == saved_) return;
  engine::WorkerPool& workers = engine::WorkerPool::Shared();
  if (behind && workers.size() > 0) {
    // The task holds its own copies of the path and text, so later changes to the schedule cannot
    // reach it. saved_ is updated only once the result is collected.
    behind_ = WriteBehind{workers.Run([file = file_, text] { return engine::AtomicFile::Write(file, text); }), text};
    return;
  }
  std::string fault = engine::AtomicFile::Write(file_, text);
  if (!fault.empty()) {
    Error("cannot save '" + file_.string() + "': " + fault + "; the change is kept in memory");
    return;
  }
  saved_ = std::move(text);
}

// With wait false this only polls: a write still running stays in behind_ for a later call. With
// wait true it blocks until the write ends.
void LocalNotifications::TakeWriteBehind(bool wait) {
  if (!behind_) return;
  if (!wait && behind_->fault.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  std::string fault;
  try {
    // get() rethrows what the task threw; it is turned into a fault text so that a failed write is
    // handled in one way.
    fault = behind_->fault.get();
  } catch (const std::exception& e) {
    fault = e.what();
  }
  std::string text = std::move(behind_->text);
  behind_.reset();
  if (!fault.empty()) {
    Error("cannot save '" + file_.string() + "': " + fault + "; the change is kept in memory");
    return;
  }
  saved_ = std::move(text);
}

void LocalNotifications::CancelAllNotifications() {
  // Counted before the lists are cleared, since the journal line reports how many were dropped.
  // Channels and the next id stay.
  Line counts{{"e", "cancelled"}, {"scheduled", schedule_.scheduled.size()}, {"shown", schedule_.shown.size()}};
  schedule_.scheduled.clear();
  schedule_.shown.clear();
  Save();
  journal_.Note("notify", counts);
}

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
  auto it = std::find_if(schedule_.channels.begin(), schedule_.channels.end(),
                         [&](const NotificationChannel& c) { return c.id == channel.id; });
  if (channel.id.empty() || channel.importance < 0 || channel.importance > 5) {
    Error("a channel needs an id and an importance from 0 to 5; '" + channel.id + "' was not registered");
    return;
  }
  // An id that is already registered has its channel replaced in place, so there is one entry per
  // id.
  if (it == schedule_.channels.end())
    schedule_.channels.push_back(channel);
  else
    *it = channel;
  Save();
  journal_.Note("notify", Line{{"e", "channel"}, {"id", channel.id}, {"name", channel.name},
                               {"importance", channel.importance}});
}

// Returns the new notification's id, or -1 when the channel is unknown or the ids have run out.
// Refusing at INT_MAX keeps the increment below from overflowing.
int LocalNotifications::SendNotification(const Notification& notification, const std::string& channelId) {
  if (!schedule_.FindChannel(channelId)) {
    Error("no channel '" + channelId + "' is registered; the notification '" + notification.title + "' was not sent");
    return -1;
  }
  if (schedule_.nextId == INT_MAX) {
    Error("no notification identifiers are left; the notification '" + notification.title + "' was not sent");
    return -1;
  }
  // The fire time is local wall-clock time; the schedule keeps the instant.
  const auto localNow = std::chrono::seconds(clock_.UtcOffsetSeconds(clock_.UtcNow()));
  // The offset depends on the instant, which is not known yet, so the present offset gives a first
  // estimate and the offset there is the one used. With +1 h now and +2 h on the fire date, 09:00
  // local is estimated as 08:00 UTC and stored as 07:00 UTC.
  const auto offset = std::chrono::seconds(clock_.UtcOffsetSeconds(notification.fireTime - localNow));
  ScheduledNotification n{schedule_.nextId++, channelId, notification.title, notification.text,
                          std::max<std::int64_t>(0, UnixMs(notification.fireTime - offset))};
  schedule_.scheduled.push_back(n);
  Save();
  journal_.Note("notify", Line{{"e", "scheduled"}, {"id", n.id}, {"channel", n.channel}, {"title", n.title},
                               {"text", n.text}, {"fire", LocalTimeText(n.fireUnixMs, clock_)}});
  return n.id;
}

// Collects a finished background write without blocking, then delivers what is due; a fire time
// equal to now counts as due. Notifications missed while the app was not running come out at the
// first call.
void LocalNotifications::Update() {
  TakeWriteBehind(false);
  const std::int64_t now = UnixMs(clock_.UtcNow());
  std::vector<ScheduledNotification> due;
  std::erase_if(schedule_.scheduled, [&](const ScheduledNotification& n) {
    if (n.fireUnixMs > now) return false;
    due.push_back(n);
    return true;
  });
  if (due.empty()) return;
  // Delivery follows fire time and then id: ids 7 and 3 at 1000 ms and id 5 at 900 ms come out as
  // 5, 3, 7.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.fireUnixMs != b.fireUnixMs ? a.fireUnixMs < b.fireUnixMs : a.id < b.id;
  });
  schedule_.shown.insert(schedule_.shown.end(), due.begin(), due.end());
  Save();
  for (const auto& n : due)
    journal_.Note("notify", Line{{"e", "delivered"}, {"id", n.id}, {"channel", n.channel}, {"title", n.title},
                                 {"fire", LocalTimeText(n.fireUnixMs, clock_)}});
}

std::vector<PendingNotification> LocalNotifications::Pending() const { return SortedPending(schedule_, clock_); }

// Shows what was last saved, so changes still held in memory by a running instance are not listed.
// A file that cannot be read throws to the caller; nothing is moved aside as in Load.
std::vector<PendingNotification> LocalNotifications::ListPending(const fs::path& dataDir, const engine::RealClock& clock) {
  return SortedPending(NotificationSchedule::Read(NotificationSchedule::FileIn(dataDir)), clock);
}

// Marks a scheduled or shown notification as tapped, directly in the file. A running instance
// reads the file only when constructed, so the tap is meant for the next launch. There is room for
// one tap: a later one replaces it.
void LocalNotifications::Tap(const fs::path& dataDir, int id) {
  const fs::path file = NotificationSchedule::FileIn(dataDir);
  std::error_code ec;
  if (!fs::exists(file, ec))
    throw std::runtime_error("no notification " + std::to_string(id) + ": '" + file.string() +
                             "' does not exist (nothing was ever scheduled in this data folder)");
  NotificationSchedule s = NotificationSchedule::Read(file);
  std::string known;
  for (auto* list : {&s.scheduled, &s.shown}) {
    auto it = std::find_if(list->begin(), list->end(), [&](const ScheduledNotification& n) { return n.id == id; });
    if (it != list->end()) {
      // Copied before the erase, which invalidates the iterator.
      s.tapped = *it;
      list->erase(it);
      std::string fault = engine::AtomicFile::Write(file, s.ToJson());
      if (!fault.empty()) throw std::runtime_error("cannot save '" + file.string() + "': " + fault);
      return;
    }
    // Gathers the ids of both lists for the error text, such as "4, 9", in case neither holds the
    // one asked for.
    for (const auto& n : *list) known += (known.empty() ? "" : ", ") + std::to_string(n.id);
  }
  throw std::runtime_error("no notification " + std::to_string(id) + " in '" + file.string() +
                           "'; pending or shown: " + (known.empty() ? "none" : known));
}

}  // namespace platform
