// Feeds arbitrary text to the notification schedule's reader (notifications.json). A refusal
// (FieldError) is the expected answer to nearly every input; a schedule that is accepted must write
// back to text that reads as the same schedule, and every fire time in it must show as a local
// time (the conversion once overflowed on times past the year 2262).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/FieldReader.h"
#include "engine/time/Clock.h"
#include "platform/LocalNotifications.h"
#include "platform/NotificationSchedule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::NotificationSchedule schedule;
  try {
    schedule = platform::NotificationSchedule::Parse(text, "fuzz");
  } catch (const engine::FieldError&) {
    return 0;
  }
  if (platform::NotificationSchedule::Parse(schedule.ToJson(), "fuzz-again") != schedule) std::abort();
  static engine::SystemClock clock;
  for (const auto* list : {&schedule.scheduled, &schedule.shown})
    for (const auto& n : *list)
      if (platform::LocalNotifications::LocalTimeText(n.fireUnixMs, clock).empty()) std::abort();
  return 0;
}
