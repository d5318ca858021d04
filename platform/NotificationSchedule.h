#pragma once
// NotificationSchedule: what the local notification service keeps on disk in the data folder
// ("notifications.json", format in docs/notification-schedule.md): the registered channels, the
// notifications waiting for their fire time, those delivered and still on display, the one the
// player tapped (it opens the app at its next start), and the next identifier to hand out.
// Fire times are UTC milliseconds since 1970. Reading is strict: a file that does not match the
// format throws engine::FieldError naming the file and the field, and is never half-read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // 0 (none) to 5 (max); 4 is high
  friend bool operator==(const NotificationChannel&, const NotificationChannel&) = default;
};

struct ScheduledNotification {
  int id = 0;
  std::string channel;
  std::string title;
  std::string text;
  std::int64_t fireUnixMs = 0;
  friend bool operator==(const ScheduledNotification&, const ScheduledNotification&) = default;
};

struct NotificationSchedule {
  static constexpr int kVersion = 1;
  // The file is read only as a regular file of at most this size.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
  // The latest fire time read (2250-01-01 00:00 UTC): the clock's own range ends in 2200, and times
  // past 2262 do not fit the clock's nanoseconds.
  static constexpr std::int64_t kMaxFireUnixMs = 8835955200000;

  int nextId = 1;
  std::vector<NotificationChannel> channels;
  std::vector<ScheduledNotification> scheduled;  // not yet delivered, in the order they were sent
  std::vector<ScheduledNotification> shown;      // delivered and on display, oldest first
  std::optional<ScheduledNotification> tapped;   // opens the app at its next start

  static std::filesystem::path FileIn(const std::filesystem::path& dataDir) { return dataDir / "notifications.json"; }
  // An empty schedule when the file does not exist; throws engine::FieldError for anything unreadable.
  static NotificationSchedule Read(const std::filesystem::path& file);
  static NotificationSchedule Parse(std::string_view text, const std::string& origin);
  std::string ToJson() const;

  const NotificationChannel* FindChannel(const std::string& id) const;
  friend bool operator==(const NotificationSchedule&, const NotificationSchedule&) = default;
};

}  // namespace platform
