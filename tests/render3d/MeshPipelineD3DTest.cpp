#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "ClipOracle.h"
#include "HandMesh.h"
#include "RendererFixture.h"

using namespace plat;
using handmesh::HandMesh;

namespace {

bool SameBits(const CTLVertex& a, const CTLVertex& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// The polygon a fan-to-list run came from: the first triangle, then the
// last vertex of each further one.
std::vector<CTLVertex> Unfan(const std::vector<CTLVertex>& list) {
  std::vector<CTLVertex> polygon(list.begin(), list.begin() + std::min<size_t>(3, list.size()));
  for (size_t i = 5; i < list.size(); i += 3) polygon.push_back(list[i]);
  return polygon;
}

class MeshPipelineD3DTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    renderer = &MakeRenderer();
    pipeline.LinkRenderer(renderer);
    handmesh::SetUpCamera(camera);
    renderer->Batch().Clear();
    renderer->Flush();
    m_device->ClearLog();
  }

  // What the buffer holds since the last flush.
  std::vector<CTLVertex> Buffered() const {
    return {renderer->Vertices(), renderer->Vertices() + renderer->VertexCount()};
  }

  std::vector<std::vector<CTLVertex>> DrawnLists() const {
    std::vector<std::vector<CTLVertex>> lists;
    for (const auto* draw : m_device->Draws()) lists.push_back(draw->vertices);
    return lists;
  }

  // All vertices drawn, each draw checked to fit the buffer and to hold
  // whole triangles.
  size_t WholeTrianglesDrawn() const {
    size_t total = 0;
    for (const auto& list : DrawnLists()) {
      EXPECT_LE(list.size(), CRenderer3D::kVertexCapacity);
      EXPECT_EQ(list.size() % 3, 0u);
      total += list.size();
    }
    return total;
  }

  CRenderer3D* renderer = nullptr;
  CMeshPipelineD3D pipeline{64, 64};
  CCamera camera;
};

// Depths of the three regions a corner can lie in: inside, nearer than the
// near plane, beyond the far plane.
constexpr float kRegionDepth[3] = {5.0f, 0.5f, 20.0f};

}  // namespace

TEST_F(MeshPipelineD3DTest, ClippedPolygonsBecomeListTrianglesSharingTheFirstVertex) {
  const struct {
    float z[3];
    size_t slots;
    std::vector<float> rhw;  // of the polygon's vertices, in walk order
  } cases[] = {
      {{5, 5, 5}, 3, {0.2f, 0.2f, 0.2f}},
      {{5, 5, 0.5f}, 6, {1.0f, 0.2f, 0.2f, 1.0f}},
      {{0.5f, 20, 5}, 9, {1.0f, 1.0f, 0.1f, 0.1f, 0.2f}},
  };
  for (const auto& c : cases) {
    HandMesh mesh;
    mesh.AddTriangle(camera, {-1, -1, c.z[0]}, {2, -1, c.z[1]}, {0, 2, c.z[2]});
    renderer->Flush();
    pipeline.ClipDrawD3D<Tex1Format>(camera, mesh.Arrays(), mesh.Face(0));
    const std::vector<CTLVertex> list = Buffered();
    ASSERT_EQ(list.size(), c.slots);
    // Each triangle after the first: the vertex before, the first, the new one.
    for (size_t t = 3; t < list.size(); t += 3) {
      EXPECT_TRUE(SameBits(list[t], list[t - 1]));
      EXPECT_TRUE(SameBits(list[t + 1], list[0]));
    }
    const std::vector<CTLVertex> polygon = Unfan(list);
    ASSERT_EQ(polygon.size(), c.rhw.size());
    for (size_t i = 0; i < polygon.size(); ++i) EXPECT_FLOAT_EQ(polygon[i].rhw, c.rhw[i]) << i;
  }
}

