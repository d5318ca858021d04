#pragma once
// Matrix4: a 4x4 affine transform for points in column-vector form (p' = M p), stored column by
// column as the graphics interfaces take it. Built from a Transform the way the authoring tools
// compose one: scale, then rotation (z, then x, then y, in degrees), then translation.
#include <array>
#include <cmath>

#include "engine/base/Math.h"
#include "engine/scene/Transform.h"

namespace engine {

struct Matrix4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // identity

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  static Matrix4 Identity() { return {}; }

  static Matrix4 TRS(const Transform& t) {
    constexpr float kRadians = 3.14159265358979323846f / 180.0f;
    const float cx = std::cos(t.localEulerAngles.x * kRadians), sx = std::sin(t.localEulerAngles.x * kRadians);
    const float cy = std::cos(t.localEulerAngles.y * kRadians), sy = std::sin(t.localEulerAngles.y * kRadians);
    const float cz = std::cos(t.localEulerAngles.z * kRadians), sz = std::sin(t.localEulerAngles.z * kRadians);
    // R = Ry * Rx * Rz: z is applied first.
    const float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    const float scale[3] = {t.localScale.x, t.localScale.y, t.localScale.z};
    Matrix4 out;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) out.at(row, col) = r[row][col] * scale[col];
    out.at(0, 3) = t.localPosition.x;
    out.at(1, 3) = t.localPosition.y;
    out.at(2, 3) = t.localPosition.z;
    return out;
  }

  friend Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, col);
        out.at(row, col) = sum;
      }
    return out;
  }

  // The inverse of an affine matrix (the last row 0, 0, 0, 1); a singular one (a zero scale) gives
  // the identity, so a collapsed transform draws its vertices unmoved instead of at infinity.
  Matrix4 InverseAffine() const {
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2), d = at(1, 0), e = at(1, 1), f = at(1, 2), g = at(2, 0),
                h = at(2, 1), i = at(2, 2);
    const float co00 = e * i - f * h, co01 = f * g - d * i, co02 = d * h - e * g;
    const float det = a * co00 + b * co01 + c * co02;
    if (det == 0 || !std::isfinite(det)) return Identity();
    const float inv = 1 / det;
    Matrix4 out;
    out.at(0, 0) = co00 * inv;
    out.at(0, 1) = (c * h - b * i) * inv;
    out.at(0, 2) = (b * f - c * e) * inv;
    out.at(1, 0) = co01 * inv;
    out.at(1, 1) = (a * i - c * g) * inv;
    out.at(1, 2) = (c * d - a * f) * inv;
    out.at(2, 0) = co02 * inv;
    out.at(2, 1) = (b * g - a * h) * inv;
    out.at(2, 2) = (a * e - b * d) * inv;
    const float tx = at(0, 3), ty = at(1, 3), tz = at(2, 3);
    for (int row = 0; row < 3; ++row) out.at(row, 3) = -(out.at(row, 0) * tx + out.at(row, 1) * ty + out.at(row, 2) * tz);
    return out;
  }

  static Matrix4 FromColumns(const std::array<float, 16>& columns) {
    Matrix4 out;
    out.m = columns;
    return out;
  }

  Vec3 MultiplyPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
};

}  // namespace engine
