/*
 * Builds rotation matrices from an axis and angle, three angles, a quaternion or a viewing
 * direction. Each constructor works out its terms, then assigns to *this a matrix made by the
 * nine-value or three-column constructor. Inputs must already be usable: axis and direction need a
 * length above zero.
 */
#include "math3d/Matrix3x3.h"

#include <cmath>

// For axis z and a quarter turn, c = 0, s = 1 and k = 1, so the first column becomes (0, 1, 0): x
// turns into y.
CMatrix3x3::CMatrix3x3(const C3DVector& axis, float angle) {
  const C3DVector u = axis * (1.0f / axis.Length());
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float k = 1.0f - c;
  *this = CMatrix3x3(c + k * u.x * u.x, k * u.x * u.y - s * u.z, k * u.x * u.z + s * u.y,
                     k * u.x * u.y + s * u.z, c + k * u.y * u.y, k * u.y * u.z - s * u.x,
                     k * u.x * u.z - s * u.y, k * u.y * u.z + s * u.x, c + k * u.z * u.z);
}

CMatrix3x3::CMatrix3x3(float roll, float pitch, float yaw) {
  const float cR = std::cos(roll), sR = std::sin(roll);
  const float cP = std::cos(pitch), sP = std::sin(pitch);
  const float cY = std::cos(yaw), sY = std::sin(yaw);
  *this = CMatrix3x3(cY * cP, cY * sR * sP - sY * cR, sP * cY * cR + sY * sR,  //
                     sY * cP, cY * cR + sR * sP * sY, sP * sY * cR - cY * sR,  //
                     -sP, cP * sR, cP * cR);
}

CMatrix3x3::CMatrix3x3(const CQuaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  *this = CMatrix3x3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w),
                     2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w),
                     2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y));
}

CMatrix3x3::CMatrix3x3(const C3DVector& direction, const C3DVector& up) {
  const C3DVector f = direction * (1.0f / direction.Length());
  C3DVector c = Cross(f, up);
  // Direction and up nearly parallel: any other up does, so rotate its
  // components.
  if (c.SquaredLength() < 0.00001f) c = Cross(f, C3DVector(up.y, up.z, up.x));
  const C3DVector n = c * (1.0f / c.Length());
  // f and n are perpendicular unit vectors, so g needs no normalising. Direction (0, 0, 1) with up
  // (0, 1, 0) gives n = (-1, 0, 0) and g = (0, -1, 0): local y points away from up.
  const C3DVector g = Cross(f, n);
  *this = CMatrix3x3(n, g, f);
}
