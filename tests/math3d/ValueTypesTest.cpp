/*
 * Checks the approximate square root and reciprocal functions, then the vector, colour, quaternion
 * and matrix value types built for 3D math. Exact comparisons are used where results are
 * representable or contractually fixed, tolerances where an estimate or rounding enters. The
 * rotation tests lean on each other: axis-angle quaternions serve as the reference, and matrices,
 * Euler angles, products and interpolation are compared against them. That fixes one shared
 * convention for handedness, operand order and component order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "math3d/3DVector.h"
#include "math3d/Color.h"
#include "math3d/Estimates3DNow.h"
#include "math3d/FloatColor.h"
#include "math3d/Matrix3x3.h"
#include "math3d/Quaternion.h"
#include "math3d/SqrtTables.h"
#include "tests/math3d/MathExpect.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(SqrtTables, ExactValuesAtPowersOfFour) {
  struct Case {
    float input;
    float sqrt;
    float inverse;
  };
  // The inverse of 4 is half the inverse of 1, 0.5 * (1 - 2^-17) = 0.49999619, because both inputs
  // share a mantissa and differ in the exponent only. Zero gives 0 for the inverse too, not
  // infinity.
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f - 1.0f / 131072.0f},  // all-ones mantissa: 1 - 2^-17
      {4.0f, 2.0f, 0.49999619f},
      {0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FastSqrt(c.input), c.sqrt) << c.input;
    EXPECT_FLOAT_EQ(FastInverseSqrt(c.input), c.inverse) << c.input;
  }
  EXPECT_NEAR(FastSqrt(2.0f), 1.4142135f, 1.4142135f / 65536.0f);
}

TEST(SqrtTables, RelativeErrorBelowTwoToMinusEleven) {
  CTestRandom random(7);
  for (int i = 0; i < 2000; ++i) {
    // Exponentiating a uniform value spreads the inputs evenly over magnitudes, from about 2e-9 to
    // 5e8, so that many different exponents are met and not just large numbers.
    const float x = std::exp(random.Uniform(-20.0f, 20.0f));
    EXPECT_NEAR(FastSqrt(x) / std::sqrt(x), 1.0f, 1.0f / 2048.0f) << x;
    EXPECT_NEAR(FastInverseSqrt(x) * std::sqrt(x), 1.0f, 1.0f / 2048.0f) << x;
  }
}

TEST(SqrtTables, LowTwelveMantissaBitsIgnored) {
  const float a = 3.7f;
  // The XOR flips all twelve low mantissa bits and leaves sign, exponent and the upper eleven bits
  // alone, so equal results mean those low bits play no part.
  const float b = std::bit_cast<float>(std::bit_cast<uint32_t>(a) ^ 0xFFFu);
  EXPECT_EQ(FastSqrt(a), FastSqrt(b));
  EXPECT_EQ(FastInverseSqrt(a), FastInverseSqrt(b));
}

// The 3DNow! reciprocal is good to 14 bits: within 2^-14 of the exact value
// over the whole float range, with no more than 14 significant bits.
TEST(Estimates3DNow, ReciprocalWithinTwoToMinusFourteen) {
  CTestRandom random(11);
  double worst = 0.0;
  for (int i = 0; i < 20000; ++i) {
    // Odd iterations are negative, so the sign is covered as well as the magnitude.
    const float x = std::exp(random.Uniform(-40.0f, 40.0f)) * (i % 2 ? -1.0f : 1.0f);
    const float estimate = Reciprocal3DNow(x);
    // A float stores 23 mantissa bits; with the low ten clear, 13 stored bits and the implicit
    // leading one make 14 significant bits.
    EXPECT_EQ(std::bit_cast<uint32_t>(estimate) & 0x3FFu, 0u) << x;
    // The product of two floats fits a double exactly, so the measured error is that of the
    // estimate alone.
    worst = std::max(worst, std::fabs(double(estimate) * double(x) - 1.0));
  }
  EXPECT_LE(worst, std::ldexp(1.0, -14));
  EXPECT_EQ(Reciprocal3DNow(0.0f), INFINITY);
  EXPECT_EQ(Reciprocal3DNow(INFINITY), 0.0f);
  EXPECT_TRUE(std::isnan(Reciprocal3DNow(NAN)));
}

TEST(C3DVector, ArithmeticAndProducts) {
  C3DVector v(1, 2, 3);
  EXPECT_EQ(v * 2.0f, C3DVector(2, 4, 6));
  // Comparing addresses shows that the compound operator returns the vector itself and not a copy.
  EXPECT_EQ(&(v *= 3.0f), &v);
  EXPECT_EQ(v, C3DVector(3, 6, 9));
  EXPECT_EQ(C3DVector(1, 2, 3) - C3DVector(3, 2, 1), C3DVector(-2, 0, 2));
  EXPECT_EQ(C3DVector(3, 0, 4).SquaredLength(), 25.0f);
  EXPECT_EQ(DotProduct(C3DVector(1, 2, 3), C3DVector(4, -5, 6)), 12.0f);
  C3DVector out;
  EXPECT_EQ(&CrossProduct(out, C3DVector(1, 0, 0), C3DVector(0, 1, 0)), &out);
  EXPECT_EQ(out, C3DVector(0, 0, 1));
  C3DVector zeroed[3];
  for (const C3DVector& z : zeroed) EXPECT_EQ(z, C3DVector());
}

TEST(C3DVector, NormalizedFast) {
  EXPECT_EQ(C3DVector().NormalizedFast(), C3DVector());
  EXPECT_TRUE(
      VectorNear(C3DVector(3, 0, 4).NormalizedFast(), C3DVector(0.6f, 0, 0.8f), 1.0f / 2048));
}

TEST(Clamp, LowTestedFirst) {
  EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Clamp(-1.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(Clamp(0.5f, 0.0f, 1.0f), 0.5f);
  // With crossed limits, low 2 above high 1, the value -1 yields the low limit. Taking max with
  // low and then min with high would give 1 instead.
  EXPECT_EQ(Clamp(-1.0f, 2.0f, 1.0f), 2.0f);
}

// The packed order is alpha, red, green, blue from the top byte down, while the arguments come as
// red, green, blue, alpha. Components above 255 saturate: 300 and 256 both become FF, and so does
// -1, which as unsigned is the largest value.
TEST(CColor, PacksAndSaturates) {
  EXPECT_EQ(CColor(300, 0, 128, 256).value, 0xFFFF0080u);
  EXPECT_EQ(CColor(static_cast<unsigned>(-1), 1, 2, 3).value, 0x03FF0102u);
  EXPECT_EQ(CColor(0x12, 0x34, 0x56, 0x78).value, 0x78123456u);
  const CFloatColor f(CColor(255, 0, 51, 255));
  EXPECT_FLOAT_EQ(f.r, 1.0f);
  EXPECT_FLOAT_EQ(f.b, 0.2f);
  CFloatColor sum(0.5f, 0, 0, 1);
  sum += CFloatColor(0.25f, 1, 0, 0);
  EXPECT_EQ(sum, CFloatColor(0.75f, 1, 0, 1));
}

TEST(CQuaternion, Constructors) {
  EXPECT_EQ(CQuaternion(), CQuaternion(0, 0, 0, 1));
  // A zero axis has no direction to normalise, so the angle is ignored and the result is the
  // identity.
  EXPECT_EQ(CQuaternion(C3DVector(), 1.0f), CQuaternion());
  // The axis has length 5 and must be normalised first. A quarter turn then has the half angle 45
  // degrees, so z and w are both sqrt(0.5).
  const CQuaternion q(C3DVector(0, 0, 5), kPi / 2);
  EXPECT_NEAR(DotProduct(q, q), 1.0f, 1e-6f);
  EXPECT_TRUE(QuaternionNear(q, CQuaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))));
  // roll, pitch, yaw = rotation about x first, then y, then z.
  const CQuaternion rpy(0.3f, -0.7f, 1.1f);
  const CQuaternion composed = CQuaternion(C3DVector(0, 0, 1), 1.1f) *
                               CQuaternion(C3DVector(0, 1, 0), -0.7f) *
                               CQuaternion(C3DVector(1, 0, 0), 0.3f);
  EXPECT_TRUE(QuaternionNear(rpy, composed));
}

TEST(CQuaternion, FromMatrixTakesLargestDiagonalBranch) {
  // The trace is -1 + 1 - 1 = -1, which makes w zero, so a conversion dividing by w would fail
  // here. The middle diagonal entry is the largest, hence y has to be the component solved for
  // first.
  const CMatrix3x3 halfTurnY(-1, 0, 0, 0, 1, 0, 0, 0, -1);
  EXPECT_TRUE(QuaternionNear(CQuaternion(halfTurnY), CQuaternion(0, 1, 0, 0)));
  EXPECT_TRUE(QuaternionNear(CQuaternion(-1, 0, 0, 0, 1, 0, 0, 0, -1), CQuaternion(0, 1, 0, 0)));
}

TEST(CQuaternion, MatrixRoundTrip) {
  CTestRandom random(11);
  for (int i = 0; i < 200; ++i) {
    CQuaternion q = random.Rotation();
    // q and -q are the same rotation, and the matrix cannot tell them apart. Both sides are
    // brought to a non-negative w before they are compared.
    if (q.w < 0) q = CQuaternion(-q.x, -q.y, -q.z, -q.w);
    CQuaternion back(CMatrix3x3{q});
    if (back.w < 0) back = CQuaternion(-back.x, -back.y, -back.z, -back.w);
    EXPECT_TRUE(QuaternionNear(back, q, 2e-5f));
  }
}

TEST(CQuaternion, MatrixRotatesLikeConjugation) {
  CTestRandom random(3);
  for (int i = 0; i < 200; ++i) {
    const CQuaternion q = random.Rotation();
    const C3DVector v = random.Vector(10.0f);
    const CQuaternion pure(v.x, v.y, v.z, 0.0f);
    const CQuaternion conjugated = q * pure * q.Conjugate();
    const C3DVector expected = conjugated.Vector();
    EXPECT_TRUE(VectorNear(CMatrix3x3(q).Transform(v), expected, 1e-4f));
    EXPECT_TRUE(VectorNear(RotateVector(q, v), expected, 1e-4f));
    EXPECT_TRUE(VectorNear(InverseRotateVector(q, RotateVector(q, v)), v, 1e-4f));
    // The transpose of a rotation matrix is its inverse, so it must agree with the inverse
    // quaternion rotation.
    EXPECT_TRUE(VectorNear(CMatrix3x3(q).TransposeTransform(v), InverseRotateVector(q, v), 1e-4f));
  }
}

TEST(CQuaternion, ProductAppliesRightOperandFirst) {
  const CQuaternion q1(C3DVector(0, 0, 1), kPi / 2);
  const CQuaternion q2(C3DVector(1, 0, 0), kPi / 2);
  const C3DVector v(0, 1, 0);
  // q2 takes +y to +z and q1 then leaves +z alone. In the other order q1 would send +y to -x,
  // where q2 would leave it, so a swapped product shows up.
  EXPECT_TRUE(VectorNear(RotateVector(q1 * q2, v), RotateVector(q1, RotateVector(q2, v))));
  EXPECT_TRUE(QuaternionNear(q1.ConjugateProduct(q1 * q2), q2));
}

TEST(CMatrix3x3, AxisAngleIsRightHanded) {
  const CMatrix3x3 m(C3DVector(0, 0, 2), kPi / 2);
  EXPECT_TRUE(VectorNear(m.Transform(C3DVector(1, 0, 0)), C3DVector(0, 1, 0)));
  const CMatrix3x3 fromQ{CQuaternion(C3DVector(1, 2, 3), 0.8f)};
  const CMatrix3x3 fromAxis(C3DVector(1, 2, 3), 0.8f);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(fromQ.m[i], fromAxis.m[i], 1e-6f) << i;
}

TEST(CMatrix3x3, RollPitchYawMatchesQuaternion) {
  const CMatrix3x3 m(0.3f, -0.7f, 1.1f);
  const CMatrix3x3 q{CQuaternion(0.3f, -0.7f, 1.1f)};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], q.m[i], 1e-6f) << i;
}

TEST(CMatrix3x3, DirectionAndUp) {
  const CMatrix3x3 m(C3DVector(0, 0, 1), C3DVector(0, 1, 0));
  // Column 2 is the direction and column 1 the negated up vector; column 0 is their cross product,
  // column 1 x column 2 = (-1, 0, 0), which keeps the matrix a proper rotation.
  EXPECT_EQ(m.Column(0), C3DVector(-1, 0, 0));
  EXPECT_EQ(m.Column(1), C3DVector(0, -1, 0));
  EXPECT_EQ(m.Column(2), C3DVector(0, 0, 1));
  // Up parallel to the direction: still a rotation.
  const CMatrix3x3 p(C3DVector(0, 3, 0), C3DVector(0, 1, 0));
  EXPECT_TRUE(VectorNear(p.Column(2), C3DVector(0, 1, 0)));
  EXPECT_NEAR(DotProduct(p.Column(0), p.Column(1)), 0.0f, 1e-6f);
  EXPECT_NEAR(p.Column(0).SquaredLength(), 1.0f, 1e-6f);
  const CQuaternion aim(C3DVector(1, 1, 0), C3DVector(0, 0, 1));
  EXPECT_TRUE(VectorNear(RotateVector(aim, C3DVector(0, 0, 1)), C3DVector(1, 1, 0).Normalized()));
}

TEST(CMatrix3x3, TransposeProducts) {
  const CMatrix3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
  const CMatrix3x3 b(2, 0, 1, 1, 3, 0, 0, 1, 4);
  const CMatrix3x3 p = a.TransposeMultiply(b);
  // (A^T B)(0, 0) = column 0 of A . column 0 of B = 1*2 + 4*1 + 7*0.
  EXPECT_EQ(p.m[0], 6.0f);
  // Entries are stored row by row, so index 5 is row 1, column 2: 2 + 0 + 32 = 34. The plain
  // product A B would give 4 + 0 + 24 = 28 there.
  EXPECT_EQ(p.m[5], 2 * 1 + 5 * 0 + 8 * 4.0f);  // column 1 of A . column 2 of B
  EXPECT_EQ(a.TransposeTransform(C3DVector(1, 0, 0)), C3DVector(1, 2, 3));
}

TEST(Slerp, EndpointsAndShorterArc) {
  const CQuaternion a(C3DVector(0, 1, 0), 0.2f);
  const CQuaternion b(C3DVector(1, 1, 0), 2.0f);
  CQuaternion out;
  EXPECT_TRUE(QuaternionNear(Slerp(out, a, b, 0.0f), a));
  EXPECT_TRUE(QuaternionNear(Slerp(out, a, b, 1.0f), b));
  Slerp(out, a, b, 0.5f);
  EXPECT_NEAR(DotProduct(out, out), 1.0f, 1e-5f);
  const CQuaternion negated(-a.x, -a.y, -a.z, -a.w);
  // The negated quaternion is the same rotation as a, so the shorter arc has no length and the
  // result must stay at a for each t.
  for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_TRUE(QuaternionNear(Slerp(out, a, negated, t), a)) << t;
  // With equal endpoints the angle between them is zero, and the usual division by its sine has to
  // be avoided.
  Slerp(out, a, a, 0.25f);
  EXPECT_TRUE(QuaternionNear(out, CQuaternion(a.x, a.y, a.z, a.w)));
  // Half way between 0 and 90 degrees about z is 45 degrees.
  Slerp(out, CQuaternion(), CQuaternion(C3DVector(0, 0, 1), kPi / 2), 0.5f);
  EXPECT_TRUE(QuaternionNear(out, CQuaternion(C3DVector(0, 0, 1), kPi / 4)));
}

TEST(SlerpSpin, ExtraHalfTurns) {
  const CQuaternion a;
  const CQuaternion b(C3DVector(0, 0, 1), kPi / 2);
  CQuaternion out;
  EXPECT_TRUE(QuaternionNear(SlerpSpin(out, a, b, 0.0f, 1), a));
  // The quaternions are 45 degrees apart; one extra half turn makes 225 degrees, which ends at -b.
  // That is the orientation of b, reached after one more full turn of the object.
  EXPECT_TRUE(
      QuaternionNear(SlerpSpin(out, a, b, 1.0f, 1), CQuaternion(-b.x, -b.y, -b.z, -b.w), 1e-5f));
  EXPECT_TRUE(
      QuaternionNear(SlerpSpin(out, a, b, 0.5f, 0), CQuaternion(C3DVector(0, 0, 1), kPi / 4)));
}

TEST(QuaternionExpLog, IdentityAndRoundTrip) {
  CQuaternion out;
  EXPECT_EQ(QuaternionLog(out, CQuaternion()), CQuaternion(0, 0, 0, 0));
  EXPECT_EQ(QuaternionExp(out, C3DVector()), CQuaternion());
  const CQuaternion q(C3DVector(1, -2, 0.5f), 1.3f);
  CQuaternion log;
  QuaternionLog(log, q);
  EXPECT_EQ(log.w, 0.0f);
  EXPECT_TRUE(QuaternionNear(QuaternionExp(out, log.Vector()), q));
}

}  // namespace
