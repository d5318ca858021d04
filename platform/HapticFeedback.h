#pragma once
// HapticFeedback: the platform's haptic-feedback component for devices with a haptic engine. It
// plays its styles through the current phone's vibrator; on a device without the engine a style
// is taken and not felt. Needs a live platform::Phone.
#include "engine/scene/Component.h"
#include "platform/Vibrator.h"

namespace platform {

class HapticFeedback : public engine::Component {
 public:
  bool IsSupported() const;
  void Play(HapticStyle style);
};

}  // namespace platform
