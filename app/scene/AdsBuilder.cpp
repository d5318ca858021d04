/*
 * Creates the gameAdManager object and copies the two ad unit ids from the config onto its
 * GameAdManager component.
 */
#include "app/scene/AdsBuilder.h"

#include "ads/GameAdManager.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

void BuildAds(engine::SceneBuilder& b, const AdsConfig& config) {
  b.Object("gameAdManager").With<GameAdManager>([&](GameAdManager& m) {
    m.rewardedAdUnitId = config.rewardedAdUnitId;
    m.interstitialAdUnitId = config.interstitialAdUnitId;
  });
}

}  // namespace app
