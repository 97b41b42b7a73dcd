#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Processor.h"
#include "render3d/MeshPipeline.h"
#include "render3d/PolygonBatch.h"
#include "tests/raster/RasterTestKit.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

CFrame3D* const Root = CFrame3D::Root();
constexpr uint32_t kDrawFlags = PIPE_RUN_STAGES | PIPE_BOX_TEST;

LightRecord Record(uint32_t flags) {
  LightRecord r;
  r.flags = flags;
  r.diffuseProduct = CFloatColor(100.0f, 100.0f, 100.0f, 100.0f);
  return r;
}

// One light's diffuse factor at a point of the plane z = 0 facing +z.
float Factor(const LightRecord& light, const C3DVector& position = C3DVector()) {
  CFloatColor sum;
  CMeshPipeline::AccumulateDiffuseLight(sum, light, position, C3DVector(0.0f, 0.0f, 1.0f));
  return sum.r / 100.0f;
}

TEST(MeshLighting, DiffuseFactorsFollowTheLightKinds) {
  LightRecord away = Record(LIGHT_DIRECTIONAL);
  away.direction = C3DVector(0.0f, 0.0f, -1.0f);
  EXPECT_EQ(Factor(away), 0.0f);
  LightRecord toward = Record(LIGHT_DIRECTIONAL);
  toward.direction = C3DVector(0.0f, 0.6f, 0.8f);
  EXPECT_FLOAT_EQ(Factor(toward), 0.8f);

  LightRecord point = Record(LIGHT_POINT);
  point.position = C3DVector(0.0f, 3.0f, 4.0f);
  EXPECT_NEAR(Factor(point), 0.8f, 2e-3f);  // w / d: the cosine of the incidence
  LightRecord linearOnly = Record(0x2008);
  linearOnly.position = point.position;
  EXPECT_EQ(Factor(linearOnly), 0.0f);

  // A spot light exactly at its cone adds nothing: the test is strict.
  LightRecord spot = Record(LIGHT_SPOT);
  spot.position = C3DVector(0.0f, 0.0f, 4.0f);
  spot.direction = C3DVector(0.0f, 0.0f, 1.0f);
  spot.exponent = 1.0f;
  spot.coneCosine = 1.0f;
  EXPECT_EQ(Factor(spot), 0.0f);
  spot.coneCosine = 0.5f;
  EXPECT_NEAR(Factor(spot), 1.0f, 2e-3f);
}

TEST(MeshLighting, RangeLightsFallOffSmoothly) {
  struct Case {
    float distance;
    float factor;
  } const cases[] = {{2.0f, 1.0f}, {4.0f, 0.5f}, {6.0f, 0.0f}, {7.0f, 0.0f}, {1.0f, 1.0f}};
  for (const Case& c : cases) {
    LightRecord range = Record(LIGHT_RANGE | LIGHT_POINT);
    range.k0 = 2.0f;
    range.k1 = 6.0f;
    range.k2 = 1.0f / (range.k1 - range.k0);
    range.position = C3DVector(0.0f, 0.0f, c.distance);
    EXPECT_NEAR(Factor(range), c.factor, 2e-3f) << c.distance;
  }
}

class MeshLightingTest : public ::testing::Test {
 protected:
  MeshLightingTest() : pipeline(2048, 2048, 4) {
    SetUpCamera(camera);
    pipeline.SetCpuFeatures(0);
    mesh.positions = {C3DVector(-1, -1, 0), C3DVector(-1, 1, 0), C3DVector(1, -1, 0)};
    mesh.AddFace(0, 1, 2);
    mesh.FinishGroups();
    mesh.flags = MESH_LIT;
    mesh.box = COrientedBox(C3DVector(), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 0.1f);
    node.SetPosition(Root, C3DVector(0.0f, 0.0f, 20.0f));
    light.frame = &lightFrame;
    pipeline.AddLight(&light);
    materials[0] = &material;
  }

  const uint32_t* Light(uint32_t flags = kDrawFlags | PIPE_LIGHTING) {
    const MeshView view = mesh.View();
    pipeline.DrawMesh(camera, &node, view, flags);
    pipeline.SetGroupMaterials(materials, 1);
    pipeline.PrepareLights(camera, &node, view, flags);
    return pipeline.LightVertices(camera, &node, view, flags);
  }

