#pragma once
// Outline: a text label's letters edged in another colour, `effectDistance` layout units wide all
// round, so the label reads over any picture. It belongs to the label on the same object.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Outline : public Component {
 public:
  Color effectColor{0, 0, 0, 0.85f};
  float effectDistance = 3;
};

}  // namespace engine
