/*
 * Builds CMesh3D objects from small hand-made source meshes and checks the arrays that come out.
 * Most tests make a CDbMesh with a fixture helper, alter the fields they are about, pass it
 * through Built and compare blocks, sentinels, planes or render vertices with values worked out by
 * hand. The flags given to the build decide whether render data, collision data or both are made.
 * One test goes the other way and damages its source, expecting the build to refuse it and leave
 * the mesh without positions.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "render3d/Mesh3D.h"
#include "render3d/PartitionTree.h"
#include "tests/LogCapture.h"
#include "tests/render3d/MeshFixtures.h"

namespace {

// The largest finite float, expected as the distance in plane lanes that have no face of their
// own.
constexpr float kFar = 3.4028235e38f;

// The end word is a NaN as a float and so unequal even to itself; comparing the bits is the way to
// recognise it.
bool IsEndWord(float f) { return std::bit_cast<uint32_t>(f) == 0xFFFFFFFF; }

// EXPECT_TRUE lets the function go on, so after a failed build the caller still gets the mesh and
// its own checks run on it.
CMesh3D Built(const CDbMesh& source, uint32_t flags = kBuildRender) {
  CMesh3D mesh;
  EXPECT_TRUE(mesh.Build(source, flags));
  return mesh;
}

// Each list is one entry longer than its data: 4 vertices give 5 positions, 2 faces give 7 indices
// and 3 planes. Loops that stop at a sentinel would run off the array without that entry.
TEST(Mesh3D, ListsEndWithTheirSentinels) {
  const CMesh3D mesh = Built(MakeStrip(4, 2));
  ASSERT_EQ(mesh.positions.size(), 5u);
  EXPECT_TRUE(IsPositionSentinel(mesh.positions.back()));
  EXPECT_EQ(mesh.positions.back().y, 0.0f);
  ASSERT_EQ(mesh.indices.size(), 7u);
  EXPECT_EQ(mesh.indices.back(), 0xFFFF);
  ASSERT_EQ(mesh.facePlanes.size(), 3u);
  EXPECT_TRUE(IsEndWord(mesh.facePlanes.back().normal.x));
  EXPECT_EQ(mesh.facePlanes.back().normal.z, 1.0f);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mesh.positions.data()) % 64, 0u) << "aligned storage";
}

// Which vertex each lane of each data block holds; -1 marks the end block.
TEST(Mesh3D, VertexBlocksRepeatTheLastVertexAndComeInPairs) {
  // Data blocks hold four vertices and their number is rounded up to even. Nine vertices need
  // three blocks, the third repeating vertex 8, and a fourth with x values of 0 completes the
  // pair; five vertices already fill two blocks and need no such filler. The lanes can be compared
  // through x because each vertex of the strip has its own number there.
  const struct {
    uint32_t vertices;
    std::vector<std::vector<int>> lanes;
  } cases[] = {
      {0, {}},
      {4, {{0, 1, 2, 3}, {0, 0, 0, 0}}},
      {5, {{0, 1, 2, 3}, {4, 4, 4, 4}}},
      {6, {{0, 1, 2, 3}, {4, 5, 5, 5}}},
      {9, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 8, 8, 8}, {0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertices);
    const CMesh3D mesh = Built(MakeStrip(c.vertices, c.vertices >= 3 ? 1 : 0));
    // The extra block is the end block, which comes after the pairs and is the sole block of an
    // empty mesh.
    ASSERT_EQ(mesh.vertexBlocks.size(), c.lanes.size() + 1);
    for (size_t b = 0; b < c.lanes.size(); ++b) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.vertexBlocks[b].x[k], float(c.lanes[b][k])) << b << " " << k;
    }
    EXPECT_TRUE(IsEndWord(mesh.vertexBlocks.back().x[0]));
    EXPECT_EQ(mesh.vertexBlocks.back().z[3], 0.0f);
  }
}

TEST(Mesh3D, PartialPlaneBlocksRepeatTheLastNormalWithFarDistances) {
  CDbMesh source = MakeStrip(8, 6);
  // Normal x is the face number and the distance is 10 more, so each lane tells which face it came
  // from.
  for (uint32_t f = 0; f < 6; ++f) source.facePlanes.push_back({C3DVector(float(f), 0, 1), float(10 + f)});
  const CMesh3D mesh = Built(source);
  // Six planes take two blocks of four, and the end block makes three. The second holds faces 4
  // and 5, then face 5's normal twice more with the far distance.
  ASSERT_EQ(mesh.planeBlocks.size(), 3u);
  const float nx[4] = {4, 5, 5, 5};
  const float d[4] = {14, 15, kFar, kFar};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(mesh.planeBlocks[0].d[k], float(10 + k));
    EXPECT_EQ(mesh.planeBlocks[1].nx[k], nx[k]);
    EXPECT_EQ(mesh.planeBlocks[1].d[k], d[k]);
  }
  EXPECT_TRUE(IsEndWord(mesh.planeBlocks[2].nx[0]));

  // A mesh without faces still gets its end entries, so a loop over it stops at once.
  const CMesh3D empty = Built(MakeStrip(0, 0));
  EXPECT_EQ(empty.facePlanes.size(), 1u);
  ASSERT_EQ(empty.planeBlocks.size(), 1u);
  EXPECT_TRUE(IsEndWord(empty.planeBlocks[0].nx[0]));
}

// The three points lie on one line, so their edges have a zero cross product and no direction to
// normalise. The plane falls back to the normal (0, 0, 1), and its distance is then the points'
// common z, 3.
TEST(Mesh3D, ADegenerateFaceFacesUp) {
  const CMesh3D mesh = Built(MakeDbMesh({{1, 2, 3}, {2, 4, 3}, {3, 6, 3}}, {0, 1, 2}));
  EXPECT_EQ(mesh.facePlanes[0].normal, C3DVector(0, 0, 1));
  EXPECT_EQ(mesh.facePlanes[0].distance, 3.0f);
}

// One vertex (0) used by two faces whose corner normals are `apart` apart in x.
CDbMesh TwoCornersOfVertexZero(float apart, uint8_t secondGroup) {
  // Corners 0 and 3 are the two uses of vertex 0, and corners 2 and 4 those of vertex 2. With one
  // group and all normals equal the four vertices need four render vertices; bending corner 3 can
  // add one more.
  CDbMesh source = MakeDbMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {0, 1, 2, 0, 2, 3});
  source.materialNames = {"A", "B"};
  source.faceMaterials = {0, secondGroup};
  source.cornerNormals.assign(6, C3DVector(0, 0, 1));
  source.cornerNormals[3] = C3DVector(apart, 0, 1);
  return source;
}

TEST(Mesh3D, CornerNormalsWithinTheToleranceShareARenderVertex) {
  const struct {
    float apart;
    uint32_t renderVertices;
  } cases[] = {
      {0.0f, 4},
      {0.03125f, 4},  // squared 0.0009765625
      {0.0332f, 5},   // squared 0.0011
  };
  // The two nearest cases bracket the limit on the squared distance: 0.000977 still merges and
  // 0.0011 splits vertex 0, giving 5 instead of 4. The normals are not renormalised here, so their
  // distance is exactly the number in the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apart);
    const CMesh3D mesh = Built(TwoCornersOfVertexZero(c.apart, 0));
    EXPECT_EQ(mesh.renderVertexCount, c.renderVertices);
    EXPECT_EQ(mesh.flags & kMeshRenderVertices, kMeshRenderVertices);
    EXPECT_EQ(mesh.cornerNormalNumbers.back(), 0xFFFF);
    EXPECT_EQ(mesh.normals.size(), c.renderVertices) << "one normal per render vertex";
  }
}

// Render vertices belong to one group, so vertices 0 and 2, used by both faces, appear twice and
// the count is 6 for 4 vertices.
TEST(Mesh3D, AVertexOfTwoGroupsGetsTwoRenderVerticesWithOneNormalNumber) {
  const CMesh3D mesh = Built(TwoCornersOfVertexZero(0.0f, 1));
  ASSERT_EQ(mesh.groupRenderVertexCounts, (AlignedVector<uint16_t>{3, 3}));
  // Group 0 numbers vertices 0, 1, 2; group 1 vertices 0, 2, 3.
  EXPECT_EQ(mesh.renderVertexPositions, (AlignedVector<uint16_t>{0, 1, 2, 0, 2, 3}));
  // Render vertices 0 and 3 are both vertex 0 with the same normal. The split by group must not
  // give them different normal numbers, and the numbering runs on through the groups, so corner 3
  // gets render vertex 3 and not 0.
  EXPECT_EQ(mesh.renderVertexNormals[0], mesh.renderVertexNormals[3]);
  EXPECT_EQ(mesh.cornerRenderVertices[3], 3);
}

// Corners share a normal number exactly when they share a vertex and a
// normal, whatever the face groups; and each corner's render vertex carries
// that corner's own normal.
TEST(Mesh3D, CornersShareANormalNumberWhenTheyShareAVertexAndANormal) {
  const struct {
    const char* why;
    std::vector<uint8_t> faceMaterials;
  } cases[] = {
      {"one group", {0, 0}},
      {"two groups", {0, 1}},
      {"two groups, the second face first", {1, 0}},
  };
  // Just one pair of corners should share a number: 0 and 3, which have vertex 0 and normal (0, 0,
  // 1) in common. Corners 2 and 4 share vertex 2, but their normals are opposite. In the last case
  // the second face belongs to the first group, so an array filled in group order and read in
  // corner order would show up here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CDbMesh source = MakeDbMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {0, 1, 2, 0, 2, 3});
    source.materialNames = {"A", "B"};
    source.faceMaterials = c.faceMaterials;
    // Each vertex its own normal; vertex 2 bent apart at its second corner.
    source.cornerNormals = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}};
    const CMesh3D mesh = Built(source);
    ASSERT_EQ(mesh.cornerNormalNumbers.size(), 7u);
    EXPECT_EQ(mesh.cornerNormalNumbers[6], 0xFFFF);
    for (uint32_t a = 0; a < 6; ++a) {
      EXPECT_EQ(mesh.normals[mesh.cornerRenderVertices[a]].v, source.cornerNormals[a]) << "corner " << a;
      for (uint32_t b = 0; b < a; ++b) {
        const bool shared =
            source.cornerIndices[a] == source.cornerIndices[b] && source.cornerNormals[a] == source.cornerNormals[b];
        EXPECT_EQ(mesh.cornerNormalNumbers[a] == mesh.cornerNormalNumbers[b], shared) << "corners " << a << ", " << b;
      }
    }
  }
}

// The build keeps the given numbering but expands the normals to one per render vertex: numbers
// {1, 0, 1} select source normals 1, 0 and 1, so two source normals become three entries.
TEST(Mesh3D, PrecomputedRenderArraysAreCopied) {
  CDbMesh source = MakeStrip(3, 1);
  source.cornerRenderVertices = {0, 1, 2};
  source.renderVerticesPerMaterial = {3};
  source.renderVertexPositions = {2, 1, 0};
  source.renderVertexNormals = {1, 0, 1};
  source.normals = {{1, 0, 0}, {0, 1, 0}};
  const CMesh3D mesh = Built(source);
  EXPECT_EQ(mesh.renderVertexPositions, (AlignedVector<uint16_t>{2, 1, 0}));
  ASSERT_EQ(mesh.normals.size(), 3u);
  EXPECT_EQ(mesh.normals[0].v, C3DVector(0, 1, 0));
  EXPECT_EQ(mesh.normals[1].v, C3DVector(1, 0, 0));
}

// Vertex marks are asked for as well, but the strip has no corner colours to make them from. With
// the collision flag the two faces yield three edge planes each and one face group each.
TEST(Mesh3D, RenderFlagsAloneBuildNoCollisionData) {
  const CMesh3D render = Built(MakeStrip(4, 2), kBuildRender | kBuildVertexMarks);
  EXPECT_TRUE(render.faceGroups.empty());
  EXPECT_TRUE(render.edgePlanes.empty());
  EXPECT_EQ(render.flags & kMeshCollisionData, 0u);
  EXPECT_TRUE(render.vertexMarks.empty()) << "no corner colours";
  const CMesh3D collision = Built(MakeStrip(4, 2), kBuildCollision | kBuildRender);
  EXPECT_EQ(collision.edgePlanes.size(), 6u);
  EXPECT_EQ(collision.faceGroups.size(), 2u);
}

// A point counts as inside when its signed distance to all three edge planes is positive, so the
// sign of the edge normals matters.
TEST(Mesh3D, EdgePlanesFaceIntoTheTriangle) {
  const CMesh3D mesh = Built(MakeDbMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}), kBuildCollision);
  // The inside point (0.25, 0.25, 0) lies in front of every edge plane, a
  // point beyond the first edge behind its plane.
  for (const CPlane& plane : mesh.edgePlanes) EXPECT_GT(plane.SignedDistance({0.25f, 0.25f, 0}), 0.0f);
  EXPECT_LT(mesh.edgePlanes[0].SignedDistance({0.5f, -1.0f, 0}), 0.0f);
}

// Counts and indices from a file are checked before anything is read
// through them; each of these used to be read or written out of bounds.
TEST(Mesh3D, InconsistentMeshesAreRefusedAndLogged) {
  // Each entry breaks one rule of a sound strip of four vertices, two faces and six corners. The
  // render array cases fill the related arrays too, so that the entry at fault is the count or
  // index named and not an absent array.
  const struct {
    const char* why;
    std::function<void(CDbMesh&)> damage;
  } cases[] = {
      {"index past the vertices", [](CDbMesh& m) { m.cornerIndices[2] = 7; }},
      {"corner count not 3F", [](CDbMesh& m) { m.cornerCount = 5; }},
      {"fewer positions", [](CDbMesh& m) { m.positions.pop_back(); }},
      {"fewer material bytes", [](CDbMesh& m) { m.faceMaterials.pop_back(); }},
      {"fewer corner colours", [](CDbMesh& m) { m.cornerColours.assign(2, CColor(kMarkColour)); }},
      {"fewer corner normals", [](CDbMesh& m) { m.cornerNormals.assign(4, C3DVector(0, 0, 1)); }},
      {"texture coordinates per vertex", [](CDbMesh& m) { m.texCoords1.assign(4, CTexCoord{}); }},
      {"group counts off", [](CDbMesh& m) { m.facesPerMaterial = {5}; }},
      {"more groups than materials", [](CDbMesh& m) { m.facesPerMaterial = {1, 1}; }},
      {"group render vertices off",
       [](CDbMesh& m) {
         m.cornerRenderVertices = {0, 1, 2, 0, 1, 2};
         m.renderVerticesPerMaterial = {4};
         m.renderVertexPositions = {0, 1, 2};
         m.renderVertexNormals = {0, 0, 0};
         m.normals = {{0, 0, 1}};
       }},
      {"render normal past the normals",
       [](CDbMesh& m) {
         m.cornerRenderVertices = {0, 1, 2, 0, 1, 2};
         m.renderVertexPositions = {0, 1, 2};
         m.renderVertexNormals = {0, 0, 9};
         m.normals = {{0, 0, 1}};
       }},
      {"render vertex past the vertices",
       [](CDbMesh& m) {
         m.cornerRenderVertices = {0, 1, 2, 0, 1, 2};
         m.renderVertexPositions = {0, 1, 40};
         m.renderVertexNormals = {0, 0, 0};
         m.normals = {{0, 0, 1}};
       }},
      {"vertex node past the names",
       [](CDbMesh& m) {
         // One name allows node 0 alone, and the last vertex asks for node 3.
         m.names = {"hip"};
         m.vertexBytes = {0, 0, 0, 3};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh strip for every case keeps one damage from hiding the next.
    CDbMesh source = MakeStrip(4, 2);
    c.damage(source);
    EXPECT_FALSE(CheckDbMesh(source).empty());
    CLogCapture log;
    CMesh3D mesh;
    EXPECT_FALSE(mesh.Build(source, kBuildCollision | kBuildRender | kBuildVertexMarks));
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_TRUE(log.Contains("Mesh Mesh not built"));
  }
}

TEST(Mesh3D, PlacementRowsScaleTheAxes) {
  CDbMesh source = MakeStrip(3, 1);
  source.bounds = COrientedBox({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, 3, 4);
  const CMesh3D mesh = Built(source);
  EXPECT_EQ(mesh.placementMatrix[1][0], 2.0f);
  EXPECT_EQ(mesh.placementMatrix[1][2], 3.0f);
  // The rows are the box axes times their half lengths, with the centre as the fourth: (0, 0, 1)
  // times 4 gives (0, 0, 4). The scale length is that of (2, 3, 4), the root of 4 + 9 + 16.
  EXPECT_EQ(mesh.axisRows[2].v, C3DVector(0, 0, 4));
  EXPECT_EQ(mesh.axisRows[3].v, C3DVector(1, 2, 3));
  EXPECT_FLOAT_EQ(mesh.scaleLength, std::sqrt(29.0f));
}

// Caches copy a default prototype; a copy never shares the tree it would
// delete.
TEST(Mesh3D, ACopyTakesTheDataAndMaterialsButNoTree) {
  CMesh3D mesh = Built(MakeStrip(4, 2), kBuildCollision | kBuildRender);
  // The leaf comes from new because the mesh deletes its tree.
  mesh.tree = new CPartitionLeaf(CBoundingBox{}, {0, 1});
  // The second material is merely a non-null address to compare; it must not be read through.
  mesh.materials = {nullptr, reinterpret_cast<CMaterial*>(&mesh)};
  const CMesh3D copy(mesh);
  EXPECT_EQ(copy.tree, nullptr);
  EXPECT_EQ(copy.materials, mesh.materials);
  EXPECT_EQ(copy.edgePlanes, mesh.edgePlanes);
  EXPECT_EQ(copy.placementMatrix[2][3], mesh.placementMatrix[2][3]);
}

}  // namespace
