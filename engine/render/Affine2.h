#pragma once
// Affine2: a 2D affine map of screen points, p' = (a·x + c·y + tx, b·x + d·y + ty). The draw list
// uses it to carry rotations of layout rectangles and a camera's view down the hierarchy; most
// items keep the identity, which renderers and hit tests take as "drawn where laid out".
#include <cmath>

#include "engine/base/Math.h"

namespace engine {

struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 Identity() { return {}; }
  static Affine2 Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(float s) { return {s, 0, 0, s, 0, 0}; }
  // Anticlockwise by `degrees` about `centre` (y grows upwards, as on the draw list's screen).
  static Affine2 RotationAbout(float degrees, Vec2 centre) {
    constexpr float kRadians = 3.14159265358979323846f / 180.0f;
    const float cs = std::cos(degrees * kRadians), sn = std::sin(degrees * kRadians);
    return Translation(centre) * Affine2{cs, sn, -sn, cs, 0, 0} * Translation({-centre.x, -centre.y});
  }

  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The inverse map; the identity for a degenerate map (a zero scale), which shows nothing anyway.
  Affine2 Inverse() const {
    const float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // Anticlockwise rotation of the map in degrees.
  float RotationDegrees() const { return std::atan2(b, a) * 180.0f / 3.14159265358979323846f; }
  // How much the map scales lengths (the mean of its two axes' stretch).
  float ScaleFactor() const { return (std::hypot(a, b) + std::hypot(c, d)) / 2; }

  // (f * g)(p) = f(g(p)).
  friend Affine2 operator*(const Affine2& f, const Affine2& g) {
    return {f.a * g.a + f.c * g.b, f.b * g.a + f.d * g.b, f.a * g.c + f.c * g.d,
            f.b * g.c + f.d * g.d, f.a * g.tx + f.c * g.ty + f.tx, f.b * g.tx + f.d * g.ty + f.ty};
  }
};

}  // namespace engine
