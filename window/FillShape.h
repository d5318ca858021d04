#pragma once
// FillShape: the part of an image a fill amount shows, as triangles in the image's unit square
// (u to the right, v up, both 0..1), so one drawing path serves every fill method and the
// texture coordinates come with the shape. Horizontal keeps the left share (fromEnd: the right),
// vertical the bottom share (fromEnd: the top); radial sweeps clockwise from twelve o'clock about
// the centre (fromEnd: anticlockwise) by amount × 360° and cuts the square itself, corners
// included: at every eighth of a turn the share of the area is the amount (a quarter fills the
// top-right quarter), in between the cut follows the edge.
#include <vector>

#include "engine/base/Math.h"
#include "engine/ui/Image.h"

namespace app::window {

struct UnitTriangle {
  engine::Vec2 p[3];
};

// Nothing for an amount of 0 or less; the whole square (two triangles) from 1 on.
std::vector<UnitTriangle> FillShape(engine::FillMethod method, float amount, bool fromEnd);

}  // namespace app::window
