#pragma once
// The one place that makes the device vibrate, and only while the haptics switch is on. The game
// calls VibrateLight (through LightTick, at the end of most button handlers); the heavy, failure
// and success pulses are there for the scene. VibrateSuccess is two pulses 0.1 s apart on the game
// clock; the second one does not look at the switch again.
//
// One manager per process: the first one created keeps itself across scene loads and is the
// Instance; a later one destroys its own object. A settings manager that has gone (a scene load)
// is looked up again in the current scene; with none, nothing vibrates. Pulses go to the phone's
// vibrator; with no phone running nothing happens, as on a device without a vibrator.
#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "services/SettingsManager.h"

class VibrationManager : public engine::Component {
 public:
  std::int64_t successDuration = 20;      // milliseconds, each of the two success pulses
  std::int64_t impactLightDuration = 20;
  std::int64_t impactHeavyDuration = 20;
  std::int64_t failureDuration = 20;
  engine::Ref<SettingsManager> _settingsManager;
  engine::Ref<SettingsManager> settingsManager;

  // The manager of this process: found in the current scene the first time it is asked for;
  // null when there is none (or no runtime).
  static VibrationManager* Instance();
  static void ResetStatics();

  void VibrateLight();
  void VibrateHeavy();
  void VibrateFailure();
  void VibrateSuccess();

 protected:
  void Awake() override;

 private:
  // Defined with its reset registration in the source file.
  static engine::Ref<VibrationManager> _instance;

  bool IsEnabled(engine::Ref<SettingsManager>& manager);
  void Vibrate(std::int64_t milliseconds);
  engine::Co _VibrateSuccessRoutine();
};
