#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "base/Processor.h"
#include "math3d/Estimates3DNow.h"
#include "render3d/MeshPipeline.h"
#include "render3d/OcclusionBuffer.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

CFrame3D* const Root = CFrame3D::Root();
constexpr uint32_t kDrawFlags = PIPE_RUN_STAGES | PIPE_BOX_TEST;

double g_clock = 0.0;
// Every reading a second later than the last, so that each timed stage adds time.
double CountingClock() { return g_clock += 1.0; }

class MeshStageSetTest : public ::testing::Test {
 protected:
  MeshStageSetTest() {
    SetUpCamera(camera);
    camera.Frame().SetPosition(Root, C3DVector(1.0f, -2.0f, -3.0f));
    camera.Frame().SetRotation(Root, CQuaternion(C3DVector(0.2f, 1.0f, 0.1f), 0.15f));
  }

  // The node where the camera is, turned as it is: object space is view space, exactly.
  void PlaceAtTheCamera() {
    node.SetPosition(Root, camera.Frame().WorldPosition());
    node.SetRotation(Root, camera.Frame().WorldRotation());
    node.SetScale(Root, 1.0f);
  }

  void PlaceStraddling() {
    node.SetPosition(&camera.Frame(), C3DVector(26.0f, 4.0f, 30.0f));
    node.SetRotation(Root, CQuaternion(C3DVector(1.0f, 0.5f, -0.3f), 0.7f));
    node.SetScale(Root, 1.5f);
  }

  CCamera camera;
  CFrame3D node;
};

// A box crossing every plane, so that every vertex gets its outcode.
COrientedBox LargeBox() {
  return COrientedBox(C3DVector(0, 0, 10), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 100, 100, 100);
}

enum class Tail { kZero, kZ, kY };

