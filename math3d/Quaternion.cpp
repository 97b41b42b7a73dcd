/*
 * Builds quaternions from an axis and angle, three angles or a rotation matrix, and interpolates
 * between them. The matrix, column, nine-value and direction constructors share FromMatrix and so
 * need a pure rotation. Both interpolations form a weighted sum of their inputs, and the
 * exponential and logarithm convert between a unit quaternion and its axis times half the angle.
 */
#include "math3d/Quaternion.h"

#include <cmath>
#include <numbers>

#include "math3d/Matrix3x3.h"

namespace {

// The rotation of a rotation matrix: from the trace when it is positive, else
// from the largest diagonal element (ties keep the lower index).
CQuaternion FromMatrix(const CMatrix3x3& mat) {
  const float* m = mat.m;
  const float trace = m[0] + m[4] + m[8];
  if (trace > 0.0f) {
    // For a rotation, trace + 1 is 4w², so s is 2w and r is 1 / (4w). The identity has trace 3,
    // hence s = 2 and w = 1.
    const float s = std::sqrt(trace + 1.0f);
    const float r = 0.5f / s;
    return {r * (m[7] - m[5]), r * (m[2] - m[6]), r * (m[3] - m[1]), s / 2.0f};
  }
  int i = m[4] > m[0] ? 1 : 0;
  if (m[8] > mat(i, i)) i = 2;
  static constexpr int kNext[3] = {1, 2, 0};
  // j and k follow i cyclically, so one set of formulas serves the three cases. A half turn about
  // x has diagonal 1, -1, -1: i = 0, s = 2, x = 1 and w = 0.
  const int j = kNext[i];
  const int k = kNext[j];
  const float s = std::sqrt(mat(i, i) - (mat(k, k) + mat(j, j)) + 1.0f);
  const float r = 0.5f / s;
  float v[3];
  v[i] = s / 2.0f;
  v[j] = r * (mat(j, i) + mat(i, j));
  v[k] = r * (mat(k, i) + mat(i, k));
  return {v[0], v[1], v[2], r * (mat(k, j) - mat(j, k))};
}

CQuaternion WeightedSum(float wa, const CQuaternion& a, float wb, const CQuaternion& b) {
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

}  // namespace

CQuaternion::CQuaternion(const C3DVector& axis, float angle) {
  const float len = axis.Length();
  // Leaves the members at their identity defaults.
  if (len < kSmallFloat) return;
  const float k = std::sin(angle / 2.0f) / len;
  x = axis.x * k;
  y = axis.y * k;
  z = axis.z * k;
  w = std::cos(angle / 2.0f);
}

// Product of the half-angle quaternions yaw * pitch * roll, matching the order of the matrix
// constructor.
CQuaternion::CQuaternion(float roll, float pitch, float yaw) {
  const float cr = std::cos(roll / 2.0f), sr = std::sin(roll / 2.0f);
  const float cp = std::cos(pitch / 2.0f), sp = std::sin(pitch / 2.0f);
  const float cy = std::cos(yaw / 2.0f), sy = std::sin(yaw / 2.0f);
  x = cy * cp * sr - sy * sp * cr;
  y = cy * sp * cr + cp * sr * sy;
  z = sy * cp * cr - cy * sp * sr;
  w = cy * cp * cr + sy * sp * sr;
}

CQuaternion::CQuaternion(const CMatrix3x3& m) : CQuaternion(FromMatrix(m)) {}

CQuaternion::CQuaternion(const C3DVector& col0, const C3DVector& col1, const C3DVector& col2)
    : CQuaternion(FromMatrix(CMatrix3x3(col0, col1, col2))) {}

CQuaternion::CQuaternion(float m0, float m1, float m2, float m3, float m4, float m5, float m6,
                         float m7, float m8)
    : CQuaternion(FromMatrix(CMatrix3x3(m0, m1, m2, m3, m4, m5, m6, m7, m8))) {}

CQuaternion::CQuaternion(const C3DVector& direction, const C3DVector& up)
    : CQuaternion(FromMatrix(CMatrix3x3(direction, up))) {}

CQuaternion& Slerp(CQuaternion& out, const CQuaternion& a, const CQuaternion& b, float t) {
  float c = DotProduct(a, b);
  // q and -q are the same rotation. Flipping b when the dot product is negative takes the shorter
  // way: -0.5 becomes 0.5, an angle of 60 degrees instead of 120.
  const float sign = c < 0.0f ? -1.0f : 1.0f;
  c *= sign;
  float wa = 1.0f - t;
  float wb = t;
  // Nearly equal inputs keep the linear weights, since the sine would approach zero. This also
  // keeps a dot product rounded above 1 away from acos.
  if (1.0f - c > kSmallFloat) {
    const float angle = std::acos(c);
    const float sine = std::sin(angle);
    wa = std::sin((1.0f - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  out = WeightedSum(wa, a, sign * wb, b);
  return out;
}

CQuaternion& SlerpSpin(CQuaternion& out, const CQuaternion& a, const CQuaternion& b, float t,
                       int spins) {
  float c = DotProduct(a, b);
  const float sign = c < 0.0f ? -1.0f : 1.0f;
  c *= sign;
  float wa = 1.0f - t;
  float wb = t;
  // For nearly equal inputs the linear weights stay and spins has no effect.
  if (1.0f - c >= 1e-7f) {
    const float angle = std::acos(c);
    const float sine = std::sin(angle);
    // At t = 1, wa is 0 and wb is 1 or -1 up to rounding, so the end is b's rotation for whole
    // spins, with the sign flipped for odd counts.
    const float phase = angle + static_cast<float>(spins) * std::numbers::pi_v<float>;
    const float u = t * phase;
    wa = std::sin(angle - u) / sine;
    wb = std::sin(u) / sine;
  }
  out = WeightedSum(wa, a, sign * wb, b);
  return out;
}

CQuaternion& QuaternionExp(CQuaternion& out, const C3DVector& v) {
  const float angle = v.Length();
  // sin(angle) / angle tends to 1 as the angle goes to 0, where the division would fail.
  const float ratio = angle > kSmallFloat ? std::sin(angle) / angle : 1.0f;
  out = CQuaternion(v.x * ratio, v.y * ratio, v.z * ratio, std::cos(angle));
  return out;
}

CQuaternion& QuaternionLog(CQuaternion& out, const CQuaternion& q) {
  const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s > 0.0f) {
    // atan2 gives the half angle from 0 to pi, also for negative w, and does not depend on the
    // length of q.
    const float k = std::atan2(s, q.w) / s;
    out = CQuaternion(q.x * k, q.y * k, q.z * k, 0.0f);
  } else {
    out = CQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
  }
  return out;
}
