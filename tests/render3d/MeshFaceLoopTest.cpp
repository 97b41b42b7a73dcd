/*
 * Draws small meshes through the software path of CMeshPipeline and checks which materials are
 * bound, which faces are deferred and how faces are cut at the near and far planes. In the first
 * fixture Draw sets up the groups and calls RenderSoft, Record collects each bind and unbind in a
 * log, and the tests read that log, the cursors, the deferred polygons or the target. The second
 * fixture calls the binding functions directly with a fake texture that reports how it was locked.
 * Results of binding and drawing are also read from the global RasterState, which holds what the
 * last call left there.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "render3d/MeshPipeline.h"
#include "tests/raster/RasterTestKit.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

// The box test is part of Draw's flags, so a mesh drawn that way needs a box that really encloses
// it.
constexpr uint32_t kCaller = PIPE_RUN_STAGES | PIPE_BOX_TEST;

// One report of the observer. Materials compare by address, and the defaulted equality lets a test
// compare a whole log with the sequence it expects.
struct Binding {
  bool bind;
  const CMaterial* material;
  uint32_t companion;
  bool operator==(const Binding&) const = default;
};

// The context comes back as an untyped pointer, so whatever is registered with this function must
// be a vector of Binding.
void Record(void* context, bool bind, const CMaterial* material, uint32_t companion) {
  static_cast<std::vector<Binding>*>(context)->push_back({bind, material, companion});
}

// A texture whose lock can fail, recording the level asked for.
class FakeTexture : public CDirectDrawSurface {
 public:
  FakeTexture(uint32_t levels, bool paletted = false) {
    width = height = 2;
    pitch = 2;
    mipLevels = levels;
    format = CPixelFormat(paletted ? PIXEL_PALETTE8 : PIXEL_R5G6B5);
  }
  // The base release must find nothing locked: it has no surface to unlock.
  ~FakeTexture() override {
    pixels = nullptr;
    flags = 0;
  }
  // The level is recorded even when the lock fails, and a failure is signalled by null pixels
  // alone.
  void Lock(int level) override {
    lockedLevel = level;
    pixels = fail ? nullptr : texels;
  }
  // Neither Lock nor Unlock touches the flags, so any lock bit a test sees set or cleared is the
  // work of the binding code.
  void Unlock() override { ++unlocks; }

  bool fail = false;
  // No level is ever -100, so finding it unchanged proves that Lock was not called.
  int lockedLevel = -100;
  int unlocks = 0;
  uint16_t texels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
};

// Two quads of two faces each, side by side twenty units ahead.
class MeshFaceLoopTest : public ::testing::Test {
 protected:
  MeshFaceLoopTest() : pipeline(2048, 2048, 4), target(640, 480) {
    SetUpCamera(camera);
    pipeline.SetCpuFeatures(0);
    // Columns at x = -1, 1 and 3 make the two quads, which share the middle column. The box,
    // centred on (1, 0, 0) with half lengths 2 and 1, spans exactly x from -1 to 3 and y from -1
    // to 1.
    mesh.positions = {C3DVector(-1, -1, 0), C3DVector(-1, 1, 0), C3DVector(1, -1, 0),
                      C3DVector(1, 1, 0),   C3DVector(3, -1, 0), C3DVector(3, 1, 0)};
    mesh.AddFace(0, 1, 2);
    mesh.AddFace(2, 1, 3);
    mesh.AddFace(2, 3, 4);
    mesh.AddFace(4, 3, 5);
    mesh.FinishGroups();
    mesh.box = COrientedBox(C3DVector(1, 0, 0), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 2, 1, 0.1f);
    // The positions have z = 0, so the node's distance of 20 is the depth of every vertex.
    node.SetPosition(CFrame3D::Root(), C3DVector(0, 0, 20));
    pipeline.SetRasterizer(&target.rasterizer, options);
    pipeline.InstallSoftFaceLoops();
    pipeline.SetBindingObserver(&Record, &log);
    // Twelve different colours, one for each corner of four faces: the number sits in the red
    // byte, so entry 11 is 0xFFB00080. A deferred vertex with a wrong colour number therefore
    // shows.
    for (uint32_t k = 0; k < 12; ++k) colours.push_back(0xFF000000u | (0x10u * k) << 16 | 0x80);
  }

  // groups: the face count of each group.
  void Draw(std::vector<uint16_t> groups, std::vector<const CMaterial*> materials) {
    // The view holds bare pointers, so the arrays live in members and stay valid after Draw
    // returns.
    groupFaces = std::move(groups);
    groupMaterials = std::move(materials);
    mesh.groupVertexCounts.assign(groupFaces.size(), 0);
    // All twelve group vertices are booked on the first group and none on the others, however the
    // faces are split. The write to element 0 means that groups must have at least one entry.
    mesh.groupVertexCounts[0] = 12;
    MeshView view = mesh.View();
    view.groupFaceCounts = groupFaces.data();
    view.groupCount = static_cast<uint32_t>(groupFaces.size());
    view.materials = groupMaterials.data();
    pipeline.RenderSoft(camera, &node, view, kCaller, 0);
  }

  CCamera camera;
  CFrame3D node;
  TestMesh mesh;
  CMeshPipeline pipeline;
  RasterTarget target;
  // The pipeline keeps the pointer to these bytes and reads them when it binds, so the array must
  // outlive its use, and a test may change an entry after the constructor has run.
  uint8_t options[3] = {0, 1, 0};
  std::vector<Binding> log;
  std::vector<uint32_t> colours;
  std::vector<uint16_t> groupFaces;
  std::vector<const CMaterial*> groupMaterials;
};

// Faces 0 and 1 have companion 5, faces 2 and 3 have 7. The material stays the same, yet the
// change must end one binding and start another, and each unbind names the companion it was bound
// with.
TEST_F(MeshFaceLoopTest, PerFaceCompanionsRebindOnChange) {
  CMaterial material;
  const uint32_t companions[4] = {5, 5, 7, 7};
  pipeline.SetCompanions(companions, 0);
  Draw({4}, {&material});
  const std::vector<Binding> expected = {
      {true, &material, 5}, {false, &material, 5}, {true, &material, 7}, {false, &material, 7}};
  EXPECT_EQ(log, expected);
}

// The last group has no faces, so no first face whose companion it could read.
TEST_F(MeshFaceLoopTest, AnEmptyLastGroupKeepsTheLastCompanion) {
  CMaterial first, second;
  // The entry past the faces lies inside this array: reading it shows as 99.
  const uint32_t companions[5] = {5, 5, 7, 7, 99};
  // The first group gives four entries, a bind and an unbind for each of companions 5 and 7. The
  // empty group adds the last two, with the 7 left over from face 3.
  pipeline.SetCompanions(companions, 0);
  Draw({4, 0}, {&first, &second});
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[4], (Binding{true, &second, 7}));
  EXPECT_EQ(log[5], (Binding{false, &second, 7}));
}

TEST_F(MeshFaceLoopTest, GroupPathBindsEachGroupOnceWithTheMeshCompanion) {
  CMaterial first, second;
  // With no array per face, the second argument serves for the whole mesh, so a rebind happens at
  // group borders only.
  pipeline.SetCompanions(nullptr, 3);
  Draw({1, 3}, {&first, &second});
  const std::vector<Binding> expected = {
      {true, &first, 3}, {false, &first, 3}, {true, &second, 3}, {false, &second, 3}};
  EXPECT_EQ(log, expected);
  // A draw clears the companions.
  log.clear();
  // SetCompanions is not called again, so this draw gets the default 0 and not the 3 from before.
  Draw({4}, {&first});
  EXPECT_EQ(log[0].companion, 0u);
}

TEST_F(MeshFaceLoopTest, AMeshWithoutGroupsBindsNothing) {
  Draw({4}, {nullptr});
  log.clear();
  // The view is changed by hand because Draw cannot express a mesh without groups.
  MeshView view = mesh.View();
  view.groupCount = 0;
  pipeline.RenderSoft(camera, &node, view, kCaller, 0);
  EXPECT_TRUE(log.empty());
  // Groups without face counts are no groups either.
  view.groupCount = 1;
  view.groupFaceCounts = nullptr;
  pipeline.RenderSoft(camera, &node, view, kCaller, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(pipeline.DeferredPolygons().empty());
}

TEST_F(MeshFaceLoopTest, CursorsEndAtTheEndsOfTheirArrays) {
  mesh.flags = MESH_LIT | MESH_OWN_TEXCOORDS;
  pipeline.SetSourceColours(colours.data());
  Draw({2, 2}, {nullptr, nullptr});
  // The flag cursor moves by one per face and the others by three, one per corner: four faces end
  // at 4 and 12. The split into two groups must not restart them.
  const FaceCursors& cursors = pipeline.Cursors();
  EXPECT_EQ(cursors.flag, pipeline.FaceFlags() + 4);
  EXPECT_EQ(cursors.vertices, mesh.indices.data() + 12);
  EXPECT_EQ(cursors.colours, mesh.cornerGroupVertices.data() + 12);
  EXPECT_EQ(cursors.texCoords0, mesh.texCoords.data() + 12);
}

TEST_F(MeshFaceLoopTest, TransparentGroupsAreDeferredInFaceOrder) {
  CMaterial glass;
  glass.flags = MATERIAL_TINTED;
  CMaterial solid;
  mesh.flags = MESH_LIT;
  pipeline.SetSourceColours(colours.data());
  // Face 0 is solid and drawn at once; faces 1 to 3 are glass and go to the deferred list.
  Draw({1, 3}, {&solid, &glass});
  // The transparent group is never bound to the rasterizer.
  EXPECT_EQ(log.size(), 3u);
  // The solid group accounts for a bind and an unbind in the log, so the glass group adds one
  // entry and not a pair.
  const std::vector<CBatchPolygon>& polygons = pipeline.DeferredPolygons();
  ASSERT_EQ(polygons.size(), 3u);
  for (uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(polygons[p].firstVertex, 3 * p);
    EXPECT_EQ(polygons[p].count, 3u);
    EXPECT_EQ(polygons[p].fieldMask, BATCH_DIFFUSE);
    EXPECT_EQ(polygons[p].material, &glass);
    // Polygon p is face p + 1, because the solid face was not deferred: polygon 0 starts at corner
    // 3. Colours are found through the corner's group vertex number, positions through its mesh
    // index.
    const uint16_t corner = mesh.cornerGroupVertices[3 * (p + 1)];
    EXPECT_EQ(pipeline.DeferredVertices()[3 * p].diffuse, colours[corner]);
    EXPECT_EQ(pipeline.DeferredVertices()[3 * p].x, pipeline.ScreenVertices()[mesh.indices[3 * (p + 1)]].x);
  }
}

// A face turned away is skipped, and every cursor still moves past it.
TEST_F(MeshFaceLoopTest, SkippedFacesAdvanceTheCursorsAndDeferNothing) {
  // The new mesh is built apart because the loops still read the faces of the old one through
  // pointers into its indices.
  TestMesh turned;
  turned.positions = mesh.positions;
  for (const uint16_t* face : {&mesh.indices[0], &mesh.indices[3]}) turned.AddFace(face[0], face[1], face[2]);
  // Face 0 has the order 0, 1, 2; swapping its first two corners turns this copy away from the
  // camera.
  turned.AddFace(1, 0, 2);
  for (const uint16_t* face : {&mesh.indices[6], &mesh.indices[9]}) turned.AddFace(face[0], face[1], face[2]);
  turned.FinishGroups();
  turned.box = mesh.box;
  turned.flags = MESH_LIT;
  mesh = turned;
  CMaterial glass;
  glass.flags = MATERIAL_TINTED;
  // Five faces have fifteen corners, three more than the fixture has colours for.
  colours.resize(15, 0xFF123456);
  pipeline.SetSourceColours(colours.data());
  Draw({5}, {&glass});
  ASSERT_EQ(pipeline.FaceFlags()[2] & FACE_SKIPPED, FACE_SKIPPED);
  EXPECT_EQ(pipeline.Cursors().flag, pipeline.FaceFlags() + 5);
  EXPECT_EQ(pipeline.Cursors().colours, mesh.cornerGroupVertices.data() + 15);
  const std::vector<CBatchPolygon>& polygons = pipeline.DeferredPolygons();
  ASSERT_EQ(polygons.size(), 4u);
  // Face 2 is missing here, so polygon 2 must carry the data of face 3. If the skip left a cursor
  // behind, that polygon would show the position or colour of the turned face.
  const uint32_t faces[4] = {0, 1, 3, 4};
  for (uint32_t p = 0; p < 4; ++p) {
    const CBatchVertex& corner = pipeline.DeferredVertices()[polygons[p].firstVertex];
    EXPECT_EQ(corner.x, pipeline.ScreenVertices()[mesh.indices[3 * faces[p]]].x);
    EXPECT_EQ(corner.diffuse, colours[mesh.cornerGroupVertices[3 * faces[p]]]);
  }
}

TEST_F(MeshFaceLoopTest, OpaqueFacesReachTheDestination) {
  CMaterial solid;
  solid.Diffuse() = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  Draw({4}, {&solid});
  // The quads span x 320 - 5 * 1 .. 320 + 5 * 3 around the centre at distance 20.
  EXPECT_NE(target.Pixel(322, 240), 0u);
  // This pixel lies far to the left of the quads and shows that nothing was painted outside them.
  EXPECT_EQ(target.Pixel(100, 100), 0u);
}

// A strip of six faces receding from the camera, every vertex at its own
// depth: face 2 turned away, face 5 reaching nearer than the near plane.
TestMesh RecedingStrip() {
  TestMesh strip;
  // With the node 20 ahead, vertex i lies at depth 20 + 3i, from 20 to 38. The eighth vertex,
  // added below, comes to 0.5, nearer than the near plane at 1.
  for (int i = 0; i < 7; ++i) strip.positions.emplace_back(float(i) - 3.0f, i % 2 ? 1.0f : -1.0f, 3.0f * float(i));
  strip.positions.emplace_back(4.0f, 1.0f, -19.5f);
  for (uint16_t i = 0; i < 6; ++i) {
    const bool turned = i == 2;
    // A strip alternates its winding, so even faces take i, i + 1, i + 2 and odd ones swap the
    // first two. The comparison with turned inverts that for face 2 alone, giving 3, 2, 4. Face 5
    // becomes 6, 5, 7, so its near vertex is corner 2.
    if ((i % 2 == 0) != turned) {
      strip.AddFace(i, uint16_t(i + 1), uint16_t(i + 2));
    } else {
      strip.AddFace(uint16_t(i + 1), i, uint16_t(i + 2));
    }
  }
  strip.FinishGroups();
  strip.flags = MESH_LIT;
  strip.box = COrientedBox(C3DVector(), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 10, 10, 25);
  return strip;
}

// Without a diffuse colour a mesh's specular colours are its fog alpha, one
// per vertex by its depth here. Through the blended material every face is
// deferred, and each deferred corner carries the specular colour of its own
// colour number: the specular contents walk their colour numbers face by
// face, past the skipped face too, into the cut of the near crossing.
TEST_F(MeshFaceLoopTest, SpecularContentsDeferEachCornersOwnSpecularColour) {
  mesh = RecedingStrip();
  std::vector<CTexCoord> second;
  // The offsets keep the second pairs apart from the first, so that taking one for the other fails
  // the u1 check.
  for (const CTexCoord& pair : mesh.texCoords) second.emplace_back(pair.u + 5.0f, pair.v - 3.0f);
  CMaterial glass;
  glass.flags = MATERIAL_TINTED;
  const struct {
    const char* variant;
    uint32_t meshFlags;
    uint32_t secondStage;
    uint32_t fields;
  } cases[] = {
      {"Specular", MESH_LIT, PIPE_MODE_NONE, BATCH_SPECULAR},
      {"SpecularTex1", MESH_LIT | MESH_OWN_TEXCOORDS, PIPE_MODE_NONE, BATCH_SPECULAR | BATCH_FIRST_PAIR},
      {"SpecularTex2", MESH_LIT | MESH_OWN_TEXCOORDS, 0, BATCH_SPECULAR | BATCH_FIRST_PAIR | BATCH_SECOND_PAIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    // The cases share one pipeline; emptying both lists makes the counts and vertex numbers below
    // belong to this case alone.
    pipeline.DeferredPolygons().clear();
    pipeline.DeferredVertices().clear();
    mesh.flags = c.meshFlags;
    pipeline.TextureStage(1).mode = c.secondStage;
    pipeline.TextureStage(1).source = second.data();
    pipeline.SetSpecularMode(1);
    pipeline.SetFog(0.06f, 0.01f, 5000.0f);
    const uint16_t faces[1] = {6};
    const CMaterial* materials[1] = {&glass};
    MeshView view = mesh.View();
    view.groupFaceCounts = faces;
    view.materials = materials;
    // RenderSoft is called directly so that the group vertex counts stay as FinishGroups made
    // them, and without the box test that Draw asks for.
    pipeline.RenderSoft(camera, &node, view, PIPE_RUN_STAGES, 0);
    ASSERT_EQ(pipeline.FaceFlags()[2], FACE_SKIPPED);
    ASSERT_EQ(pipeline.FaceFlags()[5] & kOutNear, kOutNear);
    EXPECT_EQ(pipeline.Cursors().colours, mesh.cornerGroupVertices.data() + 18);
    const uint32_t* specular = pipeline.SpecularColours();
    const std::vector<CBatchPolygon>& polygons = pipeline.DeferredPolygons();
    // Six faces less the turned one. Face 5 is cut but remains one polygon.
    ASSERT_EQ(polygons.size(), 5u);
    // Whole faces: every corner as stored; the cut face: the corners it
    // keeps, after the crossing on the edge from corner 2.
    const struct {
      // The cut face starts with the crossing on the edge from corner 2 to corner 0, keeps corners
      // 0 and 1, and ends with the crossing from 1 to 2, which makes four vertices out of three.
      uint32_t face;
      uint32_t count;
      int corners[4];  // -1: a crossing
    } expected[] = {{0, 3, {0, 1, 2}}, {1, 3, {0, 1, 2}}, {3, 3, {0, 1, 2}}, {4, 3, {0, 1, 2}}, {5, 4, {-1, 0, 1, -1}}};
    for (uint32_t p = 0; p < 5; ++p) {
      const CBatchPolygon& polygon = polygons[p];
      EXPECT_EQ(polygon.fieldMask, c.fields) << p;
      ASSERT_EQ(polygon.count, expected[p].count) << p;
      for (uint32_t i = 0; i < polygon.count; ++i) {
        const int k = expected[p].corners[i];
        const CBatchVertex& vertex = pipeline.DeferredVertices()[polygon.firstVertex + i];
        EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu) << p << " " << i;
        // Crossings have interpolated values with no stored corner to compare with, so their check
        // ends with the diffuse colour.
        if (k < 0) continue;
        // Corners are numbered through the whole mesh: corner 1 of face 3 is number 10, although
        // face 3 is only the third polygon.
        const uint32_t corner = 3 * expected[p].face + uint32_t(k);
        EXPECT_EQ(vertex.specular, specular[mesh.cornerGroupVertices[corner]]) << "face " << expected[p].face << " corner " << k;
        if (c.fields & BATCH_FIRST_PAIR) {
          EXPECT_EQ(vertex.u0, mesh.texCoords[corner].u) << p << " " << i;
        }
        if (c.fields & BATCH_SECOND_PAIR) {
          EXPECT_EQ(vertex.u1, second[corner].u) << p << " " << i;
        }
      }
    }
    // The fog gives each depth its own alpha: a colour taken from another
    // face would show.
    EXPECT_NE(specular[mesh.cornerGroupVertices[3]], specular[mesh.cornerGroupVertices[0]]);
  }
}

// Faces drawn at once through the software face loop: a face crossing the
// near or the far plane, or both, is cut at each plane it crosses before it
// reaches the rasterizer, whose buffer keeps the last polygon drawn, its rhw
// turned by the set-up into 1.31 fixed point.
TEST_F(MeshFaceLoopTest, FacesCrossingEitherPlaneAreCutBeforeTheyAreDrawn) {
  // With the planes at 1 and 50, a crossing has rhw 1 / 1 = 1 or 1 / 50 = 0.02, and a kept corner
  // at depth 20 has 0.05. In the last case corner 0 is too near and corner 1 too far: the edges
  // from 2 to 0 and 0 to 1 give the two near crossings, 0 to 1 and 1 to 2 the two far ones, and
  // corner 2 remains, five vertices in all.
  camera.SetFarPlane(50.0f);
  const struct {
    const char* why;
    float depths[3];  // of the three corners, from the camera
    std::vector<float> rhw;
  } cases[] = {
      {"inside", {20, 20, 20}, {0.05f, 0.05f, 0.05f}},
      {"before the near plane", {20, 20, 0.5f}, {1.0f, 0.05f, 0.05f, 1.0f}},
      {"beyond the far plane", {20, 20, 80}, {0.02f, 0.05f, 0.05f, 0.02f}},
      {"across both", {0.5f, 80, 20}, {1.0f, 1.0f, 0.02f, 0.02f, 0.05f}},
  };
  CMaterial solid;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TestMesh face;
    // The node adds 20 to every z, so it is taken off here to make the table's numbers the real
    // depths.
    face.positions = {C3DVector(-1, -1, c.depths[0] - 20), C3DVector(-1, 1, c.depths[1] - 20),
                      C3DVector(1, -1, c.depths[2] - 20)};
    face.AddFace(0, 1, 2);
    face.FinishGroups();
    // The box runs from z = -20 to 60, which takes in the extreme depths 0.5 and 80 once the
    // node's 20 is taken off.
    face.box = COrientedBox(C3DVector(0, 0, 20), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 40);
    mesh = face;
    Draw({1}, {&solid});
    std::vector<float> drawn;
    for (const RasterVertex* v = RasterState.vertexBuffer; v < RasterState.vertexEnd; ++v) {
      // Dividing by 2 to the power 31 turns the 1.31 fixed-point value back into the rhw of the
      // table.
      drawn.push_back(v->z / 2147483648.0f);
    }
    ASSERT_EQ(drawn.size(), c.rhw.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i], c.rhw[i], 1e-6f) << i;
  }
}

TEST(SoftFlagWordTest, MaterialsSelectTheirRow) {
  struct Case {
    uint32_t flags;
    bool textured;
    bool paletted;
    uint8_t options[3];
    uint32_t word;
  } const cases[] = {
      {0, false, false, {0, 1, 0}, 0x1},
      {MATERIAL_ADDITIVE, false, false, {0, 1, 0}, 0x1},
      {0, false, false, {1, 1, 0}, 0x100000},
      {0, true, false, {0, 0, 0}, 0x20000A},
      {MATERIAL_ALPHA_TESTED, true, false, {0, 0, 0}, 0x60000A},
      {0, true, true, {0, 0, 0}, 0x20800A},
      {MATERIAL_ALPHA_TESTED, true, true, {0, 1, 0}, 0x60800E},
      {0x2000004, true, false, {0, 1, 0}, 0x1820000E},
      {MATERIAL_ADDITIVE | MATERIAL_SUBTRACTIVE, true, false, {1, 0, 0}, 0x220000A},
      {0, true, false, {1, 1, 0}, 0x30000E},
      {MATERIAL_SUBTRACTIVE, true, false, {1, 0, 0}, 0x820000A},
  };
  // Rows that differ in one input show its share of the word. For a plain textured material,
  // 0x20000A, a palette adds 0x8000 and the alpha test 0x400000. Without a texture, the additive
  // flag changes nothing. The subtractive flag alone adds 0x8000000, but together with the
  // additive one that bit is absent and 0x2000000 stands in its place.
  for (const Case& c : cases) {
    CMaterial material;
    material.flags = c.flags;
    EXPECT_EQ(SoftFlagWord(material, c.textured, c.paletted, c.options), c.word) << std::hex << c.flags;
  }
}

class SoftBindingTest : public ::testing::Test {
 protected:
  // No mesh or camera is needed, since these tests hand single materials to the bind and unbind
  // functions.
  SoftBindingTest() : pipeline(64, 64), target(16, 16) { pipeline.SetRasterizer(&target.rasterizer, options); }

  CMeshPipeline pipeline;
  RasterTarget target;
  uint8_t options[3] = {0, 1, 0};
};

TEST_F(SoftBindingTest, TransparentMaterialsAreDeferredUntouched) {
  FakeTexture texture(1);
  CMaterial glass;
  glass.flags = MATERIAL_TINTED;
  glass.texture = &texture;
  // A result of 2 means that the faces are to be deferred, and the texture must then stay unlocked
  // because no unbind will follow. With the additive flag the same tinted material is bound at
  // once and returns 1.
  EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &glass, 0, 0), 2);
  EXPECT_EQ(texture.lockedLevel, -100);
  glass.flags |= MATERIAL_ADDITIVE;
  EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &glass, 0, 0), 1);
}

TEST_F(SoftBindingTest, TheTextureLevelStaysInTheChainAndLocksAreReleased) {
  FakeTexture texture(2);
  texture.flags = 0x5;
  CMaterial material;
  material.texture = &texture;
  // Level 3 is asked of a texture with levels 0 and 1, so the last one, 1, is locked.
  options[2] = 3;
  EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0), 1);
  EXPECT_EQ(texture.lockedLevel, 1);
  // The lock bit is added to the flags already set, and the unbind must take away that bit alone,
  // leaving 0x5.
  EXPECT_EQ(texture.flags, SURFACE_LOCK_READ | 0x5);
  pipeline.UnbindSoftMaterial(target.rasterizer, &material, 0);
  EXPECT_EQ(texture.flags, 0x5u);
  EXPECT_EQ(texture.unlocks, 1);
}

TEST_F(SoftBindingTest, AFailedLockBindsTheMaterialUntextured) {
  FakeTexture texture(1);
  texture.fail = true;
  CMaterial material;
  material.texture = &texture;
  EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0), 1);
  // A null result of the lock still counts as a successful bind, but in the flat mode that reads
  // no texels. No lock bit may stay behind, or the unbind would release a lock that was never
  // held.
  EXPECT_EQ(RasterState.cachedFlags, static_cast<uint32_t>(RASTER_FLAT));
  EXPECT_EQ(texture.flags & SURFACE_LOCK_MASK, 0u);
  pipeline.UnbindSoftMaterial(target.rasterizer, &material, 0);
  EXPECT_EQ(texture.unlocks, 0);
}

// With a count of 0 there is no last level to limit the request to, so the texture is treated as
// absent.
TEST_F(SoftBindingTest, ATextureWithoutLevelsIsNeverLocked) {
  FakeTexture texture(0);
  CMaterial material;
  material.texture = &texture;
  EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0), 1);
  EXPECT_EQ(texture.lockedLevel, -100);
  EXPECT_EQ(RasterState.cachedFlags, static_cast<uint32_t>(RASTER_FLAT));
}

TEST_F(SoftBindingTest, TheFlatColourPacksWithoutUndefinedConversions) {
  CMaterial material;
  material.Diffuse() = CFloatColor(1.0f, 0.5f, 0.0f, 1.0f);
  pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0);
  const uint32_t orange = RasterState.flatColorValue;
  // NaN packs as a too-large product would: to 255, as 1.0 does.
  material.Diffuse() = CFloatColor(std::bit_cast<float>(0x7FC00000u), 0.5f, -0.003f, 1.0f);
  // The half green is the same in both colours; NaN in red must come out as 1.0 did and the
  // slightly negative blue as 0, so the packed values agree.
  pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0);
  EXPECT_EQ(RasterState.flatColorValue, orange);
}

}  // namespace

namespace {

TEST_F(SoftBindingTest, TheLockedLevelStaysInTheTexturesChain) {
  const struct {
    uint32_t levels;
    uint8_t asked;
    int locked;
  } cases[] = {{2, 3, 1}, {2, 2, 1}, {2, 1, 1}, {3, 0, 0}, {1, 5, 0}};
  // The level locked is the smaller of the one asked for and the count less one: 3 of 2 levels
  // gives 1, and 5 of a single level gives 0.
  for (const auto& c : cases) {
    FakeTexture texture(c.levels);
    CMaterial material;
    material.texture = &texture;
    options[2] = c.asked;
    EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0), 1);
    EXPECT_EQ(texture.lockedLevel, c.locked) << c.levels << " levels, level " << int{c.asked} << " asked";
    pipeline.UnbindSoftMaterial(target.rasterizer, &material, 0);
  }
}

// A colour key drops opaque black texels, or palette index 0; the release
// unlocks the palette as well as the texture.
TEST_F(SoftBindingTest, AColourKeyedMaterialKeysOpaqueBlackOrIndexZero) {
  for (const bool paletted : {false, true}) {
    SCOPED_TRACE(paletted ? "paletted" : "16-bit");
    FakeTexture texture(1, paletted);
    CMaterial material;
    material.flags = MATERIAL_ALPHA_TESTED;
    material.texture = &texture;
    EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0), 1);
    EXPECT_EQ(target.rasterizer.GetColorKey(), paletted ? 0u : 0xFF000000u);
    // The palette is locked for writing, and only for the paletted texture; the 16-bit one must
    // leave the palette's flags alone.
    EXPECT_EQ(texture.Palette().flags & SURFACE_LOCK_MASK, paletted ? uint32_t{SURFACE_LOCK_WRITE} : 0u);
    pipeline.UnbindSoftMaterial(target.rasterizer, &material, 0);
    EXPECT_EQ(texture.flags & SURFACE_LOCK_MASK, 0u);
    EXPECT_EQ(texture.Palette().flags & SURFACE_LOCK_MASK, 0u);
  }
}

// Tinted additive and subtractive materials are drawn at once, blended by
// their transparency colour in thirty-seconds.
TEST_F(SoftBindingTest, TintedAdditiveAndSubtractiveMaterialsSetTheirFactors) {
  // The tint alone would have the material deferred with a result of 2; either blend flag makes it
  // 1.
  for (const uint32_t blend : {uint32_t{MATERIAL_ADDITIVE}, uint32_t{MATERIAL_SUBTRACTIVE}}) {
    FakeTexture texture(1);
    CMaterial material;
    material.flags = MATERIAL_TINTED | blend;
    material.colour = CFloatColor(1.0f, 0.5f, 0.25f, 1.0f);
    material.texture = &texture;
    EXPECT_EQ(pipeline.BindSoftMaterial(target.rasterizer, &material, 0, 0), 1) << blend;
    // Each factor is the colour component times 32: 1.0 gives 32, 0.5 gives 16 and 0.25 gives 8.
    EXPECT_EQ(RasterState.transparencyR, 32) << blend;
    EXPECT_EQ(RasterState.transparencyG, 16) << blend;
    EXPECT_EQ(RasterState.transparencyB, 8) << blend;
    pipeline.UnbindSoftMaterial(target.rasterizer, &material, 0);
  }
}

}  // namespace
