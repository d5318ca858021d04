#pragma once
// The channels ButtonSkinChange raises (a skin button of the shop). ButtonSkinChange takes them in, so they read ButtonSkinChange::On… wherever
// ButtonSkinChange is known; a listener includes this header alone and reads them as ButtonSkinChangeChannels::On….
#include "engine/base/Channel.h"

struct ButtonSkinChangeChannels {
  static inline engine::Channel<int> OnSkinButtonPressed{"ButtonSkinChange.OnSkinButtonPressed"};
  static inline engine::Channel<int> OnOpenSkinWithMoney{"ButtonSkinChange.OnOpenSkinWithMoney"};
};
