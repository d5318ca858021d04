#pragma once
// The channels CurrencyManager raises (money). CurrencyManager takes them in, so they read CurrencyManager::On… wherever
// CurrencyManager is known; a listener includes this header alone and reads them as CurrencyManagerChannels::On….
#include "engine/base/Channel.h"

struct CurrencyManagerChannels {
  // Raised after a priced spend only (not after a reward or a continue), with the new balance.
  static inline engine::Channel<int> OnMoneyAmountUpdated{"CurrencyManager.OnMoneyAmountUpdated"};
};