  CCamera camera;
  CFrame3D node;
  CFrame3D lightFrame;
  TestMesh mesh;
  MeshLight light;
  CMaterial material;
  const CMaterial* materials[1];
  CMeshPipeline pipeline;
};

TEST_F(MeshLightingTest, ChannelsClampInFloatBeforePacking) {
  light.flags = LIGHT_AMBIENT;
  light.ambient = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  struct Case {
    float ambient;
    uint32_t channel;
  } const cases[] = {{300.0f / 255.0f, 255}, {-0.5f, 0}, {NAN, 0}, {INFINITY, 255}, {0.5f, 127}};
  for (const Case& c : cases) {
    material.Ambient() = CFloatColor(c.ambient, c.ambient, c.ambient, c.ambient);
    const uint32_t colour = Light()[0];
    EXPECT_EQ(colour, c.channel * 0x01010101u) << c.ambient;
  }
}

TEST_F(MeshLightingTest, WithoutLightsEmissiveOrSourceColoursServe) {
  pipeline.ClearLights();
  material.Emissive() = CFloatColor(0.5f, 1.2f, 0.0f, 1.0f);
  EXPECT_EQ(Light()[1], 0xFF7FFF00u);  // 1.2 x 255 lies outside 0..255: 255
  const uint32_t source[3] = {1, 2, 3};
  pipeline.SetSourceColours(source);
  EXPECT_EQ(Light(), source);
}

TEST_F(MeshLightingTest, PointLightMatchesDoublePrecision) {
  light.flags = LIGHT_POINT;
  light.diffuse = CFloatColor(1.0f, 0.5f, 0.25f, 1.0f);
  material.Diffuse() = CFloatColor(0.8f, 0.8f, 0.8f, 0.8f);
  lightFrame.SetPosition(Root, C3DVector(3.0f, -2.0f, 14.0f));
  const uint32_t* colours = Light();
  for (int i = 0; i < 3; ++i) {
    // In object space the face normal points to the camera (-z).
    const Vec p = FromFloat(mesh.positions[mesh.indices[i]]);
    const Vec l = Sub(Vec{3.0, -2.0, -6.0}, p);
    const double factor = -l.z / std::sqrt(Dot(l, l));
    const double channels[3] = {255 * 0.8 * factor, 127.5 * 0.8 * factor, 63.75 * 0.8 * factor};
    for (int c = 0; c < 3; ++c) {
      const double got = (colours[i] >> (16 - 8 * c)) & 0xFF;
      EXPECT_NEAR(got, channels[c], 1.0) << i << " " << c;
    }
  }
}

TEST_F(MeshLightingTest, FogAlphaFollowsTheReciprocalDepth) {
  const MeshView view = mesh.View();
  pipeline.DrawMesh(camera, &node, view, kDrawFlags);
  const float r = pipeline.ScreenVertices()[0].rhw;
  pipeline.SetSpecularMode(1);
  struct Case {
    float start, end, scale;
    uint32_t alpha;
  } const cases[] = {
      {r, r / 2, 1000.0f, 0xFF000000u},      // exactly at the fog start: no fog
      {r * 2, r, 10.0f, 0xFF000000u},        // exactly at the fog end: not wholly fogged
      {r * 2, r / 2, 100.5f / r, 0x9B000000u},  // 255 - 100
      {r * 2, r / 2, NAN, 0xFF000000u},      // an undefined scale clamps to no fog
      {r * 2, r / 2, INFINITY, 0u},
      {r / 2, r / 4, 10.0f, 0xFF000000u},
      {r * 4, r * 2, 10.0f, 0u},
  };
  for (const Case& c : cases) {
    pipeline.SetFog(c.start, c.end, c.scale);
    EXPECT_EQ(pipeline.ComputeFogAlpha(camera, &node, view, kDrawFlags), PIPE_SPECULAR);
    EXPECT_EQ(pipeline.SpecularOutput()[0] & 0xFF000000u, c.alpha) << c.start << " " << c.end << " " << c.scale;
  }
  pipeline.SetSpecularMode(2);
  pipeline.ComputeFogAlpha(camera, &node, view, kDrawFlags);
  EXPECT_EQ(pipeline.SpecularOutput()[2], 0xFFFFFFFFu);
  pipeline.ResetDrawState();
  EXPECT_EQ(pipeline.ComputeFogAlpha(camera, &node, view, kDrawFlags), 0u);
  EXPECT_EQ(pipeline.SpecularOutput(), nullptr);
}

