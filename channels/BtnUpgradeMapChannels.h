#pragma once
// The channels BtnUpgradeMap raises (the home's next-map button). BtnUpgradeMap takes them in, so they read BtnUpgradeMap::On… wherever
// BtnUpgradeMap is known; a listener includes this header alone and reads them as BtnUpgradeMapChannels::On….
#include "engine/base/Channel.h"

struct BtnUpgradeMapChannels {
  static inline engine::Channel<int> OnUpgradedMapWithMoney{"BtnUpgradeMap.OnUpgradedMapWithMoney"};
  static inline engine::Channel<> OnUpgradeMapButtonPressed{"BtnUpgradeMap.OnUpgradeMapButtonPressed"};
};
