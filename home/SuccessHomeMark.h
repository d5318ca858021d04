#pragma once
// The success panel's home badge: the same rule as the menu's (HomeMark). It sits in the success
// panel, so it is created, and joins, when that panel first opens; it then takes the menu's
// badge's state, which heard the publications before, until a publication reaches it.
#include <vector>

#include "core/Subscriptions.h"
#include "economy/CurrencyManager.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "home/MetaPlaceManager.h"

class SuccessHomeMark : public engine::Component {
 public:
  engine::Ref<engine::GameObject> homeMarkImage;  // set in the scene, hidden
  engine::Ref<CurrencyManager> currencyManager;

  void OnMetaPlaceUpdated(std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> metaMapObjectInfoStructs, bool areAllMax);

 protected:
  void Awake() override;

 private:
  core::Subscriptions subscriptions_{*this};
};
