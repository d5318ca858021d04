#pragma once
// The channels PanelSkins raises (the skin shop). PanelSkins takes them in, so they read PanelSkins::On… wherever
// PanelSkins is known; a listener includes this header alone and reads them as PanelSkinsChannels::On….
#include "engine/base/Channel.h"

struct PanelSkinsChannels {
  static inline engine::Channel<> OnPanelSkinsOpen{"PanelSkins.OnPanelSkinsOpen"};
  static inline engine::Channel<> OnPanelSkinsClose{"PanelSkins.OnPanelSkinsClose"};
};
