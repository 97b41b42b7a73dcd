/*
 * Runs three forms of the world transform update through the same checks on small frame trees.
 * Results are held against CFrame3D's own recursive update or against values worked out by hand.
 * Frames are built anew for each form, because an update leaves them valid and the next form would
 * have nothing to compute.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "math3d/Frame3D.h"
#include "render3d/WorldTransform.h"

namespace {

using Updater = std::function<void(const CFrame3D&, const CFrame3D*)>;

std::vector<std::pair<const char*, Updater>> Variants() {
  return {{"x87", UpdateWorldTransformX87}, {"sse", UpdateWorldTransformSse}, {"3dnow", UpdateWorldTransform3DNow}};
}

void ExpectNear(const C3DVector& a, const C3DVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A chain of three nodes with turns, offsets and scales.
struct Chain {
  // Each node takes the address of the one above it as its parent, so the declaration order
  // matters.
  CFrame3D top{CFrame3D::Root(), {1, 2, 3}, CQuaternion(C3DVector(0, 0, 1), 0.7f), 2.0f};
  CFrame3D middle{&top, {0, 4, 0}, CQuaternion(C3DVector(1, 0, 0), -1.1f), 0.5f};
  CFrame3D bottom{&middle, {3, 0, -1}, CQuaternion(C3DVector(0, 1, 0), 2.3f), 3.0f};
};

TEST(WorldTransform, EveryFormGivesTheRecursiveUpdatesValues) {
  for (const auto& [name, update] : Variants()) {
    SCOPED_TRACE(name);
    Chain chain;
    Chain reference;
    update(chain.bottom, CFrame3D::Root());
    ASSERT_TRUE(chain.bottom.IsWorldValid());
    ASSERT_TRUE(chain.top.IsWorldValid());
    reference.bottom.UpdateWorldTransform();
    ExpectNear(chain.bottom.WorldPosition(), reference.bottom.WorldPosition());
    // Scales multiply down the chain: 2 * 0.5 * 3 = 3.
    EXPECT_NEAR(chain.bottom.WorldScale(), 3.0f, 1e-6f);
    const CQuaternion q = chain.bottom.WorldRotation();
    const CQuaternion r = reference.bottom.WorldRotation();
    // A quaternion and its negative are the same turn, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(DotProduct(q, r)), 1.0f, 1e-5f);
  }
}

TEST(WorldTransform, TheWalkStopsAtTheFirstValidNode) {
  for (const auto& [name, update] : Variants()) {
    SCOPED_TRACE(name);
    Chain chain;
    chain.middle.UpdateWorldTransform();
    // A stale but valid middle node is taken as it is.
    chain.middle.SetWorldTransform(CQuaternion(), {100, 0, 0}, 1.0f);
    update(chain.bottom, CFrame3D::Root());
    // The middle node has no turn and scale 1, so bottom's offset (3, 0, -1) is simply added to
    // (100, 0, 0).
    ExpectNear(chain.bottom.WorldPosition(), {103, 0, -1});
  }
}

TEST(WorldTransform, AZeroScaleStaysZero) {
  for (const auto& [name, update] : Variants()) {
    SCOPED_TRACE(name);
    CFrame3D flat(CFrame3D::Root(), {1, 0, 0}, CQuaternion(), 0.0f);
    CFrame3D child(&flat, {5, 5, 5}, CQuaternion(), 2.0f);
    update(child, CFrame3D::Root());
    EXPECT_EQ(flat.WorldScale(), 0.0f);
    EXPECT_EQ(child.WorldScale(), 0.0f);
    // The parent's zero scale wipes out the offset (5, 5, 5), leaving the child at the parent's
    // position.
    ExpectNear(child.WorldPosition(), {1, 0, 0});
  }
}

}  // namespace
