#pragma once
// The channels PanelRateUsAndroid raises (the rating prompt). PanelRateUsAndroid takes them in, so they read PanelRateUsAndroid::On… wherever
// PanelRateUsAndroid is known; a listener includes this header alone and reads them as PanelRateUsAndroidChannels::On….
#include "engine/base/Channel.h"

struct PanelRateUsAndroidChannels {
  static inline engine::Channel<> OnRateUsButtonPressed{"PanelRateUsAndroid.OnRateUsButtonPressed"};
  static inline engine::Channel<> OnNoThanksButtonPressed{"PanelRateUsAndroid.OnNoThanksButtonPressed"};
};
