#pragma once
// The channels SkinManager raises (the skin catalogue). SkinManager takes them in, so they read SkinManager::On… wherever
// SkinManager is known; a listener includes this header alone and reads them as SkinManagerChannels::On….
#include "engine/base/Channel.h"

struct SkinManagerChannels {
  static inline engine::Channel<> OnNewSkinSelected{"SkinManager.OnNewSkinSelected"};
  static inline engine::Channel<> OnOpenedNewSkinFromSkinRewardPanel{"SkinManager.OnOpenedNewSkinFromSkinRewardPanel"};
  // A run of levels ended on a skin the player owns: its prize is this much money instead (the
  // money pays it), raised by the grant before OnOpenedNewSkinFromSkinRewardPanel.
  static inline engine::Channel<int> OnPrizeMoneyInsteadOfSkin{"SkinManager.OnPrizeMoneyInsteadOfSkin"};
};
