#pragma once
#include "engine/ui/Graphic.h"
#include "engine/assets/Sprite.h"

namespace engine {

// How an image shows a share of itself (fillAmount below 1): cut from the left edge (horizontal),
// from the bottom edge (vertical) or swept clockwise from twelve o'clock about its centre (radial,
// for round gauges and timers).
enum class FillMethod { Horizontal, Vertical, Radial360 };

// Image: a sprite (may be none) tinted by color; fillAmount 0..1 shows that share of it (gauges).
// fillFromRight starts the fill at the other end: the right edge, the top edge, or anticlockwise.
class Image : public Graphic {
 public:
  SpriteRef sprite;
  float fillAmount = 1;
  bool fillFromRight = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  void SetFill(float amount) { fillAmount = Clamp01(amount); }
};

}  // namespace engine
