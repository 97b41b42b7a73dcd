/*
 * Checks how a stored animation is turned into a track and how that track moves a scene node.
 * Apart from the event test, the tests start from one shared two-key animation, sometimes altered,
 * and convert it through a single helper. The track is then inspected directly, or applied at a
 * chosen time to a node whose local values are compared with ones worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math3d/Frame3D.h"
#include "render3d/AnimTrack.h"
#include "render3d/DbAnimation.h"
#include "tests/math3d/MathExpect.h"
#include "tests/render3d/DbTestFiles.h"

namespace {

const float kHalfTurn = std::acos(-1.0f);

// Some callers pass a temporary animation and sample the track after it is gone, so a track must
// not point into the animation it was built from.
CAnimTrack TrackOf(const CDbAnimation& animation) {
  CAnimTrack track;
  BuildAnimTrack(animation, track);
  return track;
}

// Plain keys: rotation 0 to a quarter turn about z, position (0,0,0) to
// (10,20,30), scale 2 to -2, over times 0 to 10.
CDbAnimation TwoKeyAnimation() {
  CDbAnimation animation;
  animation.name = "Move";
  animation.length = 10;
  animation.rotationKeys = {{0, AboutZ(0)}, {10, AboutZ(kHalfTurn / 2)}};
  animation.positionKeys = {{0, {0, 0, 0}}, {10, {10, 20, 30}}};
  animation.scaleKeys = {{0, {2, 0, 0}}, {10, {-2, 0, 0}}};
  return animation;
}

TEST(AnimTrack, SamplesBetweenAndAtKeysAndHoldsOutside) {
  const CAnimTrack track = TrackOf(TwoKeyAnimation());
  struct Case {
    float time;
    float angle;
    C3DVector position;
    float scale;
    const char* why;
  };
  // At 2.5 the scale is 2 + 0.25 (-2 - 2) = 1 by plain interpolation, while the 1 at time 5
  // replaces a computed 0. Times outside 0 to 10 take the values of the nearer end key.
  const Case cases[] = {
      {5, kHalfTurn / 4, {5, 10, 15}, 1.0f, "half-way; the interpolated scale 0 becomes 1"},
      {2.5f, kHalfTurn / 8, {2.5f, 5, 7.5f}, 1.0f, "a quarter of the way"},
      {-3, 0, {0, 0, 0}, 2.0f, "before the first key"},
      {0, 0, {0, 0, 0}, 2.0f, "at the first key"},
      {10, kHalfTurn / 2, {10, 20, 30}, -2.0f, "at the last key"},
      {12, kHalfTurn / 2, {10, 20, 30}, -2.0f, "after the last key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CFrame3D node;
    ApplyAnimTrack(track, c.time, node, 0);
    EXPECT_TRUE(QuaternionNear(node.LocalRotation(), AboutZ(c.angle)));
    EXPECT_TRUE(VectorNear(node.LocalPosition(), c.position));
    EXPECT_FLOAT_EQ(node.LocalScale(), c.scale);
  }
}

TEST(AnimTrack, SetsValuesRelativeToTheParent) {
  // The parent is moved, turned and scaled, so key values applied as world ones would not come
  // back unchanged as local ones.
  CFrame3D parent(CFrame3D::Root(), C3DVector(100, 0, 0), AboutZ(kHalfTurn / 2), 3.0f);
  CFrame3D node(&parent, C3DVector(), CQuaternion(), 1.0f);
  ApplyAnimTrack(TrackOf(TwoKeyAnimation()), 10, node, 0);
  EXPECT_EQ(node.LocalPosition(), C3DVector(10, 20, 30));
  EXPECT_EQ(node.LocalScale(), -2.0f);
}

// A mask with none of the three known bits set, be it 0 or 8, selects all the channels rather than
// none.
TEST(AnimTrack, ChannelsSelectWhatMoves) {
  const CAnimTrack track = TrackOf(TwoKeyAnimation());
  struct Case {
    uint32_t channels;
    bool rotation, position, scale;
  };
  const Case cases[] = {
      {0, true, true, true},
      {kAnimRotation, true, false, false},
      {kAnimPosition, false, true, false},
      {kAnimScale, false, false, true},
      {kAnimPosition | kAnimScale, false, true, true},
      {8, true, true, true},  // none of the three bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    // The starting values all differ from the keys at time 10, so a channel still equal to its
    // start was not written.
    CFrame3D node(CFrame3D::Root(), C3DVector(7, 7, 7), AboutZ(1.0f), 5.0f);
    ApplyAnimTrack(track, 10, node, c.channels);
    EXPECT_EQ(node.LocalRotation() == AboutZ(1.0f), !c.rotation);
    EXPECT_EQ(node.LocalPosition() == C3DVector(7, 7, 7), !c.position);
    EXPECT_EQ(node.LocalScale() == 5.0f, !c.scale);
  }
}

TEST(AnimTrack, AChannelWithoutKeysIsLeftAsItWas) {
  CDbAnimation animation = TwoKeyAnimation();
  animation.rotationKeys.clear();
  CFrame3D node(CFrame3D::Root(), C3DVector(), AboutZ(1.0f), 1.0f);
  ApplyAnimTrack(TrackOf(animation), 5, node, 0);
  EXPECT_EQ(node.LocalRotation(), AboutZ(1.0f));
  EXPECT_EQ(node.LocalPosition(), C3DVector(5, 10, 15));
}

TEST(AnimTrack, TakesTheTcbKeysWhenThereAreAny) {
  CDbAnimation animation = TwoKeyAnimation();
  // TCB keys in position and scale alone switch the whole animation over: the two plain rotation
  // keys are not used as a fallback, and the track gets no rotation.
  animation.tcbPositionKeys = {{4, {1, 1, 1}, {}, {}, {}}};
  animation.tcbScaleKeys = {{4, {0, 9, 9}, {}}};
  const CAnimTrack track = TrackOf(animation);
  EXPECT_TRUE(track.rotationKeys.empty());
  ASSERT_EQ(track.positionKeys.size(), 1u);
  EXPECT_EQ(track.positionKeys[0].time, 4.0f);
  ASSERT_EQ(track.scaleKeys.size(), 1u);
  EXPECT_EQ(track.scaleKeys[0].value, 1.0f);  // x = 0 stands for 1
  EXPECT_EQ(track.name, "Move");
  EXPECT_EQ(track.length, 10u);
}

TEST(AnimTrack, EventsKeepTheFirstNameOfATime) {
  CDbAnimation animation;
  // Two keys share time 5, so three keys give two events. A lookup returns the last event at or
  // before the given time: 8 still gives the one at 5.
  animation.eventKeys = {{5, "first"}, {5, "second"}, {9, "later"}};
  const CAnimTrack track = TrackOf(animation);
  EXPECT_EQ(track.events.size(), 2u);
  struct Case {
    float time;
    const char* name;
  };
  const Case cases[] = {{4.9f, ""}, {5, "first"}, {8, "first"}, {9, "later"}, {100, "later"}};
  for (const Case& c : cases) EXPECT_EQ(GetAnimTrackEvent(track, c.time), c.name) << c.time;
  EXPECT_EQ(GetAnimTrackEvent(CAnimTrack{}, 3), "");
}

TEST(AnimTrack, BlendedSamplingMovesTheWeightTowardsTheTrack) {
  CFrame3D node(CFrame3D::Root(), C3DVector(0, 0, 0), AboutZ(0), 4.0f);
  ApplyAnimTrackBlended(TrackOf(TwoKeyAnimation()), 10, 0.25f, node, 0);
  EXPECT_TRUE(QuaternionNear(node.LocalRotation(), AboutZ(kHalfTurn / 8)));
  EXPECT_EQ(node.LocalPosition(), C3DVector(2.5f, 5, 7.5f));
  EXPECT_EQ(node.LocalScale(), 2.5f);  // 4 + 0.25 (-2 - 4)
  // Half-way from 2 to the key's -2 is 2 + 0.5 (-2 - 2) = 0.
  CFrame3D zero(CFrame3D::Root(), C3DVector(), CQuaternion(), 2.0f);
  ApplyAnimTrackBlended(TrackOf(TwoKeyAnimation()), 10, 0.5f, zero, kAnimScale);
  EXPECT_EQ(zero.LocalScale(), 1.0f);  // the blended 0 becomes 1
}

}  // namespace
