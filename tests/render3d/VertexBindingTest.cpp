#include <gtest/gtest.h>

#include "render3d/Mesh3D.h"
#include "render3d/Scene3D.h"
#include "tests/render3d/MeshFixtures.h"

namespace {

void AddNode(CSceneNodeList& nodes, const char* name, const C3DVector& position) {
  nodes.emplace_back(nullptr, CFrame3D::Root(), name, CMatrix3x3(), position, 1.0f, 0);
}

// Vertices 0 and 3 follow the hip, 1 the knee and 2 the foot.
CMesh3D LegMesh() {
  CDbMesh source = MakeDbMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 1, 2, 3});
  source.names = {"hip", "knee", "foot"};
  source.vertexBytes = {0, 1, 2, 0};
  source.cornerColours.assign(6, CColor(0));
  source.cornerColours[0] = CColor(kMarkColour);
  CMesh3D mesh;
  EXPECT_TRUE(mesh.Build(source, kBuildRender | kBuildVertexMarks));
  return mesh;
}

TEST(VertexBinding, NamesMapToTheirListPositionAndVerticesGroupByNode) {
  CMesh3D mesh = LegMesh();
  CSceneNodeList nodes;
  AddNode(nodes, "foot", {0, 0, 10});
  AddNode(nodes, "hip", {0, 5, 0});
  const CFrame3D meshNode;
  mesh.BindVerticesToNodes(nodes, meshNode);
  // knee (no entry) and foot go to entry 0, the foot; hip to entry 1.
  EXPECT_EQ(mesh.nodeVertexCounts, (AlignedVector<uint16_t>{2, 2}));
  EXPECT_EQ(mesh.vertexNodes, (AlignedVector<uint8_t>{0, 0, 1, 1}));
  // New order: knee (1), foot (2), then the hip's 0 and 3, each in its
  // node's space.
  EXPECT_EQ(mesh.positions[0], C3DVector(1, 0, -10));
  EXPECT_EQ(mesh.positions[1], C3DVector(2, 0, -10));
  EXPECT_EQ(mesh.positions[2], C3DVector(0, -5, 0));
  EXPECT_EQ(mesh.positions[3], C3DVector(3, -5, 0));
  EXPECT_EQ(mesh.indices, (AlignedVector<uint16_t>{2, 0, 1, 0, 1, 3, 0xFFFF}));
  EXPECT_TRUE(mesh.nodeNames.empty());

  // A second call has no names left to bind.
  mesh.BindVerticesToNodes(nodes, meshNode);
  EXPECT_EQ(mesh.nodeVertexCounts.size(), 2u);
}

// The lists readers walk after a binding follow the new order and keep
// their ends: the sentinel, the marks and the blocks.
TEST(VertexBinding, TheSentinelMarksAndBlocksFollowTheNewOrder) {
  CMesh3D mesh = LegMesh();
  CSceneNodeList nodes;
  AddNode(nodes, "foot", {0, 0, 10});
  AddNode(nodes, "hip", {0, 5, 0});
  mesh.BindVerticesToNodes(nodes, CFrame3D());
  ASSERT_EQ(mesh.positions.size(), 5u);
  EXPECT_TRUE(IsPositionSentinel(mesh.positions.back()));
  EXPECT_EQ(mesh.vertexMarks, (AlignedVector<uint8_t>{0, 0, 1, 0})) << "vertex 0 is now third";
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(mesh.vertexBlocks[0].x[k], mesh.positions[k].x);
    EXPECT_EQ(mesh.vertexBlocks[0].z[k], mesh.positions[k].z);
  }
}

TEST(VertexBinding, MarkedVerticesMoveToTheParentSpaceOnce) {
  CMesh3D mesh = LegMesh();
  CFrame3D parent(CFrame3D::Root(), {0, 0, 100}, CQuaternion(), 1.0f);
  CFrame3D node(&parent, {1, 0, 0}, CQuaternion(), 2.0f);
  mesh.AttachMarkedVerticesToParent(node);
  // Vertex 0 at the node's origin is (1, 0, 0) in the parent's space.
  EXPECT_EQ(mesh.positions[0], C3DVector(1, 0, 0));
  EXPECT_EQ(mesh.positions[1], C3DVector(1, 0, 0)) << "not marked";
  EXPECT_EQ(mesh.flags & (kMeshMarksAttached | kMeshMarkedInParentSpace), kMeshMarksAttached | kMeshMarkedInParentSpace);
  mesh.positions[0] = C3DVector(5, 5, 5);
  mesh.AttachMarkedVerticesToParent(node);
  EXPECT_EQ(mesh.positions[0], C3DVector(5, 5, 5)) << "only once";
}

TEST(VertexBinding, TheFreeFormsBindAsTheMembersDo) {
  CSceneNodeList nodes;
  AddNode(nodes, "foot", {0, 0, 10});
  AddNode(nodes, "hip", {0, 5, 0});
  const CFrame3D meshNode(CFrame3D::Root(), {2, 0, 0}, CQuaternion(), 1.0f);
  CFrame3D parent(CFrame3D::Root(), {0, 0, 100}, CQuaternion(), 1.0f);
  CFrame3D node(&parent, {1, 0, 0}, CQuaternion(), 2.0f);
  CMesh3D byMembers = LegMesh();
  byMembers.BindVerticesToNodes(nodes, meshNode);
  byMembers.AttachMarkedVerticesToParent(node);
  CMesh3D byFunctions = LegMesh();
  BindVerticesToNodes(byFunctions, meshNode, nodes);
  AttachMarkedVerticesToParent(byFunctions, node);
  ASSERT_EQ(byFunctions.positions.size(), byMembers.positions.size());
  // The last entry is the sentinel, which is not a number.
  for (uint32_t v = 0; v < byMembers.vertexCount; ++v) EXPECT_EQ(byFunctions.positions[v], byMembers.positions[v]) << v;
  EXPECT_EQ(byFunctions.indices, byMembers.indices);
  EXPECT_EQ(byFunctions.vertexNodes, byMembers.vertexNodes);
  EXPECT_EQ(byFunctions.nodeVertexCounts, byMembers.nodeVertexCounts);
  EXPECT_EQ(byFunctions.flags, byMembers.flags);
  EXPECT_NE(byFunctions.positions[2], LegMesh().positions[2]);
}

TEST(VertexBinding, AMeshWithoutMarksIsNotAttached) {
  CMesh3D mesh;
  ASSERT_TRUE(mesh.Build(MakeStrip(3, 1), kBuildRender));
  CFrame3D node(CFrame3D::Root(), {1, 0, 0}, CQuaternion(), 2.0f);
  mesh.AttachMarkedVerticesToParent(node);
  EXPECT_EQ(mesh.flags & kMeshMarksAttached, 0u);
  EXPECT_EQ(mesh.positions[1], C3DVector(1, 1, 0));
}

}  // namespace
