/*
 * Takes the offset from localtime_r, which fills a local struct, not shared static storage.
 */
#include "engine/time/Clock.h"

#include <ctime>

namespace engine {

std::int64_t SystemClock::UtcOffsetSeconds(TimePoint at) const {
  std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

}  // namespace engine
