#pragma once
// One map of the home: its upgradable objects in a fixed order (object i is position i here, the
// index its upgrade button and its stored key use).
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "home/MetaMapObjectParent.h"

class MetaMap : public engine::Component {
 public:
  std::vector<engine::Ref<MetaMapObjectParent>> metaMapObjectParents;  // set in the scene
};
