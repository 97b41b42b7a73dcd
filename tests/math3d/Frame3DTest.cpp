/*
 * Checks a tree of nodes, each placed relative to its parent by a position, a rotation and a
 * single scale factor. The fixture builds a fresh chain of parent, child and grandchild plus an
 * unrelated node for each test, all below the one shared root. Tests change a node through one
 * reference node, then compare what is read back with hand-worked numbers or with values saved
 * before the change.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "math3d/Frame3D.h"
#include "math3d/FrameTransform.h"
#include "tests/math3d/MathExpect.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
CFrame3D* const Root = CFrame3D::Root();

// parent: at (5, 0, 0), scale 2, turned 90 degrees about z; child at (1, 0, 0)
// in it; grandchild at (0, 1, 0) in the child.
class Frame3DTest : public ::testing::Test {
 protected:
  // The order of these members matters: a node needs its parent constructed first, and destruction
  // in reverse order removes children before their parents.
  CFrame3D parent{Root, C3DVector(5, 0, 0), CQuaternion(C3DVector(0, 0, 1), kPi / 2), 2.0f};
  CFrame3D child{&parent, C3DVector(1, 0, 0), CQuaternion(), 1.0f};
  CFrame3D grandchild{&child, C3DVector(0, 1, 0), CQuaternion(C3DVector(1, 0, 0), 0.4f), 0.5f};
  CFrame3D other{Root, C3DVector(-3, 2, 1), CQuaternion(C3DVector(1, 1, 0), 0.7f), 3.0f};
};

TEST_F(Frame3DTest, PositionInEachReferenceSpace) {
  // (1, 0, 0) doubled and turned 90 degrees becomes (0, 2, 0), and the parent's (5, 0, 0) is added
  // last.
  EXPECT_TRUE(VectorNear(child.GetPosition(Root), C3DVector(5, 2, 0)));
  EXPECT_EQ(child.GetPosition(&parent), C3DVector(1, 0, 0));
  EXPECT_EQ(child.GetPosition(&child), C3DVector());
  EXPECT_TRUE(VectorNear(child.GetPosition(&other), other.WorldToLocal(C3DVector(5, 2, 0))));
  EXPECT_EQ(Root->GetPosition(Root), C3DVector());
}

TEST_F(Frame3DTest, SettersRoundTripThroughEveryReference) {
  // References outside the node's own subtree (it moves with them otherwise).
  const CFrame3D* refs[] = {&parent, Root, &other};
  for (const CFrame3D* ref : refs) {
    const C3DVector p(0.5f, -2, 3);
    child.SetPosition(ref, p);
    EXPECT_TRUE(VectorNear(child.GetPosition(ref), p, 1e-4f));
    const CQuaternion q(C3DVector(0, 1, 1), 0.9f);
    child.SetRotation(ref, q);
    EXPECT_TRUE(QuaternionNear(child.GetRotation(ref), q, 1e-5f));
    float scale = 0.0f;
    child.SetScale(ref, 1.5f);
    EXPECT_NEAR(child.GetScale(scale, ref), 1.5f, 1e-5f);
  }
}

TEST_F(Frame3DTest, SelfReferenceIsIdentity) {
  float scale = 0.0f;
  EXPECT_EQ(child.GetRotation(&child), CQuaternion());
  EXPECT_EQ(child.GetScale(scale, &child), 1.0f);
  const C3DVector before = child.GetPosition(Root);
  child.Translate(&child, C3DVector(1, 0, 0));
  // One unit along the child's x is two world units along y (scale 2, 90 degrees).
  EXPECT_TRUE(VectorNear(child.GetPosition(Root), before + C3DVector(0, 2, 0)));
  child.Scale(&child, 4.0f);
  EXPECT_EQ(child.LocalScale(), 1.0f);
}

TEST_F(Frame3DTest, ZeroScaleRule) {
  // Setting 0 through the root leaves the local scale at 1, while setting it through the node's
  // own parent stores 0. The world scale of child then reads 1 rather than 2 * 0; for other,
  // directly below the root, it is 0.
  child.SetScale(Root, 0.0f);
  EXPECT_EQ(child.LocalScale(), 1.0f);
  child.SetScale(&parent, 0.0f);
  EXPECT_EQ(child.LocalScale(), 0.0f);
  EXPECT_EQ(child.WorldScale(), 1.0f);
  other.SetScale(Root, 0.0f);
  EXPECT_EQ(other.LocalScale(), 0.0f);
  EXPECT_EQ(other.WorldScale(), 0.0f);
}

TEST_F(Frame3DTest, RotateComposesInEachSpace) {
  const CQuaternion q(C3DVector(0, 0, 1), 0.5f);
  const CQuaternion local = child.LocalRotation();
  child.Rotate(&parent, q);
  EXPECT_TRUE(QuaternionNear(child.LocalRotation(), q * local));
  const CQuaternion world = child.WorldRotation();
  child.Rotate(Root, q);
  EXPECT_TRUE(QuaternionNear(child.WorldRotation(), q * world));
  // This step fixes the order of the product. The turns before it are all about z and commute;
  // seen from other, which is turned about (1, 1, 0), q * seen and seen * q differ.
  const CQuaternion seen = child.GetRotation(&other);
  child.Rotate(&other, q);
  EXPECT_TRUE(QuaternionNear(child.GetRotation(&other), q * seen));
}

TEST_F(Frame3DTest, ScaleMultipliesInEachSpace) {
  float scale = 0.0f;
  child.Scale(&parent, 3.0f);
  EXPECT_EQ(child.LocalScale(), 3.0f);
  // The world scale is 2 * 3 = 6 here and halves to 3. Against other, whose scale is 3, that reads
  // as 1, and doubling it gives 2.
  child.Scale(Root, 0.5f);
  EXPECT_NEAR(child.WorldScale(), 3.0f, 1e-6f);
  const float seen = child.GetScale(scale, &other);
  child.Scale(&other, 2.0f);
  EXPECT_NEAR(child.GetScale(scale, &other), 2.0f * seen, 1e-5f);
}

TEST_F(Frame3DTest, SetParentKeepingOrNotTheWorldPlacement) {
  const C3DVector position = grandchild.GetPosition(Root);
  const CQuaternion rotation = grandchild.GetRotation(Root);
  float scale = 0.0f;
  const float worldScale = grandchild.GetScale(scale, Root);
  grandchild.SetParent(&other, true);
  EXPECT_EQ(grandchild.Parent(), &other);
  EXPECT_TRUE(VectorNear(grandchild.GetPosition(Root), position, 1e-4f));
  EXPECT_TRUE(QuaternionNear(grandchild.GetRotation(Root), rotation));
  EXPECT_NEAR(grandchild.GetScale(scale, Root), worldScale, 1e-5f);
  EXPECT_EQ(child.FirstChild(), nullptr);

  // The first move rewrote the local values to fit under other. With false they are not converted
  // back, so grandchild lands somewhere else.
  grandchild.SetParent(&child, false);
  EXPECT_FALSE(VectorNear(grandchild.GetPosition(Root), position, 1e-3f));
  EXPECT_EQ(grandchild.GetPosition(&child), grandchild.LocalPosition());
}

TEST_F(Frame3DTest, DestroyingANodeHandsItsChildrenToItsParent) {
  // Held by pointer so that it can be destroyed while leaf is still alive. To keep its world scale
  // of 4 under parent, leaf has to take over middle's factor of 2.
  auto middle = std::make_unique<CFrame3D>(&parent, C3DVector(0, 3, 0),
                                           CQuaternion(C3DVector(0, 1, 0), 1.0f), 2.0f);
  CFrame3D leaf(middle.get(), C3DVector(1, 1, 1), CQuaternion(), 1.0f);
  const C3DVector position = leaf.GetPosition(Root);
  const CQuaternion rotation = leaf.GetRotation(Root);
  middle.reset();
  EXPECT_EQ(leaf.Parent(), &parent);
  EXPECT_TRUE(VectorNear(leaf.GetPosition(Root), position, 1e-4f));
  EXPECT_TRUE(QuaternionNear(leaf.GetRotation(Root), rotation));
  EXPECT_NEAR(leaf.WorldScale(), 2.0f * 2.0f, 1e-5f);
}

TEST_F(Frame3DTest, ChangesInvalidateOnlyTheSubtree) {
  // grandchild and sibling are brought up to date first, so a cleared flag on grandchild must come
  // from Translate, and the one still set on sibling shows that it was spared.
  grandchild.UpdateWorldTransform();
  other.UpdateWorldTransform();
  CFrame3D sibling(&parent, C3DVector(), CQuaternion(), 1.0f);
  sibling.UpdateWorldTransform();
  child.Translate(&parent, C3DVector(0, 1, 0));
  EXPECT_FALSE(child.IsWorldValid());
  EXPECT_FALSE(grandchild.IsWorldValid());
  EXPECT_TRUE(sibling.IsWorldValid());
  // The local (1, 1, 0) becomes (2, 2, 0) by the scale and (-2, 2, 0) by the turn, then moves by
  // (5, 0, 0).
  EXPECT_TRUE(VectorNear(child.GetPosition(Root), C3DVector(3, 2, 0)));
  EXPECT_TRUE(Root->IsWorldValid());
}

TEST_F(Frame3DTest, AssignmentMakesASiblingAndKeepsChildren) {
  other = child;
  EXPECT_EQ(other.Parent(), &parent);
  EXPECT_EQ(other.LocalPosition(), child.LocalPosition());
  CFrame3D leaf(&other, C3DVector(1, 0, 0), CQuaternion(), 1.0f);
  other = grandchild;
  EXPECT_EQ(other.Parent(), &child);
  EXPECT_EQ(leaf.Parent(), &other);
  EXPECT_TRUE(VectorNear(leaf.GetPosition(Root), grandchild.LocalToWorld(C3DVector(1, 0, 0))));
  const CFrame3D copy(*Root);
  // The root can have no sibling, so its copy becomes its child.
  EXPECT_EQ(copy.Parent(), Root);
  EXPECT_EQ(copy.LocalScale(), 1.0f);
}

TEST_F(Frame3DTest, HierarchyQueries) {
  EXPECT_TRUE(parent.IsInSubtree(&grandchild, false));
  EXPECT_FALSE(child.IsInSubtree(&parent, false));
  CFrame3D later(Root, C3DVector(), CQuaternion(), 1.0f);  // first child of the root now
  CFrame3D nephew(&other, C3DVector(), CQuaternion(), 1.0f);
  // The flag decides whether the siblings of later are searched too: nephew hangs below other, not
  // below later.
  EXPECT_FALSE(later.IsInSubtree(&nephew, false));
  EXPECT_TRUE(later.IsInSubtree(&nephew, true));

  const C3DVector position = grandchild.GetPosition(Root);
  child.DetachToRoot(true);
  EXPECT_EQ(child.Parent(), Root);
  // child leaves without its children. grandchild goes to parent, where its local position must
  // become (1, 1, 0) for the world position to hold.
  EXPECT_EQ(grandchild.Parent(), &parent);
  EXPECT_TRUE(VectorNear(grandchild.GetPosition(Root), position, 1e-4f));
}

TEST_F(Frame3DTest, RootIgnoresSetters) {
  Root->SetPosition(Root, C3DVector(1, 2, 3));
  Root->SetScale(Root, 4.0f);
  // child lies below the root, so obeying this call would close the tree into a loop. The root is
  // shared, so a change made here would also reach other tests.
  Root->SetParent(&child, false);
  EXPECT_EQ(Root->GetPosition(Root), C3DVector());
  EXPECT_EQ(Root->LocalScale(), 1.0f);
  EXPECT_EQ(Root->Parent(), nullptr);
}

TEST_F(Frame3DTest, FrameTransformMapsBetweenNodes) {
  const CFrameTransform full(&other, &grandchild, CFrameTransform::kFull);
  const C3DVector p(0.3f, -1, 2);
  EXPECT_TRUE(VectorNear(full.Apply(p), other.WorldToLocal(grandchild.LocalToWorld(p)), 1e-4f));
  // The first node is the target and the second the source, so the factor is (2 * 1 * 0.5) / 3,
  // one third.
  EXPECT_NEAR(full.scale, grandchild.WorldScale() / other.WorldScale(), 1e-6f);
  const CFrameTransform rotationOnly(&other, &grandchild, CFrameTransform::kRotationOnly);
  EXPECT_EQ(rotationOnly.translation, C3DVector());
  EXPECT_EQ(rotationOnly.scale, 1.0f);
  EXPECT_TRUE(VectorNear(rotationOnly.Apply(p), InverseRotateVector(other.WorldRotation(),
                                                                     RotateVector(grandchild.WorldRotation(), p))));
  const CFrameTransform none(&other, &grandchild, 5);
  EXPECT_EQ(none.Apply(p), p);
}

}  // namespace
