/*
 * Turns vibration and haptic requests into stored records and journal lines, stamped with the time
 * last given to Update.
 */
#include "platform/Vibrator.h"

#include <array>

namespace platform {

const char* ToString(HapticStyle style) {
  constexpr std::array<const char*, 7> names = {"Selection",   "Success",      "Warning",    "Failure",
                                                "LightImpact", "MediumImpact", "HeavyImpact"};
  // Indexed by the enumerator's value, so the names must keep the enum's order: Warning is 2 and
  // gives the third name.
  return names[static_cast<std::size_t>(style)];
}

void Vibrator::Vibrate(std::int64_t milliseconds) {
  Pulse pulse{milliseconds, now_, hasVibrator_ && milliseconds > 0};
  pulses_.push_back(pulse);
  journal_.Note("vibrate", Journal::Line{{"ms", milliseconds}, {"unscaled", now_}, {"felt", pulse.felt}});
}

void Vibrator::PlayHaptic(HapticStyle style) {
  Haptic haptic{style, now_, hasHapticEngine_};
  haptics_.push_back(haptic);
  journal_.Note("vibrate", Journal::Line{{"haptic", ToString(style)}, {"unscaled", now_}, {"felt", haptic.felt}});
}

}  // namespace platform
