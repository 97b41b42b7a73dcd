#pragma once

#include "math3d/3DVector.h"

class CMatrix3x3;

// Rotation quaternion (x, y, z) vector part, w scalar part; Hamilton product,
// so q1 * q2 rotates by q2 first. Nothing renormalises: rotations assume unit
// quaternions.
class CQuaternion {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr CQuaternion() = default;
  constexpr CQuaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
  // A zero axis gives the identity; a non-unit axis is divided by its length.
  CQuaternion(const C3DVector& axis, float angle);
  // First about x (roll), then y (pitch), then z (yaw).
  CQuaternion(float roll, float pitch, float yaw);
  explicit CQuaternion(const CMatrix3x3& m);
  CQuaternion(const C3DVector& col0, const C3DVector& col1, const C3DVector& col2);
  CQuaternion(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
              float m8);
  // The rotation that turns local z into direction (see CMatrix3x3).
  CQuaternion(const C3DVector& direction, const C3DVector& up);

  CQuaternion operator*(const CQuaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  bool operator==(const CQuaternion&) const = default;

  CQuaternion Conjugate() const { return {-x, -y, -z, w}; }
  // conj(this) * q: the rotation q seen from this rotation's frame.
  CQuaternion ConjugateProduct(const CQuaternion& q) const { return Conjugate() * q; }
  C3DVector Vector() const { return {x, y, z}; }
};

inline float DotProduct(const CQuaternion& a, const CQuaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// q v q*.
inline C3DVector RotateVector(const CQuaternion& q, const C3DVector& v) {
  const C3DVector u(q.x, q.y, q.z);
  const C3DVector t = v * q.w + Cross(u, v);
  const float d = DotProduct(u, v);
  return u * d + t * q.w - Cross(t, u);
}

// q* v q.
inline C3DVector InverseRotateVector(const CQuaternion& q, const C3DVector& v) {
  const C3DVector u(q.x, q.y, q.z);
  const C3DVector t = v * q.w - Cross(u, v);
  const float d = DotProduct(u, v);
  return u * d + t * q.w + Cross(t, u);
}

// Interpolation on the shorter arc; the result is not renormalised.
CQuaternion& Slerp(CQuaternion& out, const CQuaternion& a, const CQuaternion& b, float t);
// As Slerp with `spins` extra half-turns along the way.
CQuaternion& SlerpSpin(CQuaternion& out, const CQuaternion& a, const CQuaternion& b, float t,
                       int spins);
CQuaternion& QuaternionExp(CQuaternion& out, const C3DVector& v);
CQuaternion& QuaternionLog(CQuaternion& out, const CQuaternion& q);
