#pragma once
// Graphic: something drawn in a UI rectangle; a graphic with raycastTarget takes taps for its object.
#include "engine/scene/Component.h"
#include "engine/base/Math.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
};

}  // namespace engine
