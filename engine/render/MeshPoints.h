#pragma once
// Where a mesh item's vertices land on the screen: each vertex skinned by the item's bone matrices
// (the weighted sum of its bones' matrices applied to it), then projected through its camera, or
// else taken as an offset from the centre of the item's rectangle, in the item's layout units, and
// placed by the item's transform. The renderer draws the triangles between these points; the
// layout tools take their bounds. Phone units, origin bottom-left, y up, as the draw list's.
#include <optional>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

// `seen[i]` is false for a vertex a camera does not show (in front of its near plane); its point is
// then (0, 0).
void MeshScreenPoints(const DrawItem& item, const MeshDraw& draw, std::vector<Vec2>& points, std::vector<bool>& seen);

// The rectangle holding every seen vertex; nothing when none is seen.
std::optional<Rect> MeshScreenBounds(const DrawItem& item, const MeshDraw& draw);

}  // namespace engine
