#pragma once
// The one player setting, haptic feedback on or off, kept under "isHapticEnabled" (absent: on).
// Only a stored 1 means on, so a damaged value switches haptics off rather than on; the next flip
// then stores 1. Every flip is written at once and announced on OnChangeHapticState, which is also
// raised once before the first frame so the settings panel starts with the right look.
#include <cstdint>

#include "channels/SettingsManagerChannels.h"
#include "core/Subscriptions.h"
#include "engine/scene/Component.h"

class SettingsManager : public engine::Component, public SettingsManagerChannels {
 public:
  std::int32_t isHapticEnabled = 1;

  bool IsHapticEnabled() const { return isHapticEnabled == 1; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ChangeHapticState();
  core::Subscriptions subscriptions_{*this};
};
