#include "home/BtnMetaUpgrade.h"

#include "ads/GameAdManager.h"
#include "economy/CurrencyManager.h"
#include "engine/scene/World.h"
#include "services/LightTick.h"

namespace {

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
      GameAdManager::DisplayRewarded("UpgradeButton", GameAdManager::RewardedCallback(this, [index](bool watched) {
                                       if (watched) OnUpgradeMetaObjectButtonPressed.Raise(index);
                                     }));
      break;
    }
    case EMetaUpgradeButtonState::Max:
      LightTick::Give();
      break;
  }
}
