/*
 * Checks how old meshes and animations are brought to the current form. The mesh tests start from
 * a small quad, vary its normals, materials or indices, run UpgradeDbMesh and compare the render
 * vertex tables it derives from the corners. The animation tests compare computed TCB tangents
 * with values worked out by hand. The last test runs both through CDbScene::Upgrade, with and
 * without the option for plain keys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render3d/DbScene.h"
#include "render3d/DbUpgrade.h"
#include "tests/math3d/MathExpect.h"
#include "tests/render3d/DbTestFiles.h"

namespace {

using Shorts = std::vector<uint16_t>;

// Two triangles sharing the edge 1-2 over the vertices 0..3; vertex 4 is
// named by no corner.
CDbMesh Quad(std::vector<C3DVector> cornerNormals, std::vector<uint8_t> faceMaterials) {
  CDbMesh mesh;
  mesh.materialNames = {"M0", "M1"};
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}};
  // One byte for each position, 10 plus its number, so that a test can see which vertices were
  // kept.
  mesh.vertexBytes = {10, 11, 12, 13, 14};
  mesh.vertexCount = 5;
  mesh.faceCount = 2;
  mesh.cornerIndices = {0, 1, 2, 2, 1, 3};
  mesh.cornerNormals = std::move(cornerNormals);
  mesh.faceMaterials = std::move(faceMaterials);
  return mesh;
}

// One normal for each of the quad's six corners.
std::vector<C3DVector> Same(const C3DVector& normal) { return std::vector<C3DVector>(6, normal); }

TEST(DbUpgrade, OneNormalAndMaterialGiveOneRenderVertexPerVertex) {
  CDbMesh mesh = Quad(Same({0, 0, 1}), {0, 0});
  UpgradeDbMesh(mesh);
  EXPECT_EQ(mesh.facesPerMaterial, (Shorts{2, 0}));
  EXPECT_EQ(mesh.renderVertexPositions, (Shorts{0, 1, 2, 3}));
  EXPECT_EQ(mesh.renderVertexNormals, (Shorts{0, 1, 2, 3}));
  // Equal normals are not merged across vertices: all six corners have (0, 0, 1), yet each vertex
  // gets an entry.
  EXPECT_EQ(mesh.normals.size(), 4u);
  EXPECT_EQ(mesh.cornerRenderVertices, (Shorts{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(mesh.renderVerticesPerMaterial, (Shorts{4, 0}));
  EXPECT_TRUE(mesh.cornerNormals.empty());
}

TEST(DbUpgrade, CornerNormalsWithinTheThresholdShareARenderVertex) {
  struct Case {
    float y;
    size_t renderVertices;
    const char* why;
  };
  // The limit lies between the two cases. Corners 3 and 4 are the ones that lean, at vertices 2
  // and 1; beyond the limit each needs a render vertex of its own, which makes 4 + 2 = 6.
  const Case cases[] = {
      {0.03f, 4, "squared distance 0.0009 shares"},
      {0.04f, 6, "squared distance 0.0016 does not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The second face's corners at vertices 1 and 2 lean.
    CDbMesh mesh = Quad({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, c.y, 1}, {0, c.y, 1}, {0, 0, 1}}, {0, 0});
    UpgradeDbMesh(mesh);
    EXPECT_EQ(mesh.renderVertexPositions.size(), c.renderVertices);
    EXPECT_EQ(mesh.normals.size(), c.renderVertices);
  }
}

TEST(DbUpgrade, AVertexOfTwoMaterialsBecomesTwoRenderVerticesSharingANormal) {
  CDbMesh mesh = Quad(Same({0, 0, 1}), {0, 1});
  UpgradeDbMesh(mesh);
  EXPECT_EQ(mesh.facesPerMaterial, (Shorts{1, 1}));
  // Material 0: vertices 0, 1, 2; material 1: vertices 1, 2, 3.
  EXPECT_EQ(mesh.renderVertexPositions, (Shorts{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(mesh.renderVertexNormals, (Shorts{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(mesh.normals.size(), 4u);
  // Render vertices are grouped by material, and here ordered by vertex inside a group. Corners 3
  // and 4 name the vertices 2 and 1, which are entries 4 and 3 of the table above.
  EXPECT_EQ(mesh.cornerRenderVertices, (Shorts{0, 1, 2, 4, 3, 5}));
  EXPECT_EQ(mesh.renderVerticesPerMaterial, (Shorts{3, 3}));
}

TEST(DbUpgrade, UnusedVerticesAreDroppedAndCornersRenumbered) {
  CDbMesh mesh = Quad(Same({0, 0, 1}), {0, 0});
  // The vertices 1, 3 and 4 remain and become 0, 1 and 2, so the first corner's 4 turns into 2.
  // The bytes of the vertices have to move along with the positions.
  mesh.cornerIndices = {4, 1, 3, 3, 1, 4};  // vertices 0 and 2 unused
  UpgradeDbMesh(mesh);
  EXPECT_EQ(mesh.positions, (std::vector<C3DVector>{{1, 0, 0}, {1, 1, 0}, {5, 5, 5}}));
  EXPECT_EQ(mesh.vertexBytes, (std::vector<uint8_t>{11, 13, 14}));
  EXPECT_EQ(mesh.cornerIndices, (Shorts{2, 0, 1, 1, 0, 2}));
  EXPECT_EQ(mesh.renderVertexPositions, (Shorts{0, 1, 2}));
  EXPECT_EQ(mesh.vertexCount, 3u);
}

TEST(DbUpgrade, ExistingTablesAreKeptAndStrippingEmptiesWhatTheRuntimeRebuilds) {
  CDbMesh mesh = Quad(Same({0, 0, 1}), {0, 0});
  // Without vertex 4 no position is unused, so nothing is renumbered. The count of 5 set by Quad
  // is still corrected to 4.
  mesh.positions.pop_back();
  mesh.vertexBytes.pop_back();
  // Values that no calculation on this mesh would give, so a table that was computed anew would
  // show. The corner normals stay as well here, whereas an upgrade that builds the tables empties
  // them.
  mesh.facesPerMaterial = {9, 9};
  mesh.cornerRenderVertices = {5, 5, 5, 5, 5, 5};
  mesh.facePlanes.resize(2);
  mesh.edgePlanes.resize(6);
  CDbMesh expected = mesh;
  expected.vertexCount = 4;
  UpgradeDbMesh(mesh);
  EXPECT_EQ(mesh.cornerNormals, expected.cornerNormals);
  EXPECT_EQ(mesh, expected);
  StripDbMesh(mesh);
  EXPECT_TRUE(mesh.facePlanes.empty() && mesh.edgePlanes.empty() && mesh.faceMaterials.empty() &&
              mesh.cornerNormals.empty());
  EXPECT_EQ(mesh.facesPerMaterial, (Shorts{9, 9}));
}

TEST(DbUpgrade, IndicesOutsideTheirArraysTakePartInNothing) {
  CDbMesh mesh = Quad(Same({0, 0, 1}), {0, 7});  // face 1 names no material
  mesh.cornerIndices = {0, 1, 200, 2, 1, 3};       // corner 2 names no vertex
  mesh.cornerNormals.resize(4);                    // corners 4 and 5 have no normal
  UpgradeDbMesh(mesh);
  EXPECT_EQ(mesh.facesPerMaterial, (Shorts{1, 0}));
  EXPECT_EQ(mesh.renderVertexPositions, (Shorts{0, 1}));
  // A corner that takes no part gets 0, the same number as the first render vertex, so 0 alone
  // does not tell that a corner has one.
  EXPECT_EQ(mesh.cornerRenderVertices, (Shorts{0, 1, 0, 0, 0, 0}));
  // The index 200 stays as it is. Vertices 2 and 3 are still named by corners and therefore kept,
  // although they have no render vertex; just vertex 4 goes, which leaves four.
  EXPECT_EQ(mesh.cornerIndices, (Shorts{0, 1, 200, 2, 1, 3}));
  EXPECT_EQ(mesh.vertexCount, 4u);
}

TEST(DbUpgrade, RotationTangentsOfTwoKeys) {
  // pi / 2, a quarter turn in radians.
  const float quarter = std::acos(-1.0f) / 2;
  CDbAnimation animation;
  animation.tcbRotationKeys = {{0, AboutZ(0), {}, {}, 0, {}}, {10, AboutZ(quarter), {}, {}, 0, {}}};
  ComputeDbTcbTangents(animation);
  // First key: a = 2, b = 0, so K1 = K2 = 1 and K3 = K4 = 0.
  EXPECT_TRUE(QuaternionNear(animation.tcbRotationKeys[0].firstTangent, AboutZ(-quarter)));
  EXPECT_TRUE(QuaternionNear(animation.tcbRotationKeys[0].secondTangent, AboutZ(0)));
  // Last key: a = 0, b = 2.
  EXPECT_TRUE(QuaternionNear(animation.tcbRotationKeys[1].firstTangent, AboutZ(quarter)));
  EXPECT_TRUE(QuaternionNear(animation.tcbRotationKeys[1].secondTangent, AboutZ(2 * quarter)));
}

TEST(DbUpgrade, PositionTangentsOfThreeKeys) {
  struct Case {
    float tension;
    float scale;
  };
  // The tangents scale with 1 - tension, so a tension of 0.5 halves them.
  for (const Case& c : {Case{0.0f, 1.0f}, Case{0.5f, 0.5f}}) {
    SCOPED_TRACE(c.tension);
    CDbTcbParams params;
    params.tension = c.tension;
    CDbAnimation animation;
    // The times are uneven on purpose: with equal steps a and b would be equal, and exchanging
    // them would not show. The value (7, 7, 7) marks the outer tangents of the end keys, which
    // must stay untouched; for rotations these are computed too.
    animation.tcbPositionKeys = {{0, {0, 0, 0}, {7, 7, 7}, {}, params},
                                 {10, {10, 0, 0}, {}, {}, params},
                                 {30, {30, 0, 0}, {}, {7, 7, 7}, params}};
    ComputeDbTcbTangents(animation);
    const auto& keys = animation.tcbPositionKeys;
    EXPECT_EQ(keys[0].firstTangent, C3DVector(7, 7, 7));  // not named, kept
    // An end key has one neighbour, and its tangent is twice the step to it: 2 * 10 = 20 here and
    // 2 * 20 = 40 at the last key.
    EXPECT_EQ(keys[0].secondTangent, C3DVector(20 * c.scale, 0, 0));
    // Inner key: a = 2 * 10 / 30, b = 2 * 20 / 30; (D- + D+) = 30.
    EXPECT_NEAR(keys[1].firstTangent.x, 10.0f * c.scale, 1e-4);
    EXPECT_NEAR(keys[1].secondTangent.x, 20.0f * c.scale, 1e-4);
    EXPECT_EQ(keys[2].firstTangent, C3DVector(40 * c.scale, 0, 0));
    EXPECT_EQ(keys[2].secondTangent, C3DVector(7, 7, 7));
  }
}

TEST(DbUpgrade, ASingleKeyKeepsItsTangents) {
  CDbAnimation animation;
  // The tangents are unlike the key's own rotation, so a calculation from the lone key would be
  // noticed.
  animation.tcbRotationKeys = {{0, AboutZ(1), CQuaternion(1, 0, 0, 0), CQuaternion(0, 1, 0, 0), 0, {}}};
  animation.tcbPositionKeys = {{0, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}}};
  const CDbAnimation before = animation;
  ComputeDbTcbTangents(animation);
  EXPECT_EQ(animation, before);
}

TEST(DbUpgrade, SceneUpgradeKeepsTcbKeysUnlessAskedForPlainOnes) {
  CDbScene scene;
  scene.version = 4;
  CDbAnimation& animation = scene.animations["A"];
  animation.tcbRotationKeys = {{0, AboutZ(0), {}, {}, 0, {}}, {10, AboutZ(1), {}, {}, 0, {}}};
  animation.tcbPositionKeys = {{2, {1, 2, 3}, {}, {}, {}}};
  animation.tcbScaleKeys = {{3, {2, 0, 0}, {}}};
  animation.eventKeys = {{1, "e"}};
  animation.morphKeys.resize(1);
  scene.meshes["M"] = Quad(Same({0, 0, 1}), {0, 0});

  // Each upgrade works on its own copy, so the second one still finds the TCB keys and the old
  // mesh.
  CDbScene tcb = scene;
  tcb.Upgrade(0);
  EXPECT_EQ(tcb.version, 11u);
  EXPECT_EQ(tcb.animations["A"].tcbRotationKeys.size(), 2u);
  EXPECT_TRUE(QuaternionNear(tcb.animations["A"].tcbRotationKeys[0].secondTangent, AboutZ(0)));
  EXPECT_TRUE(tcb.animations["A"].rotationKeys.empty());
  // A scene upgrade also strips its meshes after building their tables, and drops the unused
  // vertex 4.
  EXPECT_TRUE(tcb.meshes["M"].faceMaterials.empty());
  EXPECT_EQ(tcb.meshes["M"].vertexCount, 4u);

  CDbScene plain = scene;
  // The extra bit must not disturb the option, so the flags have to be tested bit by bit and not
  // compared as a whole.
  plain.Upgrade(kDbUpgradePlainKeys | 0x10);
  const CDbAnimation& converted = plain.animations["A"];
  EXPECT_FALSE(converted.HasTcbKeys());
  // Times and values carry over; tangents and TCB parameters have no place in plain keys.
  EXPECT_EQ(converted.rotationKeys, (std::vector<CDbRotationKey>{{0, AboutZ(0)}, {10, AboutZ(1)}}));
  EXPECT_EQ(converted.positionKeys, (std::vector<CDbPositionKey>{{2, {1, 2, 3}}}));
  EXPECT_EQ(converted.scaleKeys, (std::vector<CDbScaleKey>{{3, {2, 0, 0}}}));
  EXPECT_EQ(converted.eventKeys.size(), 1u);
  // Morph keys stay, and HasTcbKeys does not count them.
  EXPECT_EQ(converted.morphKeys.size(), 1u);
}

}  // namespace
