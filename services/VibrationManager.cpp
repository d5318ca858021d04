/*
 * Turns requests for a pulse into calls on the phone's vibrator, after asking the settings manager
 * whether haptics are on. Awake settles which manager survives, and Instance finds one if none is
 * known yet. Each public pulse method passes through IsEnabled, which also repairs a lost settings
 * reference.
 */
#include "services/VibrationManager.h"

#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/World.h"
#include "platform/HapticFeedback.h"
#include "platform/Phone.h"

engine::Ref<VibrationManager> VibrationManager::_instance;

namespace {

// Defined for its side effect: initialising it registers ResetStatics, which empties the
// process-wide reference.
const bool kStaticsRegistered = engine::StaticState::Register("VibrationManager", &VibrationManager::ResetStatics);

SettingsManager* FindSettingsManager(const engine::World& world) {
  if (auto* found = world.Service<SettingsManager>()) return found;
  return world.FindObjectOfType<SettingsManager>(true);
}

}  // namespace

void VibrationManager::ResetStatics() { _instance.Reset(); }

VibrationManager* VibrationManager::Instance() {
  if (!_instance && engine::Runtime::HasCurrent())
    _instance = engine::Runtime::Current().world.FindObjectOfType<VibrationManager>();
  return _instance.get();
}

void VibrationManager::Awake() {
  settingsManager = FindSettingsManager(world());
  if (_instance && _instance.get() != this) {
    world().Destroy(&gameObject());
    // Leaving here keeps a duplicate from replacing _instance or being marked to survive scene
    // loads.
    return;
  }
  _instance = this;
  world().DontDestroyOnLoad(&gameObject());
  // Present for devices with a haptic engine, as the platform expects; the game never plays it.
  if (!GetComponent<platform::HapticFeedback>()) gameObject().AddComponent<platform::HapticFeedback>();
  _settingsManager = FindSettingsManager(world());
}

bool VibrationManager::IsEnabled(engine::Ref<SettingsManager>& manager) {
  // The reference parameter stores the found manager in the caller's own field, so later calls
  // skip the search.
  if (!manager) manager = FindSettingsManager(world());
  return manager && manager->IsHapticEnabled();
}

void VibrationManager::Vibrate(std::int64_t milliseconds) {
  if (platform::Phone::HasCurrent()) platform::Phone::Current().vibrator.Vibrate(milliseconds);
}

void VibrationManager::VibrateLight() {
  if (IsEnabled(settingsManager) && IsEnabled(_settingsManager)) Vibrate(impactLightDuration);
}

void VibrationManager::VibrateHeavy() {
  if (IsEnabled(_settingsManager)) Vibrate(impactHeavyDuration);
}

void VibrationManager::VibrateFailure() {
  if (IsEnabled(_settingsManager)) Vibrate(failureDuration);
}

void VibrationManager::VibrateSuccess() {
  if (IsEnabled(_settingsManager)) StartRoutine(_VibrateSuccessRoutine());
}

engine::Co VibrationManager::_VibrateSuccessRoutine() {
  // The switch is asked again when the routine begins, in addition to the check in VibrateSuccess.
  if (!IsEnabled(_settingsManager)) co_return;
  Vibrate(successDuration);
  engine::WaitForSeconds apart{0.1};
  co_await apart;
  Vibrate(successDuration);
}
