#pragma once
// The channels EnergyManager raises (energy). EnergyManager takes them in, so they read EnergyManager::On… wherever
// EnergyManager is known; a listener includes this header alone and reads them as EnergyManagerChannels::On….
#include "engine/base/Channel.h"

struct EnergyManagerChannels {
  static inline engine::Channel<int, int, bool> OnEnergyAmountUpdated{"EnergyManager.OnEnergyAmountUpdated"};
  // Raised by a refill check that added nothing: seconds until the next unit, and whether one is due.
  static inline engine::Channel<int, bool> OnEnergyFillCounterUpdated{"EnergyManager.OnEnergyFillCounterUpdated"};
};
