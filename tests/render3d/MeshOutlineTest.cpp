#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "display/Surface.h"
#include "render3d/DebugDraw3D.h"
#include "render3d/MeshPipeline.h"
#include "render3d/OrientedBoxTree.h"
#include "render3d/PartitionTree.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

CFrame3D* const Root = CFrame3D::Root();

// One face in front of the camera at the world origin, wound to face it.
TestMesh OneFace(C3DVector a, C3DVector b, C3DVector c) {
  TestMesh mesh;
  mesh.positions = {a, b, c};
  const Vec n = CrossD(Sub(FromFloat(b), FromFloat(a)), Sub(FromFloat(c), FromFloat(a)));
  if (Dot(n, FromFloat(a)) < 0) {
    mesh.AddFace(0, 1, 2);
  } else {
    mesh.AddFace(0, 2, 1);
  }
  mesh.FinishGroups();
  mesh.box = COrientedBox(C3DVector(0, 0, 20), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 50, 50, 50);
  return mesh;
}

class MeshOutlineTest : public ::testing::Test {
 protected:
  MeshOutlineTest() : pipeline(2048, 2048), surface(640, 480, CPixelFormat(PIXEL_X8R8G8B8)) {
    SetUpCamera(camera);
    camera.SetFarPlane(50.0f);
    pipeline.SetCpuFeatures(0);
    context.surface = &surface;
    context.clip = CRect(0, 0, 639, 479);
    context.colour = 0xFFFFFFFF;
    pipeline.SetOutlineContext(&context);
    std::memset(surface.pixels, 0, 640 * 480 * 4);
  }

  uint32_t Points(const TestMesh& mesh) {
    const MeshView view = mesh.View();
    pipeline.DrawMesh(camera, Root, view, 0x6300000);
    context.count = 0;
    pipeline.DrawOutlinesPerspective(camera, view);
    return context.count;
  }

  int LitPixels() const {
    int lit = 0;
    const uint32_t* p = static_cast<const uint32_t*>(surface.pixels);
    for (int i = 0; i < 640 * 480; ++i) lit += p[i] != 0;
    return lit;
  }

  CCamera camera;
  CMeshPipeline pipeline;
  CMemorySurface surface;
  OutlineContext context;
};

