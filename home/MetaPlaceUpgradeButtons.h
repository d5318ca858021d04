#pragma once
// The home's upgrade bar: one object button per object of the current map (button i serves object
// i; spare buttons hide) or, once the map is complete and a next map exists, the map button in
// their place. It draws whatever the home last published, comparing each price with the balance
// at that moment.
//
// It does not join on its own creation: it sits in the home panel, which wakes only when first
// opened, so the home manager makes it join (SaveButtons) on the manager's creation and leave
// (DestroyButtons) on the manager's destruction. Should the bar go first, it leaves by itself.
#include <vector>

#include "core/Subscriptions.h"
#include "economy/CurrencyManager.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "home/BtnMetaUpgrade.h"
#include "home/BtnUpgradeMap.h"
#include "home/MetaPlaceManager.h"

class MetaPlaceUpgradeButtons : public engine::Component {
 public:
  engine::Ref<BtnUpgradeMap> objBtnUpgradeMap;              // set in the scene
  engine::Ref<engine::GameObject> objObjectUpgradeButtons;  // set in the scene
  std::vector<engine::Ref<BtnMetaUpgrade>> btnMetaUpgrades;  // set in the scene
  engine::Ref<CurrencyManager> currencyManager;

  // Finds the money manager and joins the home's two channels; a second call joins nothing more.
  void SaveButtons();
  void DestroyButtons();

  // Channel listeners.
  void OnMetaPlaceUpdated(std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> metaMapObjectInfoStructs, bool areAllMax);
  void OnUpdatedAllObjects();

 private:
  int Balance();
  void ShowMapButton(bool shown);
  void ShowObjectButtons(bool shown);

  // Ownerless: leaves when DestroyButtons says so, or when this component is freed.
  core::Subscriptions homeSubscriptions_;
};
