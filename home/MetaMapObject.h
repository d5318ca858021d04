#pragma once
// One look of a home object: what the object shows at one level of upgrade, and what reaching
// that level costs. Its scene object is shown while the look is its object's current one.
#include <cstdint>

#include "engine/scene/Component.h"

class MetaMapObject : public engine::Component {
 public:
  std::int32_t needForUpgrade = 0;  // set in the scene

  void EnableMapObject();
  void DisableMapObject();
};
