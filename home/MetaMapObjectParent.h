#pragma once
// One upgradable object of a home map: its looks in upgrade order, the pictures and name its
// upgrade button shows, and the look shown now (-1: none yet).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "home/MetaMapObject.h"

class MetaMapObjectParent : public engine::Component {
 public:
  std::vector<engine::Ref<MetaMapObject>> metaMapObjects;  // set in the scene
  engine::SpriteRef objectIcon;                            // set in the scene
  engine::SpriteRef objectMaxIcon;                         // set in the scene
  std::string objectName;                                  // set in the scene
  std::int32_t currentMapObjectIndex = -1;

  // Shows the look at `index` and hides every other one; an index that names no look (-1, or
  // beyond the last) hides them all.
  void EnableObject(int index);
  // The look after `index`, whose needForUpgrade is the next price; null when `index` is the last
  // look or beyond it. An index below -1 counts as -1 (nothing built).
  MetaMapObject* GetNextObjectPrice(int index) const;
  // The index of the last look (-1 for an object without looks).
  int LastLookIndex() const { return static_cast<int>(metaMapObjects.size()) - 1; }
};