// Smooth normals: every face adds its unit normal to its corners; a culled
// face adds it only to the corners that a visible face uses.
TEST(MeshVertexNormals, BorderFacesLendTheirNormals) {
  TestMesh sphere = MakeSphere(5.0f, 6, 8);
  sphere.cornerNormals.assign(sphere.indices.begin(), sphere.indices.end());
  CCamera camera;
  SetUpCamera(camera);
  CFrame3D node(Root, C3DVector(0.0f, 0.0f, 30.0f), CQuaternion(C3DVector(1, 1, 0), 0.4f), 1.0f);
  for (uint32_t features : {0u, 0x8000u}) {
    CMeshPipeline pipeline(2048, 2048);
    pipeline.SetCpuFeatures(features);
    MeshView view = sphere.View();
    view.normalCount = view.vertexCount;
    const uint8_t* faces = pipeline.DrawMesh(camera, &node, view, kDrawFlags | PIPE_NO_PLANES);
    pipeline.ComputeVertexNormals(view);
    std::vector<Vec> sums(view.vertexCount);
    for (uint32_t f = 0; f < view.faceCount; ++f) {
      const FaceNormal& n = pipeline.FaceNormals()[f];
      const Vec unit = Scale(Vec{n.x, n.y, n.z}, 1.0 / std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z));
      for (int k = 0; k < 3; ++k) {
        const uint16_t v = sphere.indices[3 * f + k];
        if (!(faces[f] & FACE_SKIPPED) || (pipeline.VertexFlags()[v] & VERTEX_USED)) sums[v] = Add(sums[v], unit);
      }
    }
    for (uint32_t v = 0; v < view.vertexCount; ++v) {
      const VertexNormal& got = pipeline.VertexNormals()[v];
      const double len = std::sqrt(Dot(sums[v], sums[v]));
      if (len == 0) {
        EXPECT_EQ(got.used, 0u) << v;
        continue;
      }
      EXPECT_NE(got.used, 0u) << v;
      EXPECT_NEAR(got.x, sums[v].x / len, 2e-3) << v;
      EXPECT_NEAR(got.y, sums[v].y / len, 2e-3) << v;
      EXPECT_NEAR(got.z, sums[v].z / len, 2e-3) << v;
    }
  }
}

class MeshTexCoordTest : public MeshLightingTest {
 protected:
  uint32_t Generate() {
    const MeshView view = mesh.View();
    pipeline.DrawMesh(camera, &node, view, kDrawFlags);
    return pipeline.GenerateTexCoords(camera, &node, view, kDrawFlags);
  }
};

TEST_F(MeshTexCoordTest, StagesReportTheirOutputs) {
  EXPECT_EQ(Generate(), 0u);  // stage 0 passes nothing through, stage 1 has no mode
  mesh.flags |= MESH_OWN_TEXCOORDS;
  EXPECT_EQ(Generate(), 1u);
  EXPECT_EQ(pipeline.TextureStage(0).output, mesh.texCoords.data());
  mesh.flags &= ~MESH_OWN_TEXCOORDS;
  pipeline.TextureStage(1).mode = 16;
  EXPECT_EQ(Generate(), 2u);
  pipeline.TextureStage(0).mode = 2;  // a linear map of nothing
  EXPECT_EQ(Generate(), 2u);
}

TEST_F(MeshTexCoordTest, LinearMapScalesAndOffsets) {
  TexCoordStage& stage = pipeline.TextureStage(0);
  stage.mode = 2;
  stage.source = mesh.texCoords.data();
  stage.offset = CTexCoord(1.0f, 2.0f);
  stage.scale = CTexCoord(2.0f, -1.0f);
  EXPECT_EQ(Generate(), 1u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(stage.output[k], CTexCoord(1.0f + 2.0f * mesh.texCoords[k].u, 2.0f - mesh.texCoords[k].v)) << k;
  }
}

