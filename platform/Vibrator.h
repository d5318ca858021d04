#pragma once
// Vibrator: the phone's vibration motor and, on devices that have one, its haptic engine. Every
// request is kept (duration or style, the unscaled time of the frame, whether the device could
// play it) and reported to the journal as a "vibrate" line. A device without a vibrator takes the
// call and does nothing, as a phone does: callers are never told. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Journal.h"

namespace platform {

enum class HapticStyle { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };
const char* ToString(HapticStyle style);  // the enumerator's name

class Vibrator {
 public:
  struct Pulse {
    std::int64_t milliseconds = 0;
    double at = 0;  // unscaled seconds
    bool felt = false;
    friend bool operator==(const Pulse&, const Pulse&) = default;
  };
  struct Haptic {
    HapticStyle style = HapticStyle::Selection;
    double at = 0;
    bool felt = false;
    friend bool operator==(const Haptic&, const Haptic&) = default;
  };

  Vibrator(bool hasVibrator, bool hasHapticEngine, Journal& journal)
      : hasVibrator_(hasVibrator), hasHapticEngine_(hasHapticEngine), journal_(journal) {}
  Vibrator(const Vibrator&) = delete;
  Vibrator& operator=(const Vibrator&) = delete;

  // The platform call: vibrate for a duration (nothing is felt for 0 or less).
  void Vibrate(std::int64_t milliseconds);
  // The haptic-feedback component's call.
  void PlayHaptic(HapticStyle style);

  // The frame loop: the time that the requests of this frame carry.
  void Update(double unscaledNow) { now_ = unscaledNow; }

  bool HasVibrator() const { return hasVibrator_; }
  bool HasHapticEngine() const { return hasHapticEngine_; }
  const std::vector<Pulse>& pulses() const { return pulses_; }
  const std::vector<Haptic>& haptics() const { return haptics_; }

 private:
  bool hasVibrator_;
  bool hasHapticEngine_;
  Journal& journal_;
  double now_ = 0;
  std::vector<Pulse> pulses_;
  std::vector<Haptic> haptics_;
};

}  // namespace platform
