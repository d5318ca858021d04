#pragma once
#include "engine/ui/Graphic.h"
#include "engine/assets/Sprite.h"

namespace engine {

// Image: a sprite (may be none) tinted by color; fillAmount 0..1 shows that share of it (gauges).
class Image : public Graphic {
 public:
  SpriteRef sprite;
  float fillAmount = 1;
  bool fillFromRight = false;
  void SetFill(float amount) { fillAmount = Clamp01(amount); }
};

}  // namespace engine
