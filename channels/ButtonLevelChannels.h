#pragma once
// The channels ButtonLevel raises (a level button of the level select). ButtonLevel takes them in, so they read ButtonLevel::On… wherever
// ButtonLevel is known; a listener includes this header alone and reads them as ButtonLevelChannels::On….
#include "engine/base/Channel.h"

struct ButtonLevelChannels {
  static inline engine::Channel<int> OnSelectDirectLevel{"ButtonLevel.OnSelectDirectLevel"};
};
