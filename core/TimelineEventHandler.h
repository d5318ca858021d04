#pragma once
#include "engine/base/Channel.h"
#include "engine/scene/Component.h"

// The end-of-timeline hook: every stage timeline ends with a signal calling EndIntroAnimation.
class TimelineEventHandler : public engine::Component {
 public:
  static inline core::Channel<> OnEndIntroAnim{"TimelineEventHandler.OnEndIntroAnim"};

  void EndIntroAnimation() { OnEndIntroAnim.Raise(); }
};
