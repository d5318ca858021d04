#pragma once
#include <string>

namespace engine {
class FieldReader;
}

namespace app {

// The ad units of game.json, section "ads": 16 lower-case hexadecimal digits each.
struct AdsConfig {
  std::string rewardedAdUnitId;
  std::string interstitialAdUnitId;

  static AdsConfig Read(engine::FieldReader& game);
};

}  // namespace app
