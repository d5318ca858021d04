#pragma once
// Graphic: something drawn in a UI rectangle; a graphic with raycastTarget takes taps for its object.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
};

}  // namespace engine
