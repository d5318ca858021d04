/*
 * Reads the two ad unit ids from the "ads" object, passing each through one helper that checks its
 * form, and finishes the section once both are read.
 */
#include "app/config/AdsConfig.h"

#include "ads/GameAdManager.h"
#include "engine/base/FieldReader.h"

namespace app {

namespace {

// Called with the reader of the "ads" section, so a fault is raised against the key there.
std::string AdUnit(engine::FieldReader& game, const std::string& key) {
  std::string unit = game.Text(key);
  if (!GameAdManager::IsAdUnitId(unit))
    game.Fail(key, "must be an ad unit: 16 lower-case hexadecimal digits (0-9, a-f), got '" + engine::Excerpt(unit) + "'");
  return unit;
}

}  // namespace

AdsConfig AdsConfig::Read(engine::FieldReader& game) {
  engine::FieldReader ads = game.Object("ads");
  AdsConfig c;
  c.rewardedAdUnitId = AdUnit(ads, "rewardedAdUnitId");
  c.interstitialAdUnitId = AdUnit(ads, "interstitialAdUnitId");
  ads.Finish();
  return c;
}

}  // namespace app
