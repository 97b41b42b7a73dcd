#pragma once

#include <cmath>

#include "math3d/SqrtTables.h"

// Degeneracy threshold of the normalising and geometric routines: 2^-23.
inline constexpr float kSmallFloat = 1.1920929e-7f;
// Start values of min/max accumulations (the largest finite float).
inline constexpr float kFloatMax = 3.4028235e38f;

// The 3-component single-precision vector of all 3D code; a plain value.
class C3DVector {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr C3DVector() = default;
  constexpr C3DVector(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

  C3DVector operator*(float s) const { return {s * x, s * y, s * z}; }
  C3DVector& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  C3DVector operator+(const C3DVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
  C3DVector operator-(const C3DVector& v) const { return {x - v.x, y - v.y, z - v.z}; }
  C3DVector operator-() const { return {-x, -y, -z}; }
  C3DVector& operator+=(const C3DVector& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  C3DVector& operator-=(const C3DVector& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  bool operator==(const C3DVector&) const = default;

  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float SquaredLength() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(SquaredLength()); }

  // Full precision; a zero vector is not guarded.
  C3DVector Normalized() const { return *this * (1.0f / std::sqrt(x * x + y * y + z * z)); }

  // Table-driven (about 11 bits); the zero vector stays zero.
  C3DVector NormalizedFast() const { return *this * FastInverseSqrt(SquaredLength()); }
};

inline C3DVector operator*(float s, const C3DVector& v) { return v * s; }

inline float DotProduct(const C3DVector& a, const C3DVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline C3DVector& CrossProduct(C3DVector& out, const C3DVector& a, const C3DVector& b) {
  out = C3DVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  return out;
}

inline C3DVector Cross(const C3DVector& a, const C3DVector& b) {
  C3DVector out;
  return CrossProduct(out, a, b);
}

// lo is tested first, so lo wins when lo > hi.
inline float Clamp(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

inline float SquaredDistance(const C3DVector& a, const C3DVector& b) {
  return (a - b).SquaredLength();
}