// All 27 ways three corners can lie inside, before the near plane or beyond
// the far plane, against a clip in double precision; the first texture
// coordinate stands for every carried attribute.
TEST_F(MeshPipelineD3DTest, BothPlaneCutsMatchTheDoublePrecisionClip) {
  const double xy[3][2] = {{-1, -1}, {2, -1}, {0, 2}};
  for (int combo = 0; combo < 27; ++combo) {
    const int regions[3] = {combo % 3, combo / 3 % 3, combo / 9};
    HandMesh mesh;
    cliporacle::Point corners[3];
    uint16_t v[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = mesh.AddVertex(camera, float(xy[k][0]), float(xy[k][1]), kRegionDepth[regions[k]]);
    }
    mesh.AddFace(v[0], v[1], v[2], 0x80);
    for (int k = 0; k < 3; ++k) {
      corners[k] = {xy[k][0], xy[k][1], kRegionDepth[regions[k]], mesh.pairs0[k].u, {}};
    }
    renderer->Flush();
    pipeline.ClipDrawD3D<Tex1Format>(camera, mesh.Arrays(), mesh.Face(0));
    std::vector<cliporacle::Projected> got;
    for (const CTLVertex& t : Unfan(Buffered())) got.push_back({t.x, t.y, t.z, t.rhw, t.u0, {}});
    std::vector<cliporacle::Projected> want;
    for (const auto& p : cliporacle::ClipBothPlanes(corners, camera.Near(), camera.Far())) {
      want.push_back(cliporacle::Project(camera, p));
    }
    const auto close = [](const cliporacle::Projected& a, const cliporacle::Projected& b) {
      const auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-4 * (1 + std::fabs(y)); };
      return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z) && near(a.rhw, b.rhw) &&
             near(a.attribute, b.attribute);
    };
    EXPECT_TRUE(cliporacle::SameCycle(got, want, close))
        << "regions " << regions[0] << regions[1] << regions[2] << ": " << got.size() << " vertices, want "
        << want.size();
  }
}

TEST_F(MeshPipelineD3DTest, SkippedFacesAreCountedAndPassedOver) {
  HandMesh mesh;
  for (int f = 0; f < 4; ++f) mesh.AddTriangle(camera, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, FACE_SKIPPED);
  pipeline.RenderD3DTex2(camera, mesh.Input());
  EXPECT_EQ(pipeline.facesVisited, 4);
  EXPECT_EQ(pipeline.facesDrawn, 0);
  EXPECT_TRUE(m_device->Draws().empty());
  EXPECT_TRUE(renderer->Batch().polygons.empty());
}

TEST_F(MeshPipelineD3DTest, AGroupWithoutFacesStillFlushes) {
  HandMesh mesh;
  mesh.AddGroup(nullptr);
  renderer->accumulatedFlags = 0x90;
  pipeline.RenderD3DFlat(camera, mesh.Input());
  EXPECT_EQ(renderer->accumulatedFlags, 0u);
  EXPECT_TRUE(m_device->Draws().empty());
}

