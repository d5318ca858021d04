/*
 * Moves two money amounts from the economy section of game.json onto the currency manager, and
 * creates the energy manager beside it with no settings from the file.
 */
#include "app/scene/EconomyBuilder.h"

#include "economy/CurrencyManager.h"
#include "economy/EnergyManager.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

EconomyConfig EconomyConfig::Read(engine::FieldReader& game) {
  engine::FieldReader economy = game.Object("economy");
  EconomyConfig c;
  // The bounds passed to Int, 0 to 1000000, fit an int, so the narrowing cast loses nothing.
  c.earningMoneyAmountForLevelPass = static_cast<int>(economy.Int("earningMoneyAmountForLevelPass", 0, 1000000));
  c.moneyAmountForContinueButton = static_cast<int>(economy.Int("moneyAmountForContinueButton", 0, 1000000));
  economy.Finish();
  return c;
}

void BuildEconomy(engine::SceneBuilder& b, const EconomyConfig& config) {
  b.Object("currencyManager").With<CurrencyManager>([&](CurrencyManager& m) {
    m.earningMoneyAmountForLevelPass = config.earningMoneyAmountForLevelPass;
    m.moneyAmountForContinueButton = config.moneyAmountForContinueButton;
  });
  b.Object("energyManager").With<EnergyManager>();
}

}  // namespace app