TEST_F(MeshTexCoordTest, PlanarMapOfAFaceAlongZ) {
  // Turned half round, the face's +z side looks at the camera.
  node.SetRotation(Root, CQuaternion(C3DVector(0, 1, 0), static_cast<float>(M_PI)));
  mesh.planes[0] = {0.0f, 0.0f, 1.0f, 0.0f};
  pipeline.TextureStage(0).mode = 16;
  Generate();
  for (int k = 0; k < 3; ++k) {
    const C3DVector& q = mesh.positions[mesh.indices[k]];
    EXPECT_EQ(pipeline.TextureStage(0).output[k], CTexCoord(-0.004f * q.x, -0.004f * q.y)) << k;
  }
}

TEST_F(MeshTexCoordTest, SphereMapUsesViewSpaceNormals) {
  node.SetRotation(Root, CQuaternion(C3DVector(0, 1, 0), 0.5f));
  pipeline.TextureStage(0).mode = 1;
  Generate();
  const Vec n = Rotate(node.WorldRotation(), FromFloat(mesh.groupNormals[0].normal));
  EXPECT_NEAR(pipeline.TextureStage(0).output[0].u, (n.x + 1) / 2, 1e-5);
  EXPECT_NEAR(pipeline.TextureStage(0).output[0].v, (n.y + 1) / 2, 1e-5);
}

TEST_F(MeshTexCoordTest, LightSpotDropsWhatItCannotReach) {
  TexCoordStage& stage = pipeline.TextureStage(0);
  stage.mode = 8;
  stage.offset = CTexCoord(0.5f, 0.5f);
  pipeline.ClearLights();
  EXPECT_EQ(Generate(), 1u);
  EXPECT_EQ(pipeline.OutcodeAnd(), FLAG_OUTCODES);  // no light: the mesh is not drawn

  pipeline.AddLight(&light);
  // The light 2 units in front of the face (object z = -2).
  lightFrame.SetPosition(Root, C3DVector(0.0f, 0.0f, 18.0f));
  stage.scale = CTexCoord(2.0f, 0.0f);
  Generate();
  EXPECT_EQ(pipeline.FaceFlags()[0], FACE_SKIPPED);  // exactly R away: dropped
  stage.scale = CTexCoord(4.0f, 0.0f);
  Generate();
  ASSERT_NE(pipeline.FaceFlags()[0], FACE_SKIPPED);
  // The circle's radius is sqrt(16 - 4); the spot's centre lies under the light.
  const double scale = 0.5 / std::sqrt(12.0);
  const CTexCoord& first = stage.output[0];
  const Vec q = FromFloat(mesh.positions[0]);
  const Vec e = Scale(Vec{0, 1, 0}, 1.0);
  EXPECT_NEAR(first.u, 0.5 + Dot(q, e) * scale, 2e-3);
  lightFrame.SetPosition(Root, C3DVector(0.0f, 0.0f, 200.0f));
  Generate();
  EXPECT_EQ(pipeline.OutcodeAnd(), FLAG_OUTCODES);  // the mesh's sphere out of reach
}

// The sphere map reads both view-space axes of the normal: the face tipped
// up, down or sideways moves its corners' coordinates the same way.
TEST_F(MeshTexCoordTest, SphereMapFollowsBothAxesOfTheNormal) {
  struct Case {
    C3DVector axis;
    float angle;
  } const cases[] = {{C3DVector(1, 0, 0), 0.5f}, {C3DVector(1, 0, 0), -0.7f}, {C3DVector(1, 1, 0), 0.6f},
                     {C3DVector(0, 1, 0), -0.4f}};
  for (const Case& c : cases) {
    node.SetRotation(Root, CQuaternion(c.axis, c.angle));
    pipeline.TextureStage(0).mode = 1;
    Generate();
    const Vec n = Rotate(node.WorldRotation(), FromFloat(mesh.groupNormals[0].normal));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(pipeline.TextureStage(0).output[k].u, (n.x + 1) / 2, 1e-5) << c.angle << " " << k;
      EXPECT_NEAR(pipeline.TextureStage(0).output[k].v, (n.y + 1) / 2, 1e-5) << c.angle << " " << k;
    }
  }
}