TEST_F(MeshPipelineD3DTest, AChangeOfFaceGroupDrawsAndBindsAgain) {
  CMaterial tinted;
  tinted.flags = MATERIAL_TINTED;
  for (const CMaterial* material : std::vector<const CMaterial*>{nullptr, &tinted}) {
    SCOPED_TRACE(material == nullptr ? "drawn" : "deferred");
    HandMesh mesh;
    mesh.AddGroup(material);
    for (int f = 0; f < 3; ++f) {
      mesh.AddTriangle(camera, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    }
    const uint32_t ids[] = {5, 5, 7};
    renderer->RenderState().debugColour = 0;
    renderer->Batch().Clear();
    m_device->ClearLog();
    pipeline.SetFaceGroups(ids, 0);
    pipeline.RenderD3DDiffuse(camera, mesh.Input());
    pipeline.ResetDrawInputs();
    const auto lists = DrawnLists();
    if (material == nullptr) {
      ASSERT_EQ(lists.size(), 2u);
      EXPECT_EQ(lists[0].size(), 6u);
      EXPECT_EQ(lists[1].size(), 3u);
      // Each binding of no material draws in the next debug colour.
      EXPECT_EQ(lists[0][0].diffuse, 0x102030u);
      EXPECT_EQ(lists[1][0].diffuse, 0x204060u);
    } else {
      EXPECT_TRUE(lists.empty());
      const auto& polygons = renderer->Batch().polygons;
      ASSERT_EQ(polygons.size(), 3u);
      EXPECT_EQ(polygons[0].secondKey, 5u);
      EXPECT_EQ(polygons[1].secondKey, 5u);
      EXPECT_EQ(polygons[2].secondKey, 7u);
      EXPECT_EQ(polygons[2].material, &tinted);
    }
  }
}

TEST_F(MeshPipelineD3DTest, FieldsAFormatDoesNotCarryKeepTheSlotsContents) {
  CMaterial plain;  // untextured: no constant colour
  HandMesh mesh;
  mesh.AddGroup(&plain);
  mesh.AddTriangle(camera, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  renderer->alphaOn = false;
  pipeline.RenderD3DDiffuseSpecularTex2(camera, mesh.Input());
  for (size_t k = 0; k < 3; ++k) mesh.view[k].z = 4;
  mesh.screen = {};
  for (size_t k = 0; k < 3; ++k) {
    float out[4];
    camera.ProjectVertex(out, C3DVector(mesh.view[k].x, mesh.view[k].y, 4));
    mesh.screen.push_back({out[0], out[1], out[2], out[3]});
  }
  pipeline.RenderD3DFlat(camera, mesh.Input());
  const auto lists = DrawnLists();
  ASSERT_EQ(lists.size(), 2u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(lists[0][k].diffuse, mesh.diffuse[k]);
    EXPECT_EQ(lists[0][k].specular, mesh.specular[k]);
    EXPECT_EQ(lists[0][k].u1, mesh.pairs1[k].u);
    EXPECT_EQ(lists[1][k].diffuse, lists[0][k].diffuse);
    EXPECT_EQ(lists[1][k].specular, lists[0][k].specular);
    EXPECT_EQ(lists[1][k].v0, lists[0][k].v0);
    EXPECT_EQ(lists[1][k].rhw, 0.25f);
  }
}

TEST_F(MeshPipelineD3DTest, TheConstantColourReplacesTheDiffuseOnly) {
  CDirectDrawSurface texture;
  CMaterial tintedAdditive;
  tintedAdditive.flags = MATERIAL_TINTED | MATERIAL_ADDITIVE;
  tintedAdditive.colour = {1.0f, 0.5f, 0.0f, 0.25f};
  tintedAdditive.texture = &texture;
  HandMesh mesh;
  mesh.AddGroup(&tintedAdditive);
  mesh.AddTriangle(camera, {0, 0, 0.5f}, {1, 0, 2}, {0, 1, 2});
  pipeline.RenderD3DDiffuseSpecular(camera, mesh.Input());
  const auto lists = DrawnLists();
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].size(), 6u);
  for (const CTLVertex& v : lists[0]) EXPECT_EQ(v.diffuse, 0x3FFF7F00u);
  // Corner 1, kept, carries its own specular colour.
  EXPECT_EQ(lists[0][2].specular, mesh.specular[1]);
}

TEST_F(MeshPipelineD3DTest, BlendedGroupsAreDeferredFaceByFaceAndDrawnAtFrameEnd) {
  CMaterial tinted;
  tinted.flags = MATERIAL_TINTED;
  HandMesh mesh;
  mesh.AddGroup(&tinted);
  mesh.AddTriangle(camera, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  mesh.AddTriangle(camera, {0, 0, 0.5f}, {1, 0, 2}, {0, 1, 2});
  mesh.AddTriangle(camera, {0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f});
  pipeline.SetDrawTag(3);
  pipeline.RenderD3DTex1(camera, mesh.Input());
  EXPECT_TRUE(m_device->Draws().empty());
  const auto& polygons = renderer->Batch().polygons;
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].count, 3u);
  EXPECT_EQ(polygons[1].count, 4u);
  EXPECT_EQ(polygons[1].passWord, 3u);
  EXPECT_EQ(polygons[1].fieldMask, BATCH_FIRST_PAIR);
  EXPECT_EQ(pipeline.facesVisited, 3);
  EXPECT_EQ(pipeline.facesDrawn, 2);
  renderer->Batch().FlushDeferredPolygons();
  const auto lists = DrawnLists();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].size(), 9u);
}

