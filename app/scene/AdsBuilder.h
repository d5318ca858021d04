#pragma once
// The game's advert gateway and its two ad units.
#include <string>

namespace engine {
class FieldReader;
class SceneBuilder;
}  // namespace engine

namespace app {

// The ad units of game.json, section "ads": 16 lower-case hexadecimal digits each.
struct AdsConfig {
  std::string rewardedAdUnitId;
  std::string interstitialAdUnitId;

  static AdsConfig Read(engine::FieldReader& game);
};

void BuildAds(engine::SceneBuilder& b, const AdsConfig& config);

}  // namespace app