TEST_F(MeshOutlineTest, CutsAtNearAndFarGiveThreeToFivePoints) {
  struct Case {
    const char* what;
    C3DVector a, b, c;
    uint32_t points;
  } const cases[] = {
      {"inside", {0, -1, 5}, {-1, 1, 5}, {1, 1, 6}, 3},
      {"one near", {0, -1, 0.5f}, {-1, 1, 5}, {1, 1, 6}, 4},
      {"two near", {0, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 6}, 3},
      {"near and far", {0, -1, 0.5f}, {-1, 1, 60}, {1, 1, 6}, 5},
      {"one far", {0, -1, 60}, {-1, 1, 5}, {1, 1, 6}, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(Points(OneFace(c.a, c.b, c.c)), c.points) << c.what;
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(MeshOutlineTest, NearCutLiesOnTheNearPlane) {
  const TestMesh mesh = OneFace({0, -1, 0.5f}, {-2, 1, 2.5f}, {2, 1, 2.5f});
  ASSERT_EQ(Points(mesh), 4u);
  // The two cut points sit at z = 1 on the edges from the near vertex.
  for (const C3DVector& far : {mesh.positions[1], mesh.positions[2]}) {
    const double t = (1.0 - 0.5) / (far.z - 0.5);
    const double x = 0 + t * far.x, y = -1 + t * (far.y + 1);
    const CPoint expected(static_cast<int>(camera.Cx() + camera.Fx() * x), static_cast<int>(camera.Cy() + camera.Fy() * y));
    bool found = false;
    for (uint32_t i = 0; i < context.count; ++i) {
      found = found || (std::abs(context.points[i].x - expected.x) <= 1 && std::abs(context.points[i].y - expected.y) <= 1);
    }
    EXPECT_TRUE(found) << expected.x << "," << expected.y;
  }
}

TEST_F(MeshOutlineTest, HiddenMeshesDrawNothing) {
  TestMesh mesh = OneFace({500, -1, 5}, {499, 1, 5}, {501, 1, 6});
  mesh.box = COrientedBox(C3DVector(500, 0, 5), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 2, 2, 2);
  const uint32_t examined = DebugMeshPipeline().GetCounters().outlineFacesExamined;
  DrawMeshOutlines(DebugDrawTarget(surface, camera, 0xFFFFFFFF), *Root, mesh.View());
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(DebugMeshPipeline().GetCounters().outlineFacesExamined, examined);
}

TEST_F(MeshOutlineTest, ParallelCamerasTakeTheParallelDrawer) {
  SetUpCamera(camera, CCamera::kParallel);
  const float focal[2] = {10.0f, 10.0f};
  camera.SetFocalLengths(focal);
  const TestMesh mesh = OneFace({0, -5, 5}, {-5, 5, 5}, {5, 5, 6});
  const uint32_t before = DebugMeshPipeline().GetCounters().outlineFacesDrawn;
  DrawMeshOutlines(DebugDrawTarget(surface, camera, 0xFFFFFFFF), *Root, mesh.View());
  EXPECT_EQ(DebugMeshPipeline().GetCounters().outlineFacesDrawn, before + 1);
  // The corner (0, -5) lands at (cx, cy - 50) whatever its depth.
  EXPECT_NE(static_cast<const uint32_t*>(surface.pixels)[(240 - 50) * 640 + 320], 0u);
}

// A case of a box tree's walk: the tree (owned by the caller once made), the
// clip, and the leaves it shows with their labels, in drawing order.
template <class Tree, class Box>
struct TreeCase {
  const char* why;
  std::function<Tree()> tree;
  CRect clip;
  std::vector<std::pair<Box, const char*>> shown;
};

template <class Node>
Node* Owned(Node* node) {
  return node;
}
template <class Node>
Node* Owned(std::unique_ptr<Node> node) {
  return node.release();
}

class DebugDrawTest : public MeshOutlineTest {
 protected:
  // Each case's tree drawn by `drawTree` is, pixel for pixel, its shown
  // leaves drawn one after the other by `drawLeaf` (box target, label target,
  // box, label).
  template <class Tree, class Box, class DrawTree, class DrawLeaf>
  void ExpectTreeCases(const std::vector<TreeCase<Tree, Box>>& cases, DrawTree drawTree, DrawLeaf drawLeaf) {
    CMemorySurface expected(640, 480, CPixelFormat(PIXEL_X8R8G8B8));
    for (const TreeCase<Tree, Box>& c : cases) {
      SCOPED_TRACE(c.why);
      std::memset(surface.pixels, 0, 640 * 480 * 4);
      std::memset(expected.pixels, 0, 640 * 480 * 4);
      const std::unique_ptr<std::remove_pointer_t<decltype(Owned(c.tree()))>> root(Owned(c.tree()));
      drawTree(DebugDrawTarget(surface, camera, c.clip, 0xFF00FF00), root.get());
      for (const auto& [box, label] : c.shown) {
        drawLeaf(DebugDrawTarget(expected, camera, c.clip, 0xFFFF0000), DebugDrawTarget(expected, camera, 0xFFFFFFFF),
                 box, label);
      }
      EXPECT_EQ(std::memcmp(surface.pixels, expected.pixels, 640 * 480 * 4), 0);
      EXPECT_EQ(LitPixels() > 0, !c.shown.empty());
    }
  }
};

TEST_F(DebugDrawTest, SegmentsReachingBehindTheNearPlaneAreLeftOut) {
  const DebugDrawTarget target(surface, camera, 0xFFFFFFFF);
  DrawLine3D(target, *Root, C3DVector(0, 0, 0.5f), C3DVector(3, 3, 10));
  EXPECT_EQ(LitPixels(), 0);
  DrawLine3D(target, *Root, C3DVector(0, 0, 2), C3DVector(3, 3, 10));
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(DebugDrawTest, AxesNeedAllFourPoints) {
  const DebugDrawTarget target(surface, camera, 0xFFFFFFFF);
  // Turned so that the x axis points back at the camera past the near plane.
  CFrame3D behind(Root, C3DVector(0, 0, 5), CQuaternion(C3DVector(0, 1, 0), static_cast<float>(M_PI / 2)), 1.0f);
  DrawNodeAxes(target, behind, "x");
  EXPECT_EQ(LitPixels(), 0);
  CFrame3D ahead(Root, C3DVector(0, 0, 20), CQuaternion(), 1.0f);
  DrawNodeAxes(target, ahead, "x");
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(DebugDrawTest, FacesEdgeOnToTheViewAreNotDrawn) {
  const DebugDrawTarget target(surface, camera, 0xFFFFFFFF);
  TestMesh mesh = OneFace({0, -1, 5}, {-1, 1, 5}, {1, 1, 6});
  // A normal perpendicular to the view vector from the camera to the first corner.
  const C3DVector& v = mesh.positions[mesh.indices[0]];
  mesh.planes[0] = {v.z, 0.0f, -v.x, 0.0f};
  DrawMeshFace(target, *Root, mesh.View(), 0);
  EXPECT_EQ(LitPixels(), 0);
  mesh = OneFace({0, -1, 5}, {-1, 1, 5}, {1, 1, 6});
  DrawMeshFace(target, *Root, mesh.View(), 0);
  EXPECT_GT(LitPixels(), 0);
}

CBoundingBox Box(const C3DVector& min, const C3DVector& max) {
  CBoundingBox box;
  box.min = min;
  box.max = max;
  return box;
}

CPartitionNode* Leaf(const CBoundingBox& box, size_t items) {
  return new CPartitionLeaf(box, std::vector<uint16_t>(items));
}

// The walk of a box tree: each leaf's box in red and its item count in white
// at its centre, first children first; inner boxes are not drawn, and the
// clip rectangle cuts the boxes but not the labels.
TEST_F(DebugDrawTest, BoxTreesDrawTheirLeavesWithTheirCounts) {
  const CBoundingBox all = Box({-10, -8, 18}, {10, 8, 26}), leftHalf = Box({-10, -8, 18}, {0, 8, 26});
  const CBoundingBox left = Box({-8, -3, 20}, {-4, 3, 24}), right = Box({4, -3, 20}, {8, 3, 24});
  const CBoundingBox low = Box({-2, -7, 20}, {2, -5, 22});
  // A flat box drawn as one line across the middle rows of the label at the
  // centre (0, 0, 22): only the order of the walk decides which stays on top.
  CPointHit centre, below;
  ProjectThroughCamera(centre, camera, *Root, C3DVector(0, 0, 22));
  ProjectThroughCamera(below, camera, *Root, C3DVector(0, 1, 22));
  const float across = 4 / (below.point.y - centre.point.y);
  const CBoundingBox middle = Box({-3, -3, 20}, {3, 3, 24}), line = Box({0, across, 22}, {20, across, 22});
  const CRect whole(0, 0, 639, 479), leftOfCentre(0, 0, 319, 479);
  const std::vector<TreeCase<CPartitionNode*, CBoundingBox>> cases = {
      {"no tree", [] { return nullptr; }, whole, {}},
      {"a leaf alone", [&] { return Leaf(left, 3); }, whole, {{left, "3"}}},
      {"two leaves under a root that is not drawn", [&] { return new CPartitionNode(all, Leaf(left, 2), Leaf(right, 12)); },
       whole, {{left, "2"}, {right, "12"}}},
      {"first children first, an empty leaf counted 0",
       [&] {
         return new CPartitionNode(all, new CPartitionNode(leftHalf, Leaf(low, 0), Leaf(left, 7)), Leaf(right, 1));
       },
       whole, {{low, "0"}, {left, "7"}, {right, "1"}}},
      {"a later leaf's box over an earlier label",
       [&] { return new CPartitionNode(all, Leaf(middle, 8), Leaf(line, 2)); }, whole, {{middle, "8"}, {line, "2"}}},
      {"a node without children but without items", [&] { return new CPartitionNode(right, nullptr, nullptr); },
       whole, {{right, "0"}}},
      {"boxes clipped, labels not", [&] { return new CPartitionNode(all, Leaf(left, 2), Leaf(right, 12)); },
       leftOfCentre, {{left, "2"}, {right, "12"}}},
  };
  ExpectTreeCases(
      cases, [](const DebugDrawTarget& target, const CPartitionNode* root) { DrawBoxTree(target, *Root, root); },
      [](const DebugDrawTarget& boxes, const DebugDrawTarget& labels, const CBoundingBox& box, const char* label) {
        DrawAxisBox3D(boxes, *Root, box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
        DrawText3D(labels, *Root, (box.min + box.max) * 0.5f, label);
      });
  // The last case: nothing red right of the clip, the right leaf's label there.
  int red = 0, white = 0;
  const uint32_t* p = static_cast<const uint32_t*>(surface.pixels);
  for (int y = 0; y < 480; ++y) {
    for (int x = 320; x < 640; ++x) {
      red += (p[y * 640 + x] & 0xFFFFFF) == 0xFF0000;
      white += (p[y * 640 + x] & 0xFFFFFF) == 0xFFFFFF;
    }
  }
  EXPECT_EQ(red, 0);
  EXPECT_GT(white, 0);
}

// A box around `centre` turned by `angle` about the view axis.
COrientedBox Turned(const C3DVector& centre, float angle, float e0, float e1, float e2) {
  const float c = std::cos(angle), s = std::sin(angle);
  return COrientedBox(centre, C3DVector(c, s, 0), C3DVector(-s, c, 0), C3DVector(0, 0, 1), e0, e1, e2);
}

std::unique_ptr<COrientedBoxNode> OrientedLeaf(const COrientedBox& box, size_t faces) {
  return std::make_unique<COrientedBoxNode>(box, std::vector<uint16_t>(faces));
}

std::unique_ptr<COrientedBoxNode> OrientedNode(const COrientedBox& box, std::unique_ptr<COrientedBoxNode> first,
                                               std::unique_ptr<COrientedBoxNode> second) {
  return std::make_unique<COrientedBoxNode>(box, std::move(first), std::move(second));
}

// The walk of an oriented box tree, as of the axis-aligned one: each leaf's
// box in red with its face count in white at its centre, first children
// first, inner boxes left out, the clip cutting the boxes but not the labels.
TEST_F(DebugDrawTest, OrientedBoxTreesDrawTheirLeavesWithTheirFaceCounts) {
  const COrientedBox all = Turned({0, 0, 22}, 0, 10, 8, 4), leftHalf = Turned({-5, 0, 22}, 0, 5, 8, 4);
  const COrientedBox left = Turned({-6, 0, 22}, 0.5f, 2, 3, 2), right = Turned({6, 0, 22}, -0.7f, 2, 3, 2);
  const COrientedBox low = Turned({-1, -6, 21}, 0.3f, 2, 1, 1);
  // A long flat box through the label at (0, 0, 22): only the order of the
  // walk decides whether it or the label stays on top.
  const COrientedBox middle = Turned({0, 0, 22}, 0, 3, 3, 2), line = Turned({0, 0.2f, 22}, 0.05f, 12, 0, 0);
  const CRect whole(0, 0, 639, 479), leftOfCentre(0, 0, 319, 479);
  const std::vector<TreeCase<std::unique_ptr<COrientedBoxNode>, COrientedBox>> cases = {
      {"no tree", [] { return nullptr; }, whole, {}},
      {"a leaf alone", [&] { return OrientedLeaf(left, 3); }, whole, {{left, "3"}}},
      {"two leaves under a root that is not drawn",
       [&] { return OrientedNode(all, OrientedLeaf(left, 2), OrientedLeaf(right, 12)); }, whole,
       {{left, "2"}, {right, "12"}}},
      {"first children first, an empty leaf counted 0",
       [&] {
         return OrientedNode(all, OrientedNode(leftHalf, OrientedLeaf(low, 0), OrientedLeaf(left, 7)),
                             OrientedLeaf(right, 1));
       },
       whole, {{low, "0"}, {left, "7"}, {right, "1"}}},
      {"a later leaf's box over an earlier label",
       [&] { return OrientedNode(all, OrientedLeaf(middle, 8), OrientedLeaf(line, 2)); }, whole,
       {{middle, "8"}, {line, "2"}}},
      {"an inner node with a first child only", [&] { return OrientedNode(all, OrientedLeaf(right, 4), nullptr); },
       whole, {{right, "4"}}},
      {"boxes clipped, labels not", [&] { return OrientedNode(all, OrientedLeaf(left, 2), OrientedLeaf(right, 12)); },
       leftOfCentre, {{left, "2"}, {right, "12"}}},
  };
  ExpectTreeCases(
      cases,
      [](const DebugDrawTarget& target, const COrientedBoxNode* root) { DrawOrientedBoxTree(target, *Root, root); },
      [](const DebugDrawTarget& boxes, const DebugDrawTarget& labels, const COrientedBox& box, const char* label) {
        DrawOrientedBox3D(boxes, *Root, box);
        DrawText3D(labels, *Root, box.centre, label);
      });
}

}  // namespace
