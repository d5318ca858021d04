#include "home/BtnMetaUpgrade.h"

#include "ads/GameAdManager.h"
#include "economy/CurrencyManager.h"
#include "engine/scene/World.h"
#include "home/MetaPlaceManager.h"
#include "services/LightTick.h"

// The screen that holds the bar: it takes no tap in the paused second after the bar's advert.
engine::GameObject* BtnMetaUpgrade::HomePanel(engine::World& world) {
  const MetaPlaceManager* home = world.FindObjectOfType<MetaPlaceManager>();
  return home ? home->homePanel.get() : nullptr;
}

namespace {

// An unset reference is skipped, so a button may lack some of its faces.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void BtnMetaUpgrade::UpdateButtonValues(engine::SpriteRef objectIcon, const std::string& name, int newPrice,
                                        EMetaUpgradeButtonState newButtonState) {
  buttonState = newButtonState;
  price = newPrice;
  Show(objHasEnoughMoney, buttonState == EMetaUpgradeButtonState::UpgradeWithMoney);
  Show(objWatchReward, buttonState == EMetaUpgradeButtonState::UpgradeWithReward);
  Show(objMax, buttonState == EMetaUpgradeButtonState::Max);
  // Only the face just switched on is filled; the hidden ones keep their old picture and text
  // until their state comes up.
  switch (buttonState) {
    case EMetaUpgradeButtonState::UpgradeWithMoney:
      if (imgObject) imgObject->sprite = std::move(objectIcon);
      if (txtObjectName) txtObjectName->text = name;
      if (txtObjectPrice) txtObjectPrice->text = std::to_string(newPrice);
      break;
    case EMetaUpgradeButtonState::UpgradeWithReward:
      if (imgObjectReward) imgObjectReward->sprite = std::move(objectIcon);
      if (txtObjectRewardName) txtObjectRewardName->text = name;
      break;
    case EMetaUpgradeButtonState::Max:
      if (imgObjectMax) imgObjectMax->sprite = std::move(objectIcon);
      if (txtObjectMaxName) txtObjectMaxName->text = name;
      break;
  }
}

// A balance equal to the price is enough. Without a currency service the answer is no.
bool BtnMetaUpgrade::CanPay() const {
  const CurrencyManager* money = world().Service<CurrencyManager>();
  return money && money->money >= price;
}

// The raises nest: money pays, the home raises the object and publishes, and this bar is redrawn
// with the new balance before the tick.
void BtnMetaUpgrade::BtnUpgradeMetaObject(int index) {
  switch (buttonState) {
    case EMetaUpgradeButtonState::UpgradeWithMoney:
      if (CanPay()) {
        OnUpgradedWithMoney.Raise(price);
        OnUpgradeMetaObjectButtonPressed.Raise(index);
      }
      LightTick::Give();
      break;
    case EMetaUpgradeButtonState::UpgradeWithReward: {
      LightTick::Give();
      // The reward raises the object this face offered: the bar is rebuilt on every publication,
      // and after a map upgrade button `index` stands for another object.
      auto self = RefTo(this);
      const int askedPrice = price;
      const std::string askedName = txtObjectRewardName ? txtObjectRewardName->text : std::string();
      GameAdManager::Asker asker{[self, askedPrice, askedName] {
                                   return self && self->gameObject().activeInHierarchy() &&
                                          self->buttonState == EMetaUpgradeButtonState::UpgradeWithReward &&
                                          self->price == askedPrice &&
                                          (self->txtObjectRewardName ? self->txtObjectRewardName->text : std::string()) == askedName;
                                 },
                                 HomePanel(world()), &gameObject()};
      GameAdManager::DisplayRewarded("UpgradeButton", std::move(asker), GameAdManager::RewardedCallback(this, [index](bool watched) {
                                       if (watched) OnUpgradeMetaObjectButtonPressed.Raise(index);
                                     }));
      break;
    }
    case EMetaUpgradeButtonState::Max:
      LightTick::Give();
      break;
  }
}
