#pragma once
// The menu's home badge: shown while some object of the current map can be raised with the money
// the player has, hidden otherwise (and while a complete map waits for its map upgrade, even when
// that is affordable). It follows what the home publishes; it joins on its own creation, so it
// sits on an object that wakes with the scene.
#include <vector>

#include "core/Subscriptions.h"
#include "economy/CurrencyManager.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "home/MetaPlaceManager.h"

class HomeMark : public engine::Component {
 public:
  engine::Ref<engine::GameObject> homeMarkImage;  // set in the scene
  engine::Ref<CurrencyManager> currencyManager;

  void OnMetaPlaceUpdated(std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> metaMapObjectInfoStructs, bool areAllMax);

  // Whether a badge shows for these records at this balance; shared with the success panel's badge.
  static bool SomeUpgradeAffordable(const std::vector<MetaPlaceManager::MetaMapObjectInfoStruct>& records,
                                    bool areAllMax, int money);

 protected:
  void Awake() override;

 private:
  core::Subscriptions subscriptions_{*this};
};
