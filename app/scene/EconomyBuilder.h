#pragma once
// Money and energy: one manager each (the skin catalogue has its own builder, SkinsBuilder).
namespace engine {
class FieldReader;
class SceneBuilder;
}  // namespace engine

namespace app {

// The economy's keys of game.json, section "economy". Energy's maximum and period are the game's
// own, not configuration.
struct EconomyConfig {
  int earningMoneyAmountForLevelPass = 100;  // a passed level's reward (four times after the advert)
  int moneyAmountForContinueButton = 150;    // continuing a failed stage

  static EconomyConfig Read(engine::FieldReader& game);
};

void BuildEconomy(engine::SceneBuilder& b, const EconomyConfig& config);

}  // namespace app
