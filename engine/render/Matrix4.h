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

  Vec3 MultiplyPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
};

}  // namespace engine
