#pragma once
// The player services' managers: the haptics switch, the vibration manager, the rate-us manager
// and the reminders, with the values of game.json's "playerServices" section (the panels and the
// effects have builders of their own and read their parts of the same section).
#include <cstdint>

#include "app/scene/EffectsBuilder.h"
#include "app/scene/RateUsPanelBuilder.h"

class PanelRateUsAndroid;

namespace engine {
class FieldReader;
class SceneBuilder;
}  // namespace engine

namespace app {

// The four pulse lengths of the vibration manager, in milliseconds.
struct VibrationConfig {
  std::int64_t successDuration = 20;
  std::int64_t impactLightDuration = 20;
  std::int64_t impactHeavyDuration = 20;
  std::int64_t failureDuration = 20;

  static VibrationConfig Read(engine::FieldReader& vibration);
};

// game.json's "playerServices": {"vibration": {…}, "rateUs": {…}, "moneyRain": {…}, "heartParticle": {…}}.
struct ServicesConfig {
  VibrationConfig vibration;
  RateUsConfig rateUs;
  EffectConfig moneyRain;
  EffectConfig heartParticle;

  static ServicesConfig Read(engine::FieldReader& game);
};

// The managers as root objects. The vibration manager is built only when no earlier scene left
// one behind (it survives scene loads, and the first one stays the only one).
void BuildServices(engine::SceneBuilder& b, const ServicesConfig& config, PanelRateUsAndroid* panelRateUsAndroid);

}  // namespace app
