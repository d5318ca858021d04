/*
 * Forwards each call to the vibrator of whichever phone is current at that moment; the component
 * keeps no state.
 */
#include "platform/HapticFeedback.h"

#include "platform/Phone.h"

namespace platform {

bool HapticFeedback::IsSupported() const { return Phone::Current().vibrator.HasHapticEngine(); }

void HapticFeedback::Play(HapticStyle style) { Phone::Current().vibrator.PlayHaptic(style); }

}  // namespace platform
