#pragma once
// The channels SettingsManager raises (the settings). SettingsManager takes them in, so they read SettingsManager::On… wherever
// SettingsManager is known; a listener includes this header alone and reads them as SettingsManagerChannels::On….
#include "engine/base/Channel.h"

struct SettingsManagerChannels {
  static inline engine::Channel<bool> OnChangeHapticState{"SettingsManager.OnChangeHapticState"};
};
