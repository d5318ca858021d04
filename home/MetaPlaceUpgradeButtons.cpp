/*
 * Keeps the home's upgrade bar in step with what the home publishes. Each publication picks either
 * the map button or the row of object buttons, then redraws the chosen ones from the records and
 * the balance. SaveButtons has to run before a publication can arrive here, and DestroyButtons
 * ends the listening. A balance that changes between publications shows only at the next one.
 */
#include "home/MetaPlaceUpgradeButtons.h"

#include "channels/MetaPlaceManagerChannels.h"
#include "engine/scene/World.h"

// The manager is looked up at every call, but the size check keeps a repeated call from joining
// twice and handling each publication twice.
void MetaPlaceUpgradeButtons::SaveButtons() {
  currencyManager = world().Service<CurrencyManager>();
  if (!currencyManager) currencyManager = world().FindObjectOfType<CurrencyManager>(true);
  if (homeSubscriptions_.size() > 0) return;
  homeSubscriptions_.Join<&MetaPlaceUpgradeButtons::OnMetaPlaceUpdated>(MetaPlaceManagerChannels::OnMetaPlaceUpdated, this);
  homeSubscriptions_.Join<&MetaPlaceUpgradeButtons::OnUpdatedAllObjects>(MetaPlaceManagerChannels::OnUpdatedAllObjects, this);
}

void MetaPlaceUpgradeButtons::DestroyButtons() { homeSubscriptions_.LeaveAll(); }

// With no manager found the balance counts as 0, so anything with a price above 0 gets the reward
// state.
int MetaPlaceUpgradeButtons::Balance() {
  if (!currencyManager) currencyManager = world().Service<CurrencyManager>();
  return currencyManager ? currencyManager->money : 0;
}

void MetaPlaceUpgradeButtons::ShowMapButton(bool shown) {
  if (objBtnUpgradeMap) objBtnUpgradeMap->gameObject().SetActive(shown);
}

void MetaPlaceUpgradeButtons::ShowObjectButtons(bool shown) {
  if (objObjectUpgradeButtons) objObjectUpgradeButtons->SetActive(shown);
}

void MetaPlaceUpgradeButtons::OnMetaPlaceUpdated(std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> records,
                                                 bool areAllMax) {
  // Read once, so all buttons of one publication compare against the same sum. A price equal to
  // the balance is affordable: with 100 money, 100 gives UpgradeWithMoney and 101 gives
  // UpgradeWithReward.
  const int money = Balance();
  if (areAllMax) {
    ShowMapButton(true);
    ShowObjectButtons(false);
    if (objBtnUpgradeMap)
      objBtnUpgradeMap->Init(BtnUpgradeMap::kMapUpgradePrice, money < BtnUpgradeMap::kMapUpgradePrice
                                                                  ? EBtnUpgradeMapState::UpgradeWithReward
                                                                  : EBtnUpgradeMapState::UpgradeWithMoney);
    return;
  }
  ShowMapButton(false);
  ShowObjectButtons(true);
  for (std::size_t i = 0; i < btnMetaUpgrades.size(); ++i) {
    BtnMetaUpgrade* button = btnMetaUpgrades[i].get();
    if (!button) continue;
    button->gameObject().SetActive(i < records.size());
    if (i >= records.size()) continue;
    const auto& record = records[i];
    // The price comes from the object the record points to; a null one means nothing is left to
    // buy, so the button shows Max.
    if (const MetaMapObject* next = record.metaMapObject.get()) {
      const int price = next->needForUpgrade;
      button->UpdateButtonValues(record.normalObjectSprite, record.objectName, price,
                                 money < price ? EMetaUpgradeButtonState::UpgradeWithReward
                                               : EMetaUpgradeButtonState::UpgradeWithMoney);
    } else {
      button->UpdateButtonValues(record.maxObjectSprite, "", 0, EMetaUpgradeButtonState::Max);
    }
  }
}

void MetaPlaceUpgradeButtons::OnUpdatedAllObjects() {
  ShowMapButton(false);
  ShowObjectButtons(false);
}
