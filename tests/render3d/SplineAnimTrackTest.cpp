#include <gtest/gtest.h>

#include <cmath>

#include "math3d/Frame3D.h"
#include "render3d/AnimTrack.h"
#include "render3d/DbAnimation.h"
#include "render3d/SplineAnimTrack.h"
#include "tests/math3d/MathExpect.h"
#include "tests/render3d/DbTestFiles.h"

namespace {

const float kHalfTurn = std::acos(-1.0f);

// Two TCB keys at times 0 and 10: positions (0,0,0) to (10,0,0) leaving
// along +y and arriving from +y (tangents (0,8,0) and (0,-8,0)); rotations
// from none to a quarter turn about z, both tangent quaternions the quarter
// turn. The eases: out of the first key and into the second.
CDbAnimation SplineAnimation(float easeFrom, float easeTo) {
  CDbAnimation animation;
  animation.name = "Curve";
  animation.length = 10;
  CDbTcbParams from, to;
  from.extra[1] = easeFrom;
  to.extra[0] = easeTo;
  const CQuaternion quarter = AboutZ(kHalfTurn / 2);
  animation.tcbPositionKeys = {{0, {0, 0, 0}, {0, 0, 0}, {0, 8, 0}, from}, {10, {10, 0, 0}, {0, -8, 0}, {}, to}};
  animation.tcbRotationKeys = {{0, CQuaternion(), CQuaternion(), quarter, 0, from},
                               {10, quarter, quarter, CQuaternion(), 0, to}};
  return animation;
}

CSplineAnimTrack SplineOf(const CDbAnimation& animation) {
  CSplineAnimTrack track;
  BuildSplineAnimTrack(animation, track);
  return track;
}

// The points worked out by hand from the Hermite weights at the eased
// fraction s: h00 = 2s^3 - 3s^2 + 1, h01 = -2s^3 + 3s^2, h10 = s^3 - 2s^2 + s,
// h11 = s^3 - s^2; the rotation's angle is that of slerp(slerp(0, 90, s),
// 90, 2s(1 - s)) degrees.
TEST(SplineAnimTrack, SamplesTheHermiteCurveAndTheSquadBlend) {
  struct Case {
    float easeFrom, easeTo, time;
    C3DVector position;
    float angle;
    const char* why;
  } const cases[] = {
      {0, 0, 5, {5, 2, 0}, kHalfTurn * 3 / 8, "s = 1/2: both tangents pull 1/8 of their length"},
      {0, 0, 2.5f, {1.5625f, 1.5f, 0}, kHalfTurn * 17 / 64, "s = 1/4"},
      {0.5f, 0.5f, 2.5f, {0.4296875f, 0.875f, 0}, kHalfTurn * 81 / 512, "eased: s = 1/8"},
      {0, 0, -3, {0, 0, 0}, 0, "before the first key"},
      {0, 0, 10, {10, 0, 0}, kHalfTurn / 2, "at the last key"},
      {0, 0, 12, {10, 0, 0}, kHalfTurn / 2, "after the last key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CFrame3D node(CFrame3D::Root(), C3DVector(), CQuaternion(), 3.0f);
    ApplySplineAnimTrack(SplineOf(SplineAnimation(c.easeFrom, c.easeTo)), c.time, node, 0);
    EXPECT_TRUE(VectorNear(node.LocalPosition(), c.position, 1e-5f));
    EXPECT_TRUE(QuaternionNear(node.LocalRotation(), AboutZ(c.angle)));
    EXPECT_EQ(node.LocalScale(), 3.0f);  // the builder makes no scale keys
  }
}

TEST(SplineAnimTrack, EasingMovesTheFractionOnParabolasAtTheEasedEnds) {
  struct Case {
    float u, to, from, eased;
  } const cases[] = {
      {0.3f, 0, 0, 0.3f},            // no ease
      {0.25f, 0.5f, 0.5f, 0.125f},   // h = 1: u^2 / from
      {0.5f, 0.5f, 0.5f, 0.5f},
      {0.75f, 0.5f, 0.5f, 0.875f},   // 1 - (1 - u)^2 / to
      {0.25f, 1, 1, 0.125f},         // eases summing past 1 are scaled to 1
      {0.1f, 0, 0.5f, 0.1f * 0.1f / 0.75f},
      {0.75f, 0, 0.5f, 2.0f / 3},    // h (2u - from), h = 2/3
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseFraction(c.u, c.to, c.from), c.eased, 1e-6f) << c.u << " " << c.to;
}

TEST(SplineAnimTrack, LinearSamplingIgnoresTangentsAndEases) {
  const CSplineAnimTrack track = SplineOf(SplineAnimation(0.5f, 0.5f));
  CFrame3D node;
  ApplySplineAnimTrackLinear(track, 2.5f, node, 0);
  EXPECT_TRUE(VectorNear(node.LocalPosition(), C3DVector(2.5f, 0, 0)));
  EXPECT_TRUE(QuaternionNear(node.LocalRotation(), AboutZ(kHalfTurn / 8)));
}

TEST(SplineAnimTrack, BlendedFormsMoveTheWeightTowardsTheirSample) {
  const CSplineAnimTrack track = SplineOf(SplineAnimation(0, 0));
  CFrame3D spline(CFrame3D::Root(), C3DVector(0, 0, 0), CQuaternion(), 1.0f);
  ApplySplineAnimTrackBlended(track, 5, 0.5f, spline, kAnimPosition);
  EXPECT_TRUE(VectorNear(spline.LocalPosition(), C3DVector(2.5f, 1, 0)));
  EXPECT_EQ(spline.LocalRotation(), CQuaternion());
  CFrame3D linear(CFrame3D::Root(), C3DVector(0, 0, 0), CQuaternion(), 1.0f);
  ApplySplineAnimTrackLinearBlended(track, 5, 0.5f, linear, 0);
  EXPECT_TRUE(VectorNear(linear.LocalPosition(), C3DVector(2.5f, 0, 0)));
  EXPECT_TRUE(QuaternionNear(linear.LocalRotation(), AboutZ(kHalfTurn / 8)));
}

TEST(SplineAnimTrack, BuildsFromTheTcbKeysOnly) {
  CDbAnimation animation = SplineAnimation(0.25f, 0.75f);
  animation.tcbScaleKeys = {{0, {2, 0, 0}, {}}};
  animation.positionKeys = {{3, {9, 9, 9}}};
  animation.eventKeys = {{5, "first"}, {5, "second"}};
  const CSplineAnimTrack track = SplineOf(animation);
  EXPECT_EQ(track.name, "Curve");
  EXPECT_EQ(track.length, 10u);
  ASSERT_EQ(track.positionKeys.size(), 2u);
  EXPECT_EQ(track.positionKeys[0].outgoing, C3DVector(0, 8, 0));
  EXPECT_EQ(track.positionKeys[1].incoming, C3DVector(0, -8, 0));
  EXPECT_EQ(track.positionKeys[0].easeFrom, 0.25f);
  EXPECT_EQ(track.positionKeys[1].easeTo, 0.75f);
  ASSERT_EQ(track.rotationKeys.size(), 2u);
  EXPECT_EQ(track.rotationKeys[0].outgoing, AboutZ(kHalfTurn / 2));
  EXPECT_TRUE(track.scaleKeys.empty());
  EXPECT_EQ(GetSplineAnimTrackEvent(track, 4), "");
  EXPECT_EQ(GetSplineAnimTrackEvent(track, 7), "first");
  // Without TCB keys nothing but the events is taken.
  CDbAnimation plain;
  plain.positionKeys = {{3, {9, 9, 9}}};
  EXPECT_TRUE(SplineOf(plain).positionKeys.empty());
}

}  // namespace
