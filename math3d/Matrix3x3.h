#pragma once

#include "math3d/Quaternion.h"

// Row-major 3x3 float matrix (m[0] m[1] m[2] is the first row) that multiplies
// column vectors: v' = M v.
class CMatrix3x3 {
 public:
  float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  constexpr CMatrix3x3() = default;
  constexpr CMatrix3x3(float m0, float m1, float m2, float m3, float m4, float m5, float m6,
                       float m7, float m8)
      : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}
  // The three vectors as columns.
  constexpr CMatrix3x3(const C3DVector& col0, const C3DVector& col1, const C3DVector& col2)
      : m{col0.x, col1.x, col2.x, col0.y, col1.y, col2.y, col0.z, col1.z, col2.z} {}
  // Right-handed turn about the axis (divided by its length, no guard).
  CMatrix3x3(const C3DVector& axis, float angle);
  // Rz(yaw) Ry(pitch) Rx(roll).
  CMatrix3x3(float roll, float pitch, float yaw);
  // q is taken as unit.
  explicit CMatrix3x3(const CQuaternion& q);
  // Columns n, f x n, f with f the unit direction: local z turns into the
  // direction. Used to aim cameras and views.
  CMatrix3x3(const C3DVector& direction, const C3DVector& up);

  float operator()(int row, int column) const { return m[3 * row + column]; }
  C3DVector Column(int i) const { return {m[i], m[3 + i], m[6 + i]}; }

  C3DVector Transform(const C3DVector& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
  }
  // For a matrix whose columns are axes: the components of v along them.
  C3DVector TransposeTransform(const C3DVector& v) const {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
  }
  // transpose(this) * b.
  CMatrix3x3 TransposeMultiply(const CMatrix3x3& b) const {
    CMatrix3x3 out;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        out.m[3 * i + j] = m[i] * b.m[j] + m[3 + i] * b.m[3 + j] + m[6 + i] * b.m[6 + j];
      }
    }
    return out;
  }
};
