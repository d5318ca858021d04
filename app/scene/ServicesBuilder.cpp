/*
 * Creates the player services' managers on objects of their own and hands them their settings. The
 * rating panel must be built first, since its pointer goes straight into the rate-us manager.
 */
#include "app/scene/ServicesBuilder.h"

#include "engine/scene/SceneBuilder.h"
#include "services/MobileNotification.h"
#include "services/RateUsManager.h"
#include "services/SettingsManager.h"
#include "services/VibrationManager.h"

namespace app {

void BuildServices(engine::SceneBuilder& b, const ServicesConfig& config, PanelRateUsAndroid* panelRateUsAndroid) {
  b.Object("settingsManager").With<SettingsManager>();
  // When a manager is found, the whole block is skipped, so it keeps the durations it already has
  // and this config's values are not applied.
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
