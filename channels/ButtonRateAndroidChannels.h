#pragma once
// The channels ButtonRateAndroid raises (a star of the rating prompt). ButtonRateAndroid takes them in, so they read ButtonRateAndroid::On… wherever
// ButtonRateAndroid is known; a listener includes this header alone and reads them as ButtonRateAndroidChannels::On….
#include "engine/base/Channel.h"

struct ButtonRateAndroidChannels {
  static inline engine::Channel<int> OnRateStartButtonPressed{"ButtonRateAndroid.OnRateStartButtonPressed"};
};
