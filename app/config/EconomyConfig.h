#pragma once

namespace engine {
class FieldReader;
}

namespace app {

// The economy's keys of game.json, section "economy". Energy's maximum and period are the game's
// own, not configuration.
struct EconomyConfig {
  int earningMoneyAmountForLevelPass = 100;  // a passed level's reward (four times after the advert)
  int moneyAmountForContinueButton = 150;    // continuing a failed stage

  static EconomyConfig Read(engine::FieldReader& game);
};

}  // namespace app
