#pragma once
// The channels BtnMetaUpgrade raises (a home upgrade button). BtnMetaUpgrade takes them in, so they read BtnMetaUpgrade::On… wherever
// BtnMetaUpgrade is known; a listener includes this header alone and reads them as BtnMetaUpgradeChannels::On….
#include "engine/base/Channel.h"

struct BtnMetaUpgradeChannels {
  static inline engine::Channel<int> OnUpgradeMetaObjectButtonPressed{"BtnMetaUpgrade.OnUpgradeMetaObjectButtonPressed"};
  static inline engine::Channel<int> OnUpgradedWithMoney{"BtnMetaUpgrade.OnUpgradedWithMoney"};
};
