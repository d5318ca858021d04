#pragma once
// The channels PanelSettings raises (the settings panel). PanelSettings takes them in, so they read PanelSettings::On… wherever
// PanelSettings is known; a listener includes this header alone and reads them as PanelSettingsChannels::On….
#include "engine/base/Channel.h"

struct PanelSettingsChannels {
  static inline engine::Channel<> OnHapticButtonPressed{"PanelSettings.OnHapticButtonPressed"};
  static inline engine::Channel<> OnSettingsPanelClosed{"PanelSettings.OnSettingsPanelClosed"};
};
