#include "window/FillShape.h"

#include <algorithm>
#include <cmath>

namespace app::window {

namespace {

constexpr float kTurn = 6.28318530717958647692f;

std::vector<UnitTriangle> Box(float u0, float v0, float u1, float v1) {
  return {UnitTriangle{{{u0, v0}, {u1, v0}, {u1, v1}}}, UnitTriangle{{{u0, v0}, {u1, v1}, {u0, v1}}}};
}

// Where the ray from the centre at `angle` (radians clockwise from straight up) leaves the square.
engine::Vec2 Edge(float angle) {
  const float dx = std::sin(angle), dy = std::cos(angle);
  const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + dx * t, 0.5f + dy * t};
}

std::vector<UnitTriangle> Sweep(float amount, bool anticlockwise) {
  const float end = amount * kTurn;
  // The square's corners in clockwise order from twelve o'clock: each one the sweep passes is a
  // point of the shape, so the cut follows the edges rather than a circle.
  std::vector<engine::Vec2> rim{Edge(0)};
  for (int corner = 0; corner < 4; ++corner) {
    const float at = (kTurn / 8) * static_cast<float>(2 * corner + 1);
    if (at < end) rim.push_back(Edge(at));
  }
  rim.push_back(Edge(end));
  std::vector<UnitTriangle> out;
  const engine::Vec2 centre{0.5f, 0.5f};
  for (std::size_t i = 0; i + 1 < rim.size(); ++i) out.push_back(UnitTriangle{{centre, rim[i], rim[i + 1]}});
  if (anticlockwise)
    for (auto& t : out)
      for (auto& p : t.p) p.x = 1 - p.x;
  return out;
}

}  // namespace

std::vector<UnitTriangle> FillShape(engine::FillMethod method, float amount, bool fromEnd) {
  if (!(amount > 0)) return {};
  if (amount >= 1) return Box(0, 0, 1, 1);
  switch (method) {
    case engine::FillMethod::Vertical: return fromEnd ? Box(0, 1 - amount, 1, 1) : Box(0, 0, 1, amount);
    case engine::FillMethod::Radial360: return Sweep(amount, fromEnd);
    case engine::FillMethod::Horizontal: break;
  }
  return fromEnd ? Box(1 - amount, 0, 1, 1) : Box(0, 0, amount, 1);
}

}  // namespace app::window
