#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/base/Math.h"

namespace engine {

// Scroll view: normalizedPosition (0..1 on each axis; 1 is the top) places the content inside the
// viewport (this object's rectangle) by moving the content's anchored position.
class ScrollRect : public Component {
 public:
  Ref<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  Vec2 normalizedPosition() const { return position_; }
  void SetNormalizedPosition(Vec2 p);
  float verticalNormalizedPosition() const { return position_.y; }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({position_.x, y}); }

 private:
  Vec2 position_{0, 1};
};

inline void ScrollRect::SetNormalizedPosition(Vec2 p) {
  position_ = {Clamp01(p.x), Clamp01(p.y)};
  if (!content) return;
  Rect view = gameObject().ScreenRect();
  Rect inner = content->ScreenRect();
  float spareX = inner.width - view.width, spareY = inner.height - view.height;
  // The spare room is in pixels; the content's offsets are in its layout units.
  const float unit = PixelsPerUnitAt(*content);
  if (horizontal && spareX > 0) content->rect.anchoredPosition.x = -position_.x * spareX / unit;
  if (vertical && spareY > 0) content->rect.anchoredPosition.y = (1 - position_.y) * spareY / unit;
}

}  // namespace engine