// The light's sphere reaches twice the spot's radius: a light beside the
// face, farther than one radius from the mesh's sphere but nearer than two,
// keeps the mesh and the faces its sphere cuts.
TEST_F(MeshTexCoordTest, LightSpotReachesTwiceItsRadiusBeyondTheMesh) {
  TexCoordStage& stage = pipeline.TextureStage(0);
  stage.mode = 8;
  stage.offset = CTexCoord(0.5f, 0.5f);
  stage.scale = CTexCoord(4.0f, 0.0f);
  // The mesh's sphere has radius sqrt(2.01); the light stands 2 in front of
  // the face's plane, at a distance d from the mesh's centre.
  struct Case {
    float x;
    bool drawn;
  } const cases[] = {{3.0f, true}, {6.5f, true}, {9.0f, true}, {9.5f, false}, {12.0f, false}};
  for (const Case& c : cases) {
    lightFrame.SetPosition(Root, C3DVector(c.x, 0.0f, 18.0f));
    Generate();
    EXPECT_EQ(pipeline.OutcodeAnd() == FLAG_OUTCODES, !c.drawn) << c.x;
    if (c.drawn) {
      EXPECT_NE(pipeline.FaceFlags()[0], FACE_SKIPPED) << c.x;
    }
  }
}

// A face is kept while the light's sphere cuts its plane, on either side.
TEST_F(MeshTexCoordTest, LightSpotKeepsFacesItsSphereCutsOnEitherSide) {
  TexCoordStage& stage = pipeline.TextureStage(0);
  stage.mode = 8;
  stage.scale = CTexCoord(4.0f, 0.0f);
  struct Case {
    float z;
    bool kept;
  } const cases[] = {{-5.0f, false}, {-3.5f, true}, {-0.5f, true}, {0.5f, true}, {3.5f, true}, {5.0f, false}};
  for (const Case& c : cases) {
    lightFrame.SetPosition(Root, C3DVector(0.0f, 0.0f, 20.0f + c.z));
    Generate();
    EXPECT_NE(pipeline.OutcodeAnd(), FLAG_OUTCODES) << c.z;
    EXPECT_EQ(pipeline.FaceFlags()[0] != FACE_SKIPPED, c.kept) << c.z;
  }
}

// A corner in front of the near plane is never fogged, however deep the fog
// the corners behind it stand in.
TEST_F(MeshLightingTest, FogLeavesCornersBeforeTheNearPlaneClear) {
  node.SetRotation(Root, CQuaternion(C3DVector(0, 1, 0), 0.5f));
  camera.SetNearPlane(20.0f);
  const MeshView view = mesh.View();
  pipeline.DrawMesh(camera, &node, view, kDrawFlags);
  pipeline.SetSpecularMode(1);
  pipeline.SetFog(1.0f, 1.0f, 10.0f);
  ASSERT_EQ(pipeline.ComputeFogAlpha(camera, &node, view, kDrawFlags), PIPE_SPECULAR);
  int nearCorners = 0;
  for (uint32_t i = 0; i < view.groupVertexCount; ++i) {
    const bool beforeNear = (pipeline.VertexFlags()[view.groupVertexPositions[i]] & kOutNear) != 0;
    nearCorners += beforeNear ? 1 : 0;
    EXPECT_EQ(pipeline.SpecularOutput()[i], beforeNear ? 0xFF000000u : 0u) << i;
  }
  EXPECT_GT(nearCorners, 0);
  EXPECT_LT(nearCorners, 3);
}

// A range light lights fully within its first distance, fades smoothly to
// nothing at its second, and lights nothing beyond.
TEST_F(MeshLightingTest, ARangeLightFadesBetweenItsTwoDistances) {
  light.flags = LIGHT_RANGE | LIGHT_POINT;
  light.a0 = 2.0f;
  light.a1 = 6.0f;
  light.diffuse = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  material.Diffuse() = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  for (const float depth : {0.5f, 2.0f, 3.0f, 4.0f, 5.5f, 7.0f}) {
    lightFrame.SetPosition(Root, C3DVector(0.0f, 0.0f, 20.0f - depth));
    const uint32_t* colours = Light();
    for (int i = 0; i < 3; ++i) {
      // In object space the face normal points to the camera (-z).
      const Vec l = Sub(Vec{0.0, 0.0, -depth}, FromFloat(mesh.positions[mesh.indices[i]]));
      const double d = std::sqrt(Dot(l, l));
      const double t = std::clamp((d - 2.0) / 4.0, 0.0, 1.0);
      const double expected = 255.0 * (-l.z / d) * (1.0 - t * t * (3.0 - 2.0 * t));
      EXPECT_NEAR(double((colours[i] >> 16) & 0xFF), expected, 1.5) << depth << " " << i;
    }
  }
}

