/*
 * Reads the two money amounts from the "economy" object as whole numbers with bounds 0 to 1000000,
 * a range that fits the narrowing to int.
 */
#include "app/config/EconomyConfig.h"

#include "engine/base/FieldReader.h"

namespace app {

EconomyConfig EconomyConfig::Read(engine::FieldReader& game) {
  engine::FieldReader economy = game.Object("economy");
  EconomyConfig c;
  c.earningMoneyAmountForLevelPass = static_cast<int>(economy.Int("earningMoneyAmountForLevelPass", 0, 1000000));
  c.moneyAmountForContinueButton = static_cast<int>(economy.Int("moneyAmountForContinueButton", 0, 1000000));
  economy.Finish();
  return c;
}

}  // namespace app
