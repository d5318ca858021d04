/*
 * Loads the haptics switch from the preferences, flips it on each press reported by the settings
 * panel, stores it and tells the listeners. Awake must read the value before Start raises it.
 */
#include "services/SettingsManager.h"

#include <algorithm>
#include <limits>

#include "channels/PanelSettingsChannels.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/World.h"

namespace {

constexpr const char* kKey = "isHapticEnabled";

// Read whole: a value beyond 32 bits must read as "not 1" (off), not as some cut-off number.
std::int32_t ReadSwitch(const engine::PrefsStore& prefs) {
  const std::int64_t stored = prefs.GetInt64(kKey, 1);
  // Clamping makes 4294967297 read as 2147483647, which is off; a plain cast to 32 bits would cut
  // it to 1, which is on.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(stored, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void SettingsManager::Awake() {
  world().SetService(this);
  isHapticEnabled = ReadSwitch(runtime().prefs);
  subscriptions_.Join<&SettingsManager::ChangeHapticState>(PanelSettingsChannels::OnHapticButtonPressed, this);
}

void SettingsManager::Start() { OnChangeHapticState.Raise(IsHapticEnabled()); }

void SettingsManager::ChangeHapticState() {
  isHapticEnabled = isHapticEnabled != 1 ? 1 : 0;
  runtime().prefs.SetInt(kKey, isHapticEnabled);
  OnChangeHapticState.Raise(isHapticEnabled == 1);
}
