#pragma once
// The channels PanelNewSkinUnlock raises (the new-skin panel). PanelNewSkinUnlock takes them in, so they read PanelNewSkinUnlock::On… wherever
// PanelNewSkinUnlock is known; a listener includes this header alone and reads them as PanelNewSkinUnlockChannels::On….
#include "engine/base/Channel.h"

struct PanelNewSkinUnlockChannels {
  static inline engine::Channel<> OnOpenNewSkinFromRewardPanel{"PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel"};
};
