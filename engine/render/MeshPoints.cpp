/*
 * Turns a mesh item's vertices into 2D points, and those points into a bounding rectangle.
 * MeshScreenBounds runs MeshScreenPoints into two local vectors and measures the points marked as
 * seen, so the bounds always agree with the points.
 */
#include "engine/render/MeshPoints.h"

#include <algorithm>

namespace engine {

void MeshScreenPoints(const DrawItem& item, const MeshDraw& draw, std::vector<Vec2>& points, std::vector<bool>& seen) {
  const Mesh& mesh = *draw.mesh;
  const std::size_t count = mesh.vertices.size();
  // Skinning needs one weight entry per vertex and at least one bone; otherwise the vertices are
  // used as stored.
  const bool weighted = mesh.boneWeights.size() == count && !draw.bones.empty();
  const Vec2 origin = item.rect.Center();
  points.clear();
  points.reserve(count);
  seen.assign(count, true);
  for (std::size_t i = 0; i < count; ++i) {
    const Vec3& v = mesh.vertices[i];
    Vec3 p = v;
    if (weighted) {
      Vec3 sum;
      float total = 0;
      const BoneWeight& bw = mesh.boneWeights[i];
      for (int k = 0; k < 4; ++k) {
        const int bone = bw.bones[static_cast<std::size_t>(k)];
        const float weight = bw.weights[static_cast<std::size_t>(k)];
        if (weight == 0 || bone < 0 || static_cast<std::size_t>(bone) >= draw.bones.size()) continue;
        sum = sum + draw.bones[static_cast<std::size_t>(bone)].MultiplyPoint(v) * weight;
        total += weight;
      }
      // Dividing by the weight actually used makes up for skipped bones: with weights 0.5 and 0.3
      // and the second bone out of range, the sum is scaled by 2. With no usable bone the vertex
      // stays unskinned.
      if (total > 0) p = sum * (1 / total);
    }
    if (draw.projection) {
      const std::optional<Vec2> projected = draw.projection->Project(p);
      seen[i] = projected.has_value();
      // An unseen vertex still gets a point, so indices match the mesh's vertices.
      points.push_back(projected ? *projected : Vec2{});
    } else {
      points.push_back(item.transform.Apply({origin.x + p.x * draw.unit, origin.y + p.y * draw.unit}));
    }
  }
}

std::optional<Rect> MeshScreenBounds(const DrawItem& item, const MeshDraw& draw) {
  std::vector<Vec2> points;
  std::vector<bool> seen;
  MeshScreenPoints(item, draw, points, seen);
  std::optional<Rect> bounds;
  float left = 0, right = 0, bottom = 0, top = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!seen[i]) continue;
    const Vec2 p = points[i];
    if (!bounds) {
      left = right = p.x;
      bottom = top = p.y;
      // Only marks that a seen vertex was found; the real rectangle is filled in after the loop.
      bounds = Rect{};
    }
    left = std::min(left, p.x), right = std::max(right, p.x);
    bottom = std::min(bottom, p.y), top = std::max(top, p.y);
  }
  if (bounds) *bounds = Rect{left, bottom, right - left, top - bottom};
  return bounds;
}

}  // namespace engine