namespace {

// One group of 30,000 whole faces and 8,000 faces cut into pentagons: far
// more than the vertex buffer holds.
HandMesh LargeGroup(const CCamera& camera, const CMaterial* material) {
  HandMesh mesh;
  mesh.AddGroup(material);
  const uint16_t a = mesh.AddVertex(camera, 0, 0, 2);
  const uint16_t b = mesh.AddVertex(camera, 1, 0, 2);
  const uint16_t c = mesh.AddVertex(camera, 0, 1, 2);
  const uint16_t nearOut = mesh.AddVertex(camera, -1, -1, 0.5f);
  const uint16_t farOut = mesh.AddVertex(camera, 2, -1, 20);
  const uint16_t inside = mesh.AddVertex(camera, 0, 2, 5);
  for (int f = 0; f < 30000; ++f) mesh.AddFace(a, b, c);
  for (int f = 0; f < 8000; ++f) mesh.AddFace(nearOut, farOut, inside);
  return mesh;
}

constexpr size_t kLargeGroupVertices = 30000 * 3 + 8000 * 9;

}  // namespace

TEST_F(MeshPipelineD3DTest, AGroupLargerThanTheBufferIsDrawnInFullBuffers) {
  const HandMesh mesh = LargeGroup(camera, nullptr);
  pipeline.RenderD3DDiffuseTex1(camera, mesh.Input());
  const size_t total = WholeTrianglesDrawn();
  EXPECT_EQ(total, kLargeGroupVertices);
  EXPECT_GT(DrawnLists().size(), 1u);
}

TEST_F(MeshPipelineD3DTest, AFaceGroupRunLargerThanTheBufferIsDrawnInFullBuffers) {
  const HandMesh mesh = LargeGroup(camera, nullptr);
  const std::vector<uint32_t> ids(mesh.faceFlags.size(), 1);
  pipeline.SetFaceGroups(ids.data(), 0);
  pipeline.RenderD3DSpecularTex2(camera, mesh.Input());
  pipeline.ResetDrawInputs();
  const size_t total = WholeTrianglesDrawn();
  EXPECT_EQ(total, kLargeGroupVertices);
}

TEST_F(MeshPipelineD3DTest, DeferredPolygonsOfOneMaterialBeyondTheBufferAllReachTheDevice) {
  CMaterial tinted;
  tinted.flags = MATERIAL_TINTED;
  const HandMesh mesh = LargeGroup(camera, &tinted);
  pipeline.RenderD3DDiffuse(camera, mesh.Input());
  EXPECT_TRUE(m_device->Draws().empty());
  renderer->Batch().FlushDeferredPolygons();
  const size_t total = WholeTrianglesDrawn();
  // Deferred cuts keep one plane: quadrilaterals of six list vertices.
  EXPECT_EQ(total, 30000u * 3 + 8000u * 6);
}

