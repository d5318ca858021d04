/*
 * Reads the "playerServices" section by handing each nested object to the type that owns its keys,
 * then fills the pictures in a separate step. Read() must come first, since LoadScreenPictures()
 * needs both the file name and the picture names it stores. The sprites then come from one bundle,
 * shared by the icons and the two effects.
 */
#include "app/config/ServicesConfig.h"

#include "app/config/BuiltInPictures.h"
#include "engine/base/FieldReader.h"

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
  // The nested Read() functions take a non-const reference, so each nested reader is a named
  // local.
  engine::FieldReader vibration = services.Object("vibration");
  c.vibration = VibrationConfig::Read(vibration);
  engine::FieldReader rateUs = services.Object("rateUs");
  c.rateUs = RateUsConfig::Read(rateUs);
  c.picturesFile = services.Text("picturesFile");
  // LoadScreenPictures() joins this name to the assets folder; a plain name such as "screen" has
  // no separator that could lead out of it.
  if (!engine::IsPlainFileName(c.picturesFile))
    services.Fail("picturesFile", "'" + engine::Excerpt(c.picturesFile) + "' is not a plain file name ([A-Za-z0-9._-]+, not starting with '.')");
  engine::FieldReader icons = services.Object("icons");
  c.icons = ScreenIcons::Read(icons);
  engine::FieldReader moneyRain = services.Object("moneyRain");
  c.moneyRain = EffectConfig::Read(moneyRain);
  engine::FieldReader heartParticle = services.Object("heartParticle");
  c.heartParticle = EffectConfig::Read(heartParticle);
  services.Finish();
  return c;
}

std::vector<EffectConfig::Fault> ServicesConfig::TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find,
                                                              const std::string& source) {
  // The order decides which fault is shown at start, because TakeBuiltInPictures() throws for the
  // first one: a missing icon comes before a missing piece of either effect.
  std::vector<EffectConfig::Fault> faults = icons.TakePictures(find, "playerServices.icons", source);
  for (auto& f : moneyRain.TakePictures(find, "playerServices.moneyRain", source)) faults.push_back(std::move(f));
  for (auto& f : heartParticle.TakePictures(find, "playerServices.heartParticle", source)) faults.push_back(std::move(f));
  return faults;
}

// On a throw for a missing picture, the pictures that were found have already been replaced in
// `config`.
void LoadScreenPictures(const std::filesystem::path& assetsDir, ServicesConfig& config) {
  TakeBuiltInPictures(assetsDir / config.picturesFile, "the screen's pictures", config);
}

}  // namespace app