// Where the sets part at exact equalities and signed zeros. The rows that
// need a point exactly on a plane leave out the SSE sets, whose 12-bit
// estimate of 1 / camera scale moves every point off it.
TEST_F(MeshStageSetTest, EachSetKeepsItsOwnExactRules) {
  struct Set {
    uint32_t features;
    bool exact;
    bool farVertexOutside;   // a vertex exactly at the far distance
    bool nearCornerHides;    // a box corner exactly at the near distance, behind the buffer
    bool plusZeroVisible;    // a face with n . P0 = +0
    bool minusZeroVisible;   // and with -0
    Tail normalTail;         // the face normal's fourth word
    bool oneFrameTimed;      // the one-frame stage A adds to the transform timer
  } const sets[] = {
      {0, true, false, false, false, false, Tail::kZero, true},
      {0x8000, true, false, true, true, true, Tail::kZero, true},
      {kCpu3dNow, true, true, false, false, true, Tail::kZ, false},
      {kCpuSse, false, false, false, false, true, Tail::kY, true},
  };
  PlaceAtTheCamera();
  TestMesh far;
  far.positions = {C3DVector(0, 0, camera.Far()), C3DVector(0, 0, 20), C3DVector(1, 1, 20)};
  far.AddFace(0, 1, 2);
  far.FinishGroups();
  far.box = LargeBox();

  TestMesh nearBox = far;
  nearBox.box = COrientedBox(C3DVector(0, 0, camera.Near() + 5), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                             C3DVector(0, 0, 1), 1, 1, 5);
  COcclusionBuffer buffer(128);
  buffer.SetScreenSize(640, 480);
  CSurface& depths = buffer.DepthSurface();
  for (uint32_t y = 0; y < 128; ++y) {
    for (uint32_t x = 0; x < 128; ++x) reinterpret_cast<uint16_t*>(depths.Row(static_cast<int>(y)))[x] = 65535;
  }
  buffer.BuildPyramid();

  // Two degenerate faces, whose normal (+0, +0, -0) meets P0 at +0 and at
  // -0, and a face with a normal of three different components.
  TestMesh zeros;
  zeros.positions = {C3DVector(1, 1, 20),   C3DVector(1, 1, 20),   C3DVector(1, 0, 20),
                     C3DVector(-1, -1, 20), C3DVector(-1, -1, 20), C3DVector(-1, -2, 20),
                     C3DVector(0, 0, 20),   C3DVector(1, 0, 21),   C3DVector(0, 1, 22)};
  zeros.AddFace(0, 1, 2);
  zeros.AddFace(3, 4, 5);
  zeros.AddFace(6, 7, 8);
  zeros.FinishGroups();

  TestMesh sphere = MakeSphere(5.0f, 8, 12);
  const ClockSource previous = SetClockSource(CountingClock);
  for (const Set& set : sets) {
    const std::string where = "features " + std::to_string(set.features);
    CMeshPipeline pipeline(2048, 2048);
    pipeline.SetCpuFeatures(set.features);
    if (set.exact) {
      pipeline.DrawMesh(camera, &node, far.View(), kDrawFlags);
      EXPECT_EQ((pipeline.VertexFlags()[0] & kOutFar) != 0, set.farVertexOutside) << where;
      pipeline.SetOcclusionBuffer(&buffer);
      pipeline.DrawMesh(camera, &node, nearBox.View(), kDrawFlags | PIPE_OCCLUSION_TEST);
      EXPECT_EQ(pipeline.OutcodeAnd() == FLAG_OUTCODES, set.nearCornerHides) << where;
      pipeline.SetOcclusionBuffer(nullptr);
    }

    const uint8_t* faces = pipeline.DrawMesh(camera, &node, zeros.View(), kDrawFlags | PIPE_NO_PLANES);
    EXPECT_EQ(faces[0] != FACE_SKIPPED, set.plusZeroVisible) << where;
    EXPECT_EQ(faces[1] != FACE_SKIPPED, set.minusZeroVisible) << where;
    const FaceNormal& n = pipeline.FaceNormals()[2];
    const uint32_t tail = set.normalTail == Tail::kZ   ? std::bit_cast<uint32_t>(n.z)
                          : set.normalTail == Tail::kY ? std::bit_cast<uint32_t>(n.y)
                                                       : 0u;
    EXPECT_EQ(n.zero, tail) << where;

    PlaceStraddling();
    pipeline.DrawMesh(camera, &node, sphere.View(), kDrawFlags);
    EXPECT_EQ(pipeline.GetTimer(CMeshPipeline::kTimerTransform).total > 0.0, set.oneFrameTimed) << where;
    // Every frame-group stage keeps transform time.
    const CFrame3D* frames[1] = {&node};
    sphere.frameCounts = {static_cast<uint16_t>(sphere.positions.size())};
    const double before = pipeline.GetTimer(CMeshPipeline::kTimerTransform).total;
    pipeline.DrawMeshWithTransform(camera, MeshFrameGroup{frames, 1}, sphere.View(), kDrawFlags | PIPE_NO_PLANES);
    EXPECT_GT(pipeline.GetTimer(CMeshPipeline::kTimerTransform).total, before) << where;
    sphere.frameCounts.clear();
    PlaceAtTheCamera();
  }
  SetClockSource(previous);
}

// The 3DNow! set's reciprocals are its processor's 14-bit estimate: of the
// camera scale in the transform, and of z in the projection.
TEST_F(MeshStageSetTest, The3DNowSetProjectsWithItsReciprocalEstimate) {
  camera.Frame().SetScale(Root, 3.0f);
  PlaceStraddling();
  const TestMesh sphere = MakeSphere(5.0f, 8, 12);
  const MeshView view = sphere.View();
  CMeshPipeline x87(2048, 2048), now3d(2048, 2048);
  x87.SetCpuFeatures(0x8000);
  now3d.SetCpuFeatures(kCpu3dNow);
  x87.DrawMesh(camera, &node, view, kDrawFlags);
  now3d.DrawMesh(camera, &node, view, kDrawFlags);
  ASSERT_NE(now3d.OutcodeOr(), 0u);
  const float scale = Reciprocal3DNow(3.0f) / (1.0f / 3.0f);
  int projected = 0;
  for (uint32_t i = 0; i < view.vertexCount; ++i) {
    const float z = now3d.ViewVertices()[i].z;
    EXPECT_NEAR(z, x87.ViewVertices()[i].z * scale, std::fabs(z) * 1e-6) << i;
    if ((now3d.VertexFlags()[i] & (VERTEX_USED | kOutNear)) != VERTEX_USED) continue;
    EXPECT_EQ(now3d.ScreenVertices()[i].rhw, Reciprocal3DNow(z)) << i;
    ++projected;
  }
  EXPECT_GT(projected, 10);
}