// Which colour words a format writes, and how the renderer's overrides act
// on the diffuse word alone; the slots first hold a Diffuse draw's colours.
TEST_F(MeshPipelineD3DTest, OverridesReplaceTheDiffuseWordOnly) {
  using Emit = void (CMeshPipelineD3D::*)(const CCamera&, const MeshDrawArrays&, const MeshFace&);
  enum Word { kOwn, kPrevious, kConstant, kOwnWithAlpha, kPreviousWithAlpha };
  const struct {
    const char* why;
    Emit emit;
    bool constantOn;
    bool alphaOn;
    Word diffuse;
    bool ownSpecular;
  } cases[] = {
      {"diffuse, no override", &CMeshPipelineD3D::ClipDrawD3D<DiffuseFormat>, false, false, kOwn, false},
      {"diffuse, constant colour", &CMeshPipelineD3D::ClipDrawD3D<DiffuseFormat>, true, true, kConstant, false},
      {"diffuse, alpha replaced", &CMeshPipelineD3D::ClipDrawD3D<DiffuseFormat>, false, true, kOwnWithAlpha, false},
      {"specular keeps the slot's diffuse", &CMeshPipelineD3D::ClipDrawD3D<SpecularTex1Format>, false, false,
       kPrevious, true},
      {"specular, alpha replaced in the slot's diffuse", &CMeshPipelineD3D::ClipDrawD3D<SpecularFormat>, false,
       true, kPreviousWithAlpha, true},
      {"both colours, constant colour", &CMeshPipelineD3D::ClipDrawD3D<DiffuseSpecularTex2Format>, true, false,
       kConstant, true},
      {"flat, constant colour", &CMeshPipelineD3D::ClipDrawD3D<FlatFormat>, true, false, kConstant, false},
  };
  HandMesh previous;
  previous.AddTriangle(camera, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  for (uint32_t& colour : previous.diffuse) colour ^= 0x00FFFFFF;
  HandMesh mesh;
  mesh.AddTriangle(camera, {0, 0, 3}, {1, 0, 3}, {0, 1, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    renderer->constantColourOn = renderer->alphaOn = false;
    renderer->Flush();
    pipeline.ClipDrawD3D<DiffuseFormat>(camera, previous.Arrays(), previous.Face(0));
    const std::vector<CTLVertex> before = Buffered();
    renderer->Flush();
    renderer->constantColourOn = c.constantOn;
    renderer->alphaOn = c.alphaOn;
    renderer->SetConstantColor(0x40A0B0C0);
    (pipeline.*c.emit)(camera, mesh.Arrays(), mesh.Face(0));
    const std::vector<CTLVertex> after = Buffered();
    ASSERT_EQ(after.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t own = mesh.diffuse[k];
      const uint32_t kept = before[k].diffuse;
      const uint32_t expected[] = {own, kept, 0x40A0B0C0, (own & 0xFFFFFF) | 0x40000000,
                                   (kept & 0xFFFFFF) | 0x40000000};
      EXPECT_EQ(after[k].diffuse, expected[c.diffuse]) << k;
      EXPECT_EQ(after[k].specular, c.ownSpecular ? mesh.specular[k] : before[k].specular) << k;
    }
  }
}

namespace {

// Corner colours far apart in every channel, so that a crossing colour
// taken from the wrong end of its edge shows.
constexpr uint32_t kCornerDiffuse[3] = {0x10F02080, 0xF0108020, 0x8040F010};
constexpr uint32_t kCornerSpecular[3] = {0x20E0F010, 0xE02010F0, 0x70A04080};

// One face whose corners lie in the regions given (0 inside, 1 nearer than
// the near plane, 2 beyond the far plane), in one group of the material,
// with the reference corners for the double-precision clip.
HandMesh RegionFace(const CCamera& camera, int combo, const CMaterial* material, cliporacle::Point corners[3]) {
  const double xy[3][2] = {{-1, -1}, {2, -1}, {0, 2}};
  HandMesh mesh;
  mesh.AddGroup(material);
  uint16_t v[3];
  for (int k = 0, c = combo; k < 3; ++k, c /= 3) {
    // Unequal depths: every edge crossing a plane meets it at its own fraction.
    const float z = kRegionDepth[c % 3] * (1.0f + 0.3f * float(k));
    v[k] = mesh.AddVertex(camera, float(xy[k][0]), float(xy[k][1]), z);
  }
  mesh.AddFace(v[0], v[1], v[2]);
  for (int k = 0; k < 3; ++k) {
    mesh.diffuse[k] = kCornerDiffuse[k];
    mesh.specular[k] = kCornerSpecular[k];
    corners[k] = {xy[k][0], xy[k][1], mesh.view[v[k]].z, mesh.pairs0[k].u,
                  cliporacle::ChannelsOf({kCornerDiffuse[k], kCornerSpecular[k]})};
  }
  return mesh;
}

bool SamePoint(const cliporacle::Projected& got, const cliporacle::Projected& want) {
  const auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-4 * (1 + std::fabs(y)); };
  return near(got.x, want.x) && near(got.y, want.y) && near(got.z, want.z) && near(got.rhw, want.rhw) &&
         near(got.attribute, want.attribute) && cliporacle::ChannelsClose(got.channels, want.channels);
}

std::vector<cliporacle::Projected> ProjectAll(const CCamera& camera, const std::vector<cliporacle::Point>& points) {
  std::vector<cliporacle::Projected> out;
  for (const cliporacle::Point& p : points) out.push_back(cliporacle::Project(camera, p));
  return out;
}

}  // namespace

// Every way three corners can lie inside, nearer than the near plane or
// beyond the far plane, drawn through the main loop of a format with both
// colours: whole faces as projected, faces crossing either plane (the far
// plane alone too) cut at both, each crossing's colours and pair taken from
// its edge's first corner toward its second, as the double-precision clip
// has them.
TEST_F(MeshPipelineD3DTest, TheMainLoopCutsFacesCrossingEitherPlaneWithTheirColours) {
  CMaterial plain;  // untextured: the vertices keep their own colours
  renderer->alphaOn = false;
  for (int combo = 0; combo < 27; ++combo) {
    SCOPED_TRACE(testing::Message() << "regions " << combo % 3 << combo / 3 % 3 << combo / 9);
    cliporacle::Point corners[3];
    const HandMesh mesh = RegionFace(camera, combo, &plain, corners);
    m_device->ClearLog();
    pipeline.RenderD3DDiffuseSpecularTex1(camera, mesh.Input());
    std::vector<cliporacle::Projected> got;
    for (const auto& list : DrawnLists()) {
      for (const CTLVertex& t : Unfan(list)) {
        got.push_back({t.x, t.y, t.z, t.rhw, t.u0, cliporacle::ChannelsOf({t.diffuse, t.specular})});
      }
    }
    const std::vector<cliporacle::Projected> want =
        ProjectAll(camera, cliporacle::ClipBothPlanes(corners, camera.Near(), camera.Far()));
    EXPECT_TRUE(cliporacle::SameCycle(got, want, SamePoint)) << got.size() << " vertices, want " << want.size();
  }
}

// The same faces in a deferred group: a crossing face is cut at the near
// plane when a corner lies before it, else at the far plane, and defers its
// colours as the double-precision clip at that plane has them.
TEST_F(MeshPipelineD3DTest, DeferredFacesCrossingEitherPlaneAreCutAtOneWithTheirColours) {
  CMaterial tinted;
  tinted.flags = MATERIAL_TINTED;
  for (int combo = 0; combo < 27; ++combo) {
    SCOPED_TRACE(testing::Message() << "regions " << combo % 3 << combo / 3 % 3 << combo / 9);
    cliporacle::Point corners[3];
    const HandMesh mesh = RegionFace(camera, combo, &tinted, corners);
    renderer->Batch().Clear();
    pipeline.RenderD3DDiffuseSpecularTex1(camera, mesh.Input());
    EXPECT_TRUE(m_device->Draws().empty());
    const CPolygonBatch& batch = renderer->Batch();
    std::vector<cliporacle::Projected> got;
    for (const CBatchPolygon& polygon : batch.polygons) {
      EXPECT_EQ(polygon.fieldMask, BATCH_DIFFUSE | BATCH_SPECULAR | BATCH_FIRST_PAIR);
      for (uint32_t i = 0; i < polygon.count; ++i) {
        const CBatchVertex& v = batch.vertices[polygon.firstVertex + i];
        got.push_back({v.x, v.y, v.z, v.rhw, v.u0, cliporacle::ChannelsOf({v.diffuse, v.specular})});
      }
    }
    const uint8_t flags = mesh.faceFlags[0];
    std::vector<cliporacle::Point> kept;
    if (!(flags & FACE_SKIPPED)) {
      const bool nearPlane = (flags & kOutNear) != 0;
      kept = (flags & (kOutNear | kOutFar)) == 0
                 ? std::vector<cliporacle::Point>{corners[0], corners[1], corners[2]}
                 : cliporacle::ClipOnePlane(corners, nearPlane ? camera.Near() : camera.Far(), nearPlane);
    }
    // A face cut at the near plane keeps its corners beyond the far plane
    // as projected.
    const std::vector<cliporacle::Projected> want = ProjectAll(camera, kept);
    EXPECT_TRUE(cliporacle::SameCycle(got, want, SamePoint)) << got.size() << " vertices, want " << want.size();
  }
}
