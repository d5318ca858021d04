#pragma once
// The game's advert gateway and its two ad units.
#include "app/config/AdsConfig.h"

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildAds(engine::SceneBuilder& b, const AdsConfig& config);

}  // namespace app
