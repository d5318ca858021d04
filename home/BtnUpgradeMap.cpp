/*
 * Shows the map button with its money or advert picture and, on a tap, announces the map upgrade
 * once it is paid for or the advert was watched. Init must set the price and state first, as the
 * tap relies on both.
 */
#include "home/BtnUpgradeMap.h"

#include "ads/GameAdManager.h"
#include "economy/CurrencyManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void BtnUpgradeMap::Init(int newPrice, EBtnUpgradeMapState newState) {
  price = newPrice;
  state = newState;
  if (!image) image = GetComponent<engine::Image>();
  if (image) image->sprite = state == EBtnUpgradeMapState::UpgradeWithReward ? upgradeWithAd : upgradeWithMoney;
}

void BtnUpgradeMap::BtnMapUpgrade() {
  if (state == EBtnUpgradeMapState::UpgradeWithReward) {
    GameAdManager::DisplayRewarded("UpgradeMapButton", GameAdManager::RewardedCallback(this, [](bool watched) {
                                     if (watched) OnUpgradeMapButtonPressed.Raise();
                                   }));
    return;
  }
  const CurrencyManager* money = world().Service<CurrencyManager>();
  // Payment is raised before the upgrade, so listeners to the second channel run after those that
  // handle the money.
  if (!money || money->money < price) return;
  OnUpgradedMapWithMoney.Raise(price);
  OnUpgradeMapButtonPressed.Raise();
}
