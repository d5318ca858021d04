#pragma once
// LayoutUnit: the size of a layout unit in screen pixels, on its object and everything below it
// (down to another LayoutUnit, which takes over). A screen laid out once in the units of a
// reference phone keeps its proportions on any other: anchored positions, sizes, font sizes and the
// offsets of meshes drawn without a camera are in units, and the unit is chosen for the device (the
// app's screen builders pick it from the safe area). Without one a unit is a pixel.
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class GameObject;

class LayoutUnit : public Component {
 public:
  float pixelsPerUnit = 1;
};

// The rectangle `r` gives inside `parent` (pixels) when its offsets and sizes are in units of `unit` pixels.
inline Rect ResolveInUnits(const RectTransform& r, const Rect& parent, Vec3 scale, float unit) {
  RectTransform scaled = r;
  scaled.anchoredPosition = {r.anchoredPosition.x * unit, r.anchoredPosition.y * unit};
  scaled.sizeDelta = {r.sizeDelta.x * unit, r.sizeDelta.y * unit};
  return scaled.Resolve(parent, scale);
}

// The unit that fits a layout of `reference` units into `area` (pixels) whole: the smaller of the
// two axes' ratios; 1 for an empty area or reference.
inline float FitUnit(const Rect& area, Vec2 reference) {
  if (area.width <= 0 || area.height <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  const float byWidth = area.width / reference.x, byHeight = area.height / reference.y;
  return byWidth < byHeight ? byWidth : byHeight;
}

// The pixels per unit at an object: its own LayoutUnit's, or the nearest above it, or 1.
float PixelsPerUnitAt(const GameObject& object);

}  // namespace engine
