/*
 * Gives the math tests tolerance checks that print both operands on failure, and a seeded
 * generator of repeatable inputs. Vectors and rotations are built from the same scalar draws, so
 * one seed and one order of calls fix the whole sequence.
 */
#pragma once

#include <gtest/gtest.h>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"

// Component-wise closeness with a message naming the failing component.
inline ::testing::AssertionResult VectorNear(const C3DVector& actual, const C3DVector& expected,
                                             float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) {
    // The negated <= makes a NaN difference fail; a plain > would let it pass.
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure()
             << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x
             << ", " << expected.y << ", " << expected.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Compares components, not rotations: q and -q turn alike but fail here.
inline ::testing::AssertionResult QuaternionNear(const CQuaternion& a, const CQuaternion& b,
                                                 float tolerance = 1e-5f) {
  const float d[4] = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  for (float v : d) {
    if (!(std::fabs(v) <= tolerance)) {
      return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", "
                                           << a.w << ") vs (" << b.x << ", " << b.y << ", " << b.z
                                           << ", " << b.w << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// A deterministic uniform source for property tests.
class CTestRandom {
 public:
  explicit CTestRandom(uint32_t seed) : m_state(seed) {}
  float Uniform(float lo, float hi) {
    m_state = m_state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly: state 0x80000000 gives 8388608 / 16777216 = 0.5, the
    // midpoint of lo and hi.
    return lo + (hi - lo) * static_cast<float>(m_state >> 8) / 16777216.0f;
  }
  C3DVector Vector(float extent) {
    const float x = Uniform(-extent, extent);
    const float y = Uniform(-extent, extent);
    return {x, y, Uniform(-extent, extent)};
  }
  CQuaternion Rotation() {
    // Drawn before the angle and not normalized here.
    const C3DVector axis = Vector(1.0f);
    return CQuaternion(axis, Uniform(-3.1f, 3.1f));
  }

 private:
  uint32_t m_state;
};
