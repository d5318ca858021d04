#include "home/SuccessHomeMark.h"

#include "channels/MetaPlaceManagerChannels.h"
#include "engine/scene/World.h"
#include "home/HomeMark.h"

void SuccessHomeMark::Awake() {
  currencyManager = world().Service<CurrencyManager>();
  subscriptions_.Join<&SuccessHomeMark::OnMetaPlaceUpdated>(MetaPlaceManagerChannels::OnMetaPlaceUpdated, this);
  // Made when the success panel first opens, after the publications so far: until the next one it
  // shows what the menu's badge shows, which has heard them all.
  const HomeMark* menu = world().FindObjectOfType<HomeMark>(true);
  if (menu && menu->homeMarkImage && homeMarkImage) homeMarkImage->SetActive(menu->homeMarkImage->activeSelf());
}

void SuccessHomeMark::OnMetaPlaceUpdated(std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> records, bool areAllMax) {
  // Looks again when Awake found no manager; if there is still none, the balance counts as 0.
  if (!currencyManager) currencyManager = world().Service<CurrencyManager>();
  const int money = currencyManager ? currencyManager->money : 0;
  if (homeMarkImage) homeMarkImage->SetActive(HomeMark::SomeUpgradeAffordable(records, areAllMax, money));
}
