#pragma once
// Placement of a scene object: a 3D transform for world objects and a layout rectangle for UI.
#include "engine/base/Math.h"

namespace engine {

struct Transform {
  Vec3 localPosition;
  Vec3 localEulerAngles;  // degrees, applied z, x, y as the authoring tools do
  Vec3 localScale = Vec3::One();
};

// Layout rectangle of a UI object relative to its parent's rectangle. Anchors are fractions of the
// parent's size; anchoredPosition is the pivot's offset from the anchor reference point; sizeDelta is
// the size beyond the anchors' span.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // Stretched over the whole parent.
  static RectTransform Fill() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}; }
  // The rectangle this layout gives inside parent, scaled about the pivot.
  Rect Resolve(const Rect& parent, Vec3 scale) const {
    float minX = parent.x + anchorMin.x * parent.width, maxX = parent.x + anchorMax.x * parent.width;
    float minY = parent.y + anchorMin.y * parent.height, maxY = parent.y + anchorMax.y * parent.height;
    float w = (maxX - minX) + sizeDelta.x, h = (maxY - minY) + sizeDelta.y;
    float pivotX = Lerp(minX, maxX, pivot.x) + anchoredPosition.x;
    float pivotY = Lerp(minY, maxY, pivot.y) + anchoredPosition.y;
    w *= scale.x;
    h *= scale.y;
    return {pivotX - pivot.x * w, pivotY - pivot.y * h, w, h};
  }
};

}  // namespace engine
