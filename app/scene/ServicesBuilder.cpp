#include "app/scene/ServicesBuilder.h"

#include "engine/base/FieldReader.h"
#include "engine/scene/SceneBuilder.h"
#include "services/MobileNotification.h"
#include "services/RateUsManager.h"
#include "services/SettingsManager.h"
#include "services/VibrationManager.h"

namespace app {

namespace {
constexpr long long kLongestPulse = 10000;  // ms: a phone's vibration is a tick, never a buzz of minutes
}  // namespace

VibrationConfig VibrationConfig::Read(engine::FieldReader& vibration) {
  VibrationConfig c;
  c.successDuration = vibration.Int("successDuration", 0, kLongestPulse);
  c.impactLightDuration = vibration.Int("impactLightDuration", 0, kLongestPulse);
  c.impactHeavyDuration = vibration.Int("impactHeavyDuration", 0, kLongestPulse);
  c.failureDuration = vibration.Int("failureDuration", 0, kLongestPulse);
  vibration.Finish();
  return c;
}

ServicesConfig ServicesConfig::Read(engine::FieldReader& game) {
  engine::FieldReader services = game.Object("playerServices");
  ServicesConfig c;
  engine::FieldReader vibration = services.Object("vibration");
  c.vibration = VibrationConfig::Read(vibration);
  engine::FieldReader rateUs = services.Object("rateUs");
  c.rateUs = RateUsConfig::Read(rateUs);
  engine::FieldReader moneyRain = services.Object("moneyRain");
  c.moneyRain = EffectConfig::Read(moneyRain);
  engine::FieldReader heartParticle = services.Object("heartParticle");
  c.heartParticle = EffectConfig::Read(heartParticle);
  services.Finish();
  return c;
}

void BuildServices(engine::SceneBuilder& b, const ServicesConfig& config, PanelRateUsAndroid* panelRateUsAndroid) {
  b.Object("settingsManager").With<SettingsManager>();
  if (!b.world().FindObjectOfType<VibrationManager>(true)) {
    b.Object("vibrationManager").With<VibrationManager>([&](VibrationManager& m) {
      m.successDuration = config.vibration.successDuration;
      m.impactLightDuration = config.vibration.impactLightDuration;
      m.impactHeavyDuration = config.vibration.impactHeavyDuration;
      m.failureDuration = config.vibration.failureDuration;
    });
  }
  b.Object("rateUsManager").With<RateUsManager>([&](RateUsManager& m) {
    m.panelRateUsAndroid = panelRateUsAndroid;
    m.storeUrl = config.rateUs.storeUrl;
  });
  b.Object("mobileNotification").With<MobileNotification>();
}

}  // namespace app