// A point light's attenuation divides by k0 + k1 d + k2 d^2; the 0x4000 kind
// alone leaves the linear term out.
TEST(MeshLighting, AttenuatedPointLightsDivideByTheirTerms) {
  struct Case {
    uint32_t flags;
    float divisor;
  } const cases[] = {{0x1008, 29.0f}, {0x3008, 29.0f}, {0x7008, 29.0f}, {0x5008, 9.0f}};
  for (const Case& c : cases) {
    LightRecord light = Record(c.flags);
    light.k0 = 1.0f;
    light.k1 = 5.0f;
    light.k2 = 0.5f;
    light.position = C3DVector(0.0f, 0.0f, 4.0f);  // d = 4, straight above
    EXPECT_NEAR(Factor(light), 1.0f / c.divisor, 1e-3f) << std::hex << c.flags;
  }
}

}  // namespace

namespace {

// A quad of two faces, two units wide, one smooth normal per vertex.
TestMesh ViewSpaceQuad() {
  TestMesh quad;
  quad.positions = {C3DVector(-1, -1, 0), C3DVector(-1, 1, 0), C3DVector(1, -1, 0), C3DVector(1, 1, 0)};
  quad.AddFace(0, 1, 2);
  quad.AddFace(2, 1, 3);
  quad.FinishGroups();
  quad.cornerNormals = quad.indices;
  quad.groupVertexNormals = quad.indices;
  quad.flags = MESH_LIT | MESH_NO_PLANES;
  return quad;
}

// The Blinn highlight of a point light at `light` (view space, the eye at
// the origin) on a view-space vertex with unit normal n, as packed channels.
uint32_t BlinnHighlight(Vec v, Vec n, Vec light, const CFloatColor& specular, double power) {
  const auto unit = [](Vec a) { return Scale(a, 1.0 / std::sqrt(Dot(a, a))); };
  const Vec toLight = unit(Sub(light, v));
  if (Dot(n, toLight) <= 0) return 0;
  const double a = Dot(n, unit(Add(unit(Scale(v, -1.0)), toLight)));
  if (a <= 0) return 0;
  const double level = std::pow(a, power) * 255.0;
  const auto channel = [&](float c, int shift) { return uint32_t(std::min(255.0, c * level)) << shift; };
  return channel(specular.a, 24) | channel(specular.r, 16) | channel(specular.g, 8) | channel(specular.b, 0);
}

bool ChannelsWithin(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// Meshes without stored planes are lit in view space, with the smooth
// normals of their own faces. The dispatch lights the highlights before
// the diffuse colours: two different meshes drawn in a row, each must
// still be lit by its own normals and seen from the origin, on every stage
// set, also after a mesh with stored planes, lit in its own space. The
// blended material defers the faces, so that their corners show the
// colours the face loop took.
TEST(MeshSpecularLighting, EachViewSpaceMeshTakesItsOwnNormals) {
  CCamera camera;
  SetUpCamera(camera);
  RasterTarget target(64, 64);
  uint8_t options[3] = {0, 1, 0};
  CFrame3D facing(Root, C3DVector(0.0f, 0.0f, 20.0f), CQuaternion(), 1.0f);
  CFrame3D turned(Root, C3DVector(0.0f, 0.0f, 20.0f), CQuaternion(C3DVector(0, 1, 0), 0.5f), 1.0f);
  CFrame3D lightFrame(Root, C3DVector(-3.0f, -1.0f, 10.0f), CQuaternion(), 1.0f);
  MeshLight light;
  light.flags = LIGHT_POINT | LIGHT_SPECULAR;
  light.frame = &lightFrame;
  light.specular = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  CMaterial glass;
  glass.flags = MATERIAL_TINTED;
  glass.Specular() = CFloatColor(1.0f, 0.75f, 0.5f, 1.0f);
  glass.SpecularPower() = 6.0f;
  const CMaterial* materials[1] = {&glass};
  TestMesh quad = ViewSpaceQuad();
  MeshView view = quad.View();
  view.materials = materials;
  view.normalCount = 4;
  const uint16_t faceCounts[1] = {2};
  view.groupFaceCounts = faceCounts;
  MeshView planes = view;
  planes.flags = MESH_LIT;
  const struct {
    const char* order;
    const CFrame3D* first;
    const MeshView* firstMesh;
    const CFrame3D* second;
  } orders[] = {{"turned, then facing", &turned, &view, &facing},
                {"facing, then turned", &facing, &view, &turned},
                {"turned with planes, then facing", &turned, &planes, &facing}};
  for (uint32_t features : {0u, 0x8000u, kCpu3dNow, kCpuSse}) {
    for (const auto& order : orders) {
      SCOPED_TRACE(testing::Message() << order.order << ", features " << std::hex << features);
      CMeshPipeline pipeline(2048, 2048, 4);
      pipeline.SetCpuFeatures(features);
      pipeline.SetRasterizer(&target.rasterizer, options);
      pipeline.InstallSoftFaceLoops();
      pipeline.AddLight(&light);
      constexpr uint32_t kSpecularDraw = kDrawFlags | PIPE_LIGHTING | PIPE_SPECULAR_LIGHTING;
      pipeline.RenderSoft(camera, order.first, *order.firstMesh, kSpecularDraw, 0);
      pipeline.DeferredPolygons().clear();
      pipeline.DeferredVertices().clear();
      const uint32_t builds = pipeline.GetCounters().vertexNormalBuilds;
      pipeline.RenderSoft(camera, order.second, view, kSpecularDraw, 0);
      EXPECT_EQ(pipeline.GetCounters().vertexNormalBuilds - builds, 1u) << "one build serves both lighting passes";
      const std::vector<CBatchPolygon>& polygons = pipeline.DeferredPolygons();
      ASSERT_EQ(polygons.size(), 2u);
      int lit = 0;
      for (uint32_t f = 0; f < 2; ++f) {
        EXPECT_EQ(polygons[f].fieldMask, BATCH_DIFFUSE | BATCH_SPECULAR);
        const uint16_t* corners = &quad.indices[3 * f];
        const Vec v0 = ViewOf(camera, *order.second, quad.positions[corners[0]]);
        const Vec normal = CrossD(Sub(ViewOf(camera, *order.second, quad.positions[corners[1]]), v0),
                                  Sub(ViewOf(camera, *order.second, quad.positions[corners[2]]), v0));
        const Vec n = Scale(normal, 1.0 / std::sqrt(Dot(normal, normal)));
        for (int k = 0; k < 3; ++k) {
          const Vec v = ViewOf(camera, *order.second, quad.positions[corners[k]]);
          const uint32_t expected = BlinnHighlight(v, n, {-3, -1, 10}, glass.Specular(), glass.SpecularPower());
          const uint32_t got = pipeline.DeferredVertices()[polygons[f].firstVertex + k].specular;
          EXPECT_TRUE(ChannelsWithin(got, expected, 2)) << "face " << f << " corner " << k << std::hex << ": "
                                                        << got << ", want " << expected;
          lit += (expected & 0xFF0000) > 0x100000;
        }
      }
      EXPECT_GE(lit, 3) << "the highlight shows on the mesh";
    }
  }
}

}  // namespace

namespace {

// One light's highlight at the origin of the plane z = 0 facing +z, seen
// from straight above: the half vector is the normal, so that only the
// attenuation scales the term.
float Highlight(const LightRecord& light) {
  CFloatColor sum;
  CMeshPipeline::AccumulateSpecularLight(sum, light, C3DVector(0.0f, 0.0f, 10.0f), C3DVector(),
                                         C3DVector(0.0f, 0.0f, 1.0f));
  return sum.r / 100.0f;
}

TEST(MeshLighting, HighlightsFollowTheAttenuationBits) {
  const struct {
    uint32_t flags;
    float k0, k1, k2;
    float factor;
  } cases[] = {
      {0x100, 0, 0, 0, 1.0f},      {0x108, 5, 5, 5, 1.0f},        // no attenuation bit: the whole term
      {0x1100, 2, 0, 0, 0.5f},     {0x3100, 1, 0.25f, 0, 0.5f},   // at distance 4
      {0x5100, 1, 0, 1.0f / 16, 0.5f}, {0x7100, 0.5f, 0.125f, 1.0f / 16, 0.5f},
      {0x1100, 0, 0, 0, 1.0f},     // a zero attenuation counts as 1
      {0x2100, 1, 1, 0, 0.0f},     {0x4100, 1, 0, 1, 0.0f},       // no constant bit: nothing
      {0x1000, 1, 0, 0, 0.0f},     // no highlight bit
  };
  for (const auto& c : cases) {
    LightRecord light;
    light.flags = c.flags;
    light.position = C3DVector(0.0f, 0.0f, 4.0f);
    light.specularProduct = CFloatColor(100.0f, 100.0f, 100.0f, 100.0f);
    light.power = 8.0f;
    light.k0 = c.k0;
    light.k1 = c.k1;
    light.k2 = c.k2;
    EXPECT_NEAR(Highlight(light), c.factor, 2e-3f) << std::hex << c.flags;
  }
}

// In object space a constant attenuation alone folds into the light's
// diffuse colour once per draw and leaves no attenuation bit; in view space,
// and with any other attenuation bit, the terms stay as they are.
TEST_F(MeshLightingTest, AConstantAttenuationAloneFoldsIntoTheObjectSpaceColour) {
  light.diffuse = CFloatColor(1.0f, 0.5f, 0.25f, 1.0f);
  light.a0 = 2.0f;
  light.a1 = 0.5f;
  const struct {
    uint32_t flags;
    uint32_t space;
    uint32_t recordFlags;
    float red;
    float k0;
  } cases[] = {
      {LIGHT_POINT | 0x1000, 0, LIGHT_POINT, 127.5f, 2.0f},
      {LIGHT_POINT | 0x1000, PIPE_NO_PLANES, LIGHT_POINT | 0x1000, 255.0f, 2.0f},
      {LIGHT_POINT | 0x3000, 0, LIGHT_POINT | 0x3000, 255.0f, 2.0f},
  };
  for (const auto& c : cases) {
    light.flags = c.flags;
    const MeshView view = mesh.View();
    const uint32_t flags = kDrawFlags | PIPE_LIGHTING | c.space;
    pipeline.DrawMesh(camera, &node, view, flags);
    pipeline.PrepareLights(camera, &node, view, flags);
    ASSERT_EQ(pipeline.LightRecords().size(), 1u);
    const LightRecord& record = pipeline.LightRecords()[0];
    EXPECT_EQ(record.flags, c.recordFlags) << std::hex << c.flags << " " << c.space;
    EXPECT_FLOAT_EQ(record.diffuse.r, c.red) << std::hex << c.flags << " " << c.space;
    EXPECT_FLOAT_EQ(record.diffuse.b, c.red / 4) << std::hex << c.flags << " " << c.space;
    if (record.flags & 0x7000) EXPECT_EQ(record.k0, c.k0);
  }
}

// Only the lights with the ambient bit lend their ambient colour.
TEST_F(MeshLightingTest, OnlyAmbientLightsAddTheirAmbientColour) {
  light.flags = LIGHT_AMBIENT;
  light.ambient = CFloatColor(0.5f, 0.5f, 0.5f, 0.5f);
  CFrame3D otherFrame;
  MeshLight other;
  other.flags = LIGHT_POINT;
  other.frame = &otherFrame;
  other.ambient = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  pipeline.AddLight(&other);
  material.Ambient() = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  const uint32_t* colours = Light();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(colours[i], 0x7F7F7F7Fu) << i;
}

// A vertex that no visible face uses but that lies beyond the far plane is
// lit as well: every vertex with the used, near or far bit is.
TEST_F(MeshLightingTest, VerticesBeyondTheFarPlaneAreLitToo) {
  camera.SetFarPlane(50.0f);
  mesh = TestMesh();
  mesh.positions = {C3DVector(-1, -1, 0), C3DVector(-1, 1, 0), C3DVector(1, -1, 0),
                    C3DVector(-1, -1, 80), C3DVector(-1, 1, 80), C3DVector(1, -1, 80)};
  mesh.AddFace(0, 1, 2);
  mesh.AddFace(3, 4, 5);
  mesh.FinishGroups();
  mesh.flags = MESH_LIT;
  mesh.box = COrientedBox(C3DVector(0, 0, 40), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 40);
  light.flags = LIGHT_AMBIENT;
  light.ambient = CFloatColor(0.5f, 0.5f, 0.5f, 0.5f);
  material.Ambient() = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  const uint32_t* colours = Light();
  ASSERT_EQ(pipeline.FaceFlags()[1], FACE_SKIPPED);
  ASSERT_EQ(pipeline.VertexFlags()[3], kOutFar);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(colours[i], 0x7F7F7F7Fu) << i;
}

}  // namespace
