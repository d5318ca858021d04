#pragma once
#include <string>

namespace engine {
class FieldReader;
}

namespace app {

// "playerServices.rateUs" of game.json.
struct RateUsConfig {
  std::string storeUrl;  // the game's store page: an http:// or https:// address
  int stars = 5;

  static RateUsConfig Read(engine::FieldReader& rateUs);
};

}  // namespace app
