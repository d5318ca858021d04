#pragma once
#include "channels/TimelineEventHandlerChannels.h"
#include "engine/scene/Component.h"

// The end-of-timeline hook: every stage timeline ends with a signal calling EndIntroAnimation.
class TimelineEventHandler : public engine::Component, public TimelineEventHandlerChannels {
 public:
  void EndIntroAnimation() { OnEndIntroAnim.Raise(); }
};
