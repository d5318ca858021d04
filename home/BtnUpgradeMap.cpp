/*
 * Offers the next map for money or an advert: Init sets price, state and picture, and a tap ends
 * in OnUpgradeMapButtonPressed once paid or watched.
 */
#include "home/BtnUpgradeMap.h"

#include "ads/GameAdManager.h"
#include "economy/CurrencyManager.h"
#include "home/BtnMetaUpgrade.h"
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
    // Paid only while this button still offers the map for an advert, on the home.
    auto self = RefTo(this);
    GameAdManager::Asker asker{[self] {
                                 return self && self->gameObject().activeInHierarchy() &&
                                        self->state == EBtnUpgradeMapState::UpgradeWithReward;
                               },
                               BtnMetaUpgrade::HomePanel(world()), &gameObject()};
    GameAdManager::DisplayRewarded("UpgradeMapButton", std::move(asker), GameAdManager::RewardedCallback(this, [](bool watched) {
                                     // Without a watched advert nothing is raised and the map
                                     // level stays.
                                     if (watched) OnUpgradeMapButtonPressed.Raise();
                                   }));
    return;
  }
  const CurrencyManager* money = world().Service<CurrencyManager>();
  if (!money || money->money < price) return;
  // The price goes first, because the second raise lets the home publish again and the bar picks
  // its faces from the balance then: with 250 and a price of 200 it must see 50.
  OnUpgradedMapWithMoney.Raise(price);
  OnUpgradeMapButtonPressed.Raise();
}
