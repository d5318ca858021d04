#pragma once
// The channels TimelineEventHandler raises (the timelines' end signal). TimelineEventHandler takes them in, so they read TimelineEventHandler::On… wherever
// TimelineEventHandler is known; a listener includes this header alone and reads them as TimelineEventHandlerChannels::On….
#include "engine/base/Channel.h"

struct TimelineEventHandlerChannels {
  static inline engine::Channel<> OnEndIntroAnim{"TimelineEventHandler.OnEndIntroAnim"};
};
