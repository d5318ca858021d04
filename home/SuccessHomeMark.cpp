#include "home/SuccessHomeMark.h"

#include "channels/MetaPlaceManagerChannels.h"
#include "engine/scene/World.h"
#include "home/HomeMark.h"

void SuccessHomeMark::Awake() {
  currencyManager = world().Service<CurrencyManager>();
  subscriptions_.Join<&SuccessHomeMark::OnMetaPlaceUpdated>(MetaPlaceManagerChannels::OnMetaPlaceUpdated, this);
}

void SuccessHomeMark::OnMetaPlaceUpdated(std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> records, bool areAllMax) {
  if (!currencyManager) currencyManager = world().Service<CurrencyManager>();
  const int money = currencyManager ? currencyManager->money : 0;
  if (homeMarkImage) homeMarkImage->SetActive(HomeMark::SomeUpgradeAffordable(records, areAllMax, money));
}