// Smooth normals on the 3DNow! set come out of its 15-bit reciprocal square
// root: never longer than 1, and shorter by less than one part in 2^14.
TEST_F(MeshStageSetTest, The3DNowSetNormalisesWithItsSquareRootEstimate) {
  TestMesh sphere = MakeSphere(5.0f, 8, 12);
  sphere.cornerNormals.assign(sphere.indices.begin(), sphere.indices.end());
  MeshView view = sphere.View();
  view.normalCount = view.vertexCount;
  node.SetPosition(&camera.Frame(), C3DVector(2.0f, -1.0f, 45.0f));
  CFrame3D lightFrame(Root, C3DVector(0, 0, 0), CQuaternion(), 1.0f);
  MeshLight light;
  light.flags = LIGHT_POINT;
  light.frame = &lightFrame;
  light.diffuse = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  CMeshPipeline pipeline(2048, 2048, 4);
  pipeline.SetCpuFeatures(kCpu3dNow);
  pipeline.AddLight(&light);
  const uint32_t flags = kDrawFlags | PIPE_NO_PLANES | PIPE_LIGHTING;
  pipeline.DrawMesh(camera, &node, view, flags);
  pipeline.PrepareLights(camera, &node, view, flags);
  pipeline.LightVertices(camera, &node, view, flags);
  int touched = 0;
  for (uint32_t v = 0; v < view.vertexCount; ++v) {
    const VertexNormal& n = pipeline.VertexNormals()[v];
    if (!n.used) continue;
    const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    EXPECT_LE(length, 1.0 + 1e-6) << v;
    EXPECT_GT(length, 1.0 - 1.0 / 16384 - 1e-6) << v;
    ++touched;
  }
  EXPECT_GT(touched, 10);
}

// Called on its own for a mesh with planes wholly inside, the SSE record
// set's stage A writes the view records of all vertices and leaves culling
// and projection to the stages that follow.
TEST_F(MeshStageSetTest, SseRecordFastPathLeavesCullingAndProjectionToFollow) {
  node.SetPosition(&camera.Frame(), C3DVector(2.0f, -1.0f, 45.0f));
  const TestMesh sphere = MakeSphere(5.0f, 8, 12);
  const MeshView view = sphere.View();
  CMeshPipeline pipeline(2048, 2048);
  uint32_t flags = kDrawFlags;
  pipeline.TransformAndClassifySseAos(camera, &node, view, flags);
  EXPECT_EQ(flags, kDrawFlags);
  EXPECT_EQ(pipeline.OutcodeOr(), 0u);
  EXPECT_EQ(pipeline.OutcodeAnd(), 0u);
  EXPECT_EQ(pipeline.GetCounters().projectedVertices, 0u);
  for (uint32_t i = 0; i < view.vertexCount; ++i) {
    EXPECT_EQ(pipeline.VertexFlags()[i], 0) << i;
    const Vec expected = ViewOf(camera, node, sphere.positions[i]);
    const ViewVertex& got = pipeline.ViewVertices()[i];
    // Within the 12-bit estimate of 1 / camera scale.
    EXPECT_NEAR(got.x, expected.x, 4e-4 * std::max(1.0, std::fabs(expected.x))) << i;
    EXPECT_NEAR(got.y, expected.y, 4e-4 * std::max(1.0, std::fabs(expected.y))) << i;
    EXPECT_NEAR(got.z, expected.z, 4e-4 * std::fabs(expected.z)) << i;
  }
}

TEST(MeshPipelineAccessor, X87BufferStartIsWhereTheDiffuseColoursStart) {
  CMeshPipeline pipeline(2048, 2048);
  EXPECT_EQ(pipeline.GetBufferStartX87(), pipeline.DiffuseColours());
  // It follows the buffer when a larger mesh renews it.
  MeshView large;
  large.groupVertexCount = 5000;
  CCamera camera;
  pipeline.DrawMesh(camera, Root, large, 0);
  ASSERT_EQ(pipeline.GroupVertexCapacity(), 6144u);
  uint32_t* start = pipeline.GetBufferStartX87();
  EXPECT_EQ(start, pipeline.DiffuseColours());
  start[6143] = 0x12345678u;
  EXPECT_EQ(pipeline.DiffuseColours()[6143], 0x12345678u);
}

}  // namespace
