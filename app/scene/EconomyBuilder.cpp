/*
 * Creates one object for money and one for energy; the config's two money amounts go to the
 * currency manager, while the energy manager gets no settings here.
 */
#include "app/scene/EconomyBuilder.h"

#include "economy/CurrencyManager.h"
#include "economy/EnergyManager.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

void BuildEconomy(engine::SceneBuilder& b, const EconomyConfig& config) {
  b.Object("currencyManager").With<CurrencyManager>([&](CurrencyManager& m) {
    m.earningMoneyAmountForLevelPass = config.earningMoneyAmountForLevelPass;
    m.moneyAmountForContinueButton = config.moneyAmountForContinueButton;
  });
  b.Object("energyManager").With<EnergyManager>();
}

}  // namespace app
