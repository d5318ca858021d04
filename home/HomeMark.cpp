/*
 * Lights the menu's home badge by comparing the next prices the home publishes with the player's
 * balance, anew at each publication.
 */
#include "home/HomeMark.h"

#include "channels/MetaPlaceManagerChannels.h"
#include "engine/scene/World.h"

bool HomeMark::SomeUpgradeAffordable(const std::vector<MetaPlaceManager::MetaMapObjectInfoStruct>& records,
                                     bool areAllMax, int money) {
  if (areAllMax) return false;
  // Finished objects carry a null look and are skipped; a balance of 50 meets a price of 50.
  for (const auto& record : records)
    if (const MetaMapObject* next = record.metaMapObject.get(); next && next->needForUpgrade <= money) return true;
  return false;
}

void HomeMark::Awake() {
  currencyManager = world().Service<CurrencyManager>();
  subscriptions_.Join<&HomeMark::OnMetaPlaceUpdated>(MetaPlaceManagerChannels::OnMetaPlaceUpdated, this);
}

void HomeMark::OnMetaPlaceUpdated(std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> records, bool areAllMax) {
  // Tried again in case Awake found none; without one the balance counts as 0.
  if (!currencyManager) currencyManager = world().Service<CurrencyManager>();
  const int money = currencyManager ? currencyManager->money : 0;
  if (homeMarkImage) homeMarkImage->SetActive(SomeUpgradeAffordable(records, areAllMax, money));
}
