/*
 * Checks a mesh drawing pipeline by running whole draws and reading back its outcodes, face flags,
 * vertex records and counters. The portable stages are compared with double precision arithmetic,
 * and the processor-specific stage sets are then compared with the portable ones within the error
 * of their reciprocal estimates. A draw overwrites arrays that the pipeline owns, so results
 * needed later are copied first, and some tests rely on what an earlier draw left there. The
 * occlusion tests fill a depth buffer, build its pyramid and only then draw, because the pipeline
 * is meant to see the finished buffer.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "base/Processor.h"
#include "render3d/MeshPipeline.h"
#include "render3d/OcclusionBuffer.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

// Initialised before main runs, so CFrame3D::Root() has to work during static initialisation.
CFrame3D* const Root = CFrame3D::Root();
constexpr uint32_t kDrawFlags = PIPE_RUN_STAGES | PIPE_BOX_TEST;
// Processor feature values handed to SetCpuFeatures. 0 selects the portable stages, which serve as
// the reference for the other three.
constexpr uint32_t kSets[] = {0, 0x8000, kCpu3dNow, kCpuSse};

// Where the sphere lies against the frustum.
enum class Place { kStraddling, kInside, kOutside };

// GoogleTest builds a new fixture for each test, so counters, face flags and vertex records do not
// carry over from one test to another.
class MeshPipelineTest : public ::testing::Test {
 protected:
  MeshPipelineTest() : mesh(MakeSphere(5.0f, 8, 12)), pipeline(2048, 2048) {
    SetUpCamera(camera);
    // The camera is moved and turned away from the root frame, so a transform that ignored the
    // camera's position or rotation would not pass by luck.
    camera.Frame().SetPosition(Root, C3DVector(1.0f, -2.0f, -3.0f));
    camera.Frame().SetRotation(Root, CQuaternion(C3DVector(0.2f, 1.0f, 0.1f), 0.15f));
    // Pins the portable stages, so that a test which sets no features gives the same result
    // whatever processor it runs on.
    pipeline.SetCpuFeatures(0);
  }

  // Poses the node for one of the three cases. The position is given relative to the camera's
  // frame, so the cases hold although the camera is moved and turned, while rotation and scale are
  // given relative to the root. Set the camera up before calling this.
  void PlaceNode(Place place) {
    const C3DVector where = place == Place::kStraddling ? C3DVector(26.0f, 4.0f, 30.0f)
                            : place == Place::kInside  ? C3DVector(2.0f, -1.0f, 45.0f)
                                                       : C3DVector(400.0f, 0.0f, 30.0f);
    node.SetPosition(&camera.Frame(), where);
    node.SetRotation(Root, CQuaternion(C3DVector(1.0f, 0.5f, -0.3f), 0.7f));
    // A scale other than 1 makes the view transform and the object-space eye depend on it; the
    // double precision check has to divide by it.
    node.SetScale(Root, 1.5f);
  }

  CCamera camera;
  CFrame3D node;
  TestMesh mesh;
  CMeshPipeline pipeline;
};

// The error allowed around a reference value: relative above a magnitude of 1, absolute below it.
// With relative 1e-5, a reference of 45 allows 4.5e-4, and one of 0.2 allows 1e-5, so values near
// zero do not demand an impossible match.
double Tolerance(double reference, double relative) { return relative * std::max(1.0, std::fabs(reference)); }

// A count that fits leaves the capacity alone, so 2048 stays at 2048. A larger one gives (count /
// 2048 + 1) * 2048 in whole numbers: 2049 gives 4096, and 4096, although itself a multiple, gives
// 6144.
TEST(MeshPipelineCapacity, GrowsToTheNextMultipleOf2048AboveTheCount) {
  struct Case {
    uint32_t count;
    uint32_t capacity;
  } const cases[] = {{10, 2048}, {2048, 2048}, {2049, 4096}, {4096, 6144}};
  for (const Case& c : cases) {
    CMeshPipeline pipeline(2048, 2048);
    MeshView view;
    // Only the counts are filled in, not the arrays. That works because the draw below passes
    // flags 0: the arrays grow, but no stage runs to read the mesh.
    view.vertexCount = view.faceCount = view.groupVertexCount = c.count;
    CCamera camera;
    pipeline.DrawMesh(camera, Root, view, 0);
    EXPECT_EQ(pipeline.VertexCapacity(), c.capacity) << c.count;
    EXPECT_EQ(pipeline.FaceCapacity(), c.capacity) << c.count;
    EXPECT_EQ(pipeline.GroupVertexCapacity(), c.capacity) << c.count;
  }
}

TEST_F(MeshPipelineTest, PortableStagesMatchDoublePrecision) {
  PlaceNode(Place::kStraddling);
  const MeshView view = mesh.View();
  const uint8_t* faces = pipeline.DrawMesh(camera, &node, view, kDrawFlags);
  // Together these two checks prove that the mesh straddles the frustum: no plane has all vertices
  // outside it, yet some vertex is outside one. Without them the clipping checks below could pass
  // without testing anything.
  ASSERT_EQ(pipeline.OutcodeAnd() & FLAG_OUTCODES, 0u);
  ASSERT_NE(pipeline.OutcodeOr(), 0u);
  std::vector<Vec> views;
  std::vector<bool> doubtful;
  for (uint32_t i = 0; i < view.vertexCount; ++i) {
    const Vec v = ViewOf(camera, node, mesh.positions[i]);
    views.push_back(v);
    // Within 1e-3 of a plane, float and double may fall on different sides, so the outcodes of
    // such vertices, and the faces that use them, are not compared.
    doubtful.push_back(NearAPlane(camera, v, 1e-3));
    const ViewVertex& got = pipeline.ViewVertices()[i];
    EXPECT_NEAR(got.x, v.x, Tolerance(v.x, 1e-5)) << i;
    EXPECT_NEAR(got.y, v.y, Tolerance(v.y, 1e-5)) << i;
    EXPECT_NEAR(got.z, v.z, Tolerance(v.z, 1e-5)) << i;
    if (!doubtful[i]) {
      EXPECT_EQ(pipeline.VertexFlags()[i] & FLAG_OUTCODES, OutcodeOf(camera, v)) << i;
    }
  }
  // The eye in object space, in double.
  const Vec eye = Scale(Rotate(node.WorldRotation(), Sub(FromFloat(camera.Frame().WorldPosition()),
                                                         FromFloat(node.WorldPosition())), true),
                        1.0 / node.WorldScale());
  int visible = 0, clipped = 0;
  for (uint32_t f = 0; f < view.faceCount; ++f) {
    const MeshPlane& p = mesh.planes[f];
    // Negative when the eye is in front of the face. For a plane with normal (0, 0, -1) and d =
    // -10 and an eye at the origin, side is -10 - 0 = -10, so the face is visible.
    const double side = p.d - Dot(Vec{p.a, p.b, p.c}, eye);
    const uint16_t* c = &mesh.indices[3 * f];
    if (std::fabs(side) < 1e-3 || doubtful[c[0]] || doubtful[c[1]] || doubtful[c[2]]) continue;
    const uint8_t o0 = OutcodeOf(camera, views[c[0]]), o1 = OutcodeOf(camera, views[c[1]]),
                  o2 = OutcodeOf(camera, views[c[2]]);
    // A face is dropped if it faces away or if its corners share an outcode bit, meaning all three
    // lie outside one plane. Otherwise its flag is the union of the corner codes, which tells the
    // planes it may need clipping against; 0 means wholly inside.
    const uint8_t expected = side >= 0 || (o0 & o1 & o2) ? FACE_SKIPPED : (o0 | o1 | o2);
    EXPECT_EQ(faces[f], expected) << f;
    visible += expected != FACE_SKIPPED;
    clipped += expected != FACE_SKIPPED && expected != 0;
  }
  // The loop skips doubtful faces, so these bounds make sure that enough visible faces, and at
  // least one that needs clipping, were really compared.
  EXPECT_GT(visible, 10);
  EXPECT_GT(clipped, 0);
  for (uint32_t i = 0; i < view.vertexCount; ++i) {
    // The masked value equals VERTEX_USED only if the vertex is used and not before the near
    // plane. The screen records of other vertices are not written by this draw and may hold
    // anything.
    if ((pipeline.VertexFlags()[i] & (VERTEX_USED | kOutNear)) != VERTEX_USED) continue;
    const Vec& v = views[i];
    const ScreenVertex& s = pipeline.ScreenVertices()[i];
    EXPECT_NEAR(s.x, camera.Cx() + camera.Fx() * v.x / v.z, Tolerance(s.x, 1e-5)) << i;
    EXPECT_NEAR(s.y, camera.Cy() + camera.Fy() * v.y / v.z, Tolerance(s.y, 1e-5)) << i;
    EXPECT_NEAR(s.rhw, 1.0 / v.z, 1e-6) << i;
    EXPECT_NEAR(s.depth, camera.DepthScale() - camera.DepthOffset() / v.z, 1e-5) << i;
  }
}

// With no outcode set on any vertex, a face flag can only be 0 or FACE_SKIPPED, and a vertex flag
// only 0 or VERTEX_USED.
TEST_F(MeshPipelineTest, InsideMeshUsesTheNoClipCull) {
  PlaceNode(Place::kInside);
  const MeshView view = mesh.View();
  const uint8_t* faces = pipeline.DrawMesh(camera, &node, view, kDrawFlags);
  EXPECT_EQ(pipeline.OutcodeOr(), 0u);
  EXPECT_EQ(pipeline.OutcodeAnd(), 0u);
  for (uint32_t f = 0; f < view.faceCount; ++f) EXPECT_TRUE(faces[f] == 0 || faces[f] == FACE_SKIPPED) << f;
  for (uint32_t i = 0; i < view.vertexCount; ++i) {
    const uint8_t flag = pipeline.VertexFlags()[i];
    EXPECT_TRUE(flag == 0 || flag == VERTEX_USED) << i;
  }
}

TEST_F(MeshPipelineTest, OutsideMeshKeepsThePreviousFaceFlags) {
  PlaceNode(Place::kInside);
  const MeshView view = mesh.View();
  // DrawMesh returns a pointer to the start of the pipeline's own face flags, so they are copied
  // here before the next draws use the same array.
  const std::vector<uint8_t> before(pipeline.DrawMesh(camera, &node, view, kDrawFlags),
                                    pipeline.FaceFlags() + view.faceCount);
  const uint32_t projected = pipeline.GetCounters().projectedVertices;
  PlaceNode(Place::kOutside);
  for (uint32_t features : kSets) {
    pipeline.SetCpuFeatures(features);
    const uint8_t* faces = pipeline.DrawMesh(camera, &node, view, kDrawFlags);
    EXPECT_NE(pipeline.OutcodeAnd() & FLAG_OUTCODES, 0u) << features;
    // A rejected mesh leaves stale face flags behind, those of the draw before. A caller has to
    // look at OutcodeAnd() before it uses the returned flags.
    EXPECT_EQ(std::vector<uint8_t>(faces, faces + view.faceCount), before) << features;
  }
  EXPECT_EQ(pipeline.GetCounters().projectedVertices, projected);
}

TEST_F(MeshPipelineTest, PointExactlyOnAPlaneGetsNoBit) {
  // With the node in the camera's own pose, object coordinates are view coordinates, so the points
  // below land on the planes without rounding from a transform.
  node.SetPosition(Root, camera.Frame().WorldPosition());
  node.SetRotation(Root, camera.Frame().WorldRotation());
  TestMesh edge;
  const float z = 10.0f;
  // One point on the right plane, one on the bottom plane and one on the near plane. The outcode
  // comparisons must be strict for these to count as inside.
  edge.positions = {C3DVector(z * camera.SlopeRight(), 0.0f, z), C3DVector(0.0f, z * camera.SlopeBottom(), z),
                    C3DVector(0.0f, 0.0f, camera.Near())};
  edge.AddFace(0, 1, 2);
  edge.FinishGroups();
  // A large box crosses every plane, so that every vertex gets its outcode.
  edge.box = COrientedBox(C3DVector(0, 0, 10), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 100, 100, 100);
  // Only the two sets that use no reciprocal estimate are run; an estimated camera scale could
  // shift the points off the planes.
  for (uint32_t features : {0u, 0x8000u}) {
    pipeline.SetCpuFeatures(features);
    pipeline.DrawMesh(camera, &node, edge.View(), kDrawFlags);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pipeline.VertexFlags()[i] & FLAG_OUTCODES, 0) << features << " " << i;
  }
}

TEST_F(MeshPipelineTest, CameraModeWithoutAnOutcodeRuleDrawsNothing) {
  // In this mode the mesh is treated as wholly outside, although the same pose straddles the
  // frustum with the fixture's usual camera.
  camera.SetProjectionMode(CCamera::kEyePointKeepFar);
  PlaceNode(Place::kStraddling);
  pipeline.DrawMesh(camera, &node, mesh.View(), kDrawFlags);
  EXPECT_NE(pipeline.OutcodeAnd() & FLAG_OUTCODES, 0u);
  EXPECT_EQ(pipeline.GetCounters().projectedVertices, 0u);
}

TEST_F(MeshPipelineTest, FaceMaskHoldsForOneDraw) {
  PlaceNode(Place::kInside);
  const MeshView view = mesh.View();
  const std::vector<uint8_t> plain(pipeline.DrawMesh(camera, &node, view, kDrawFlags),
                                   pipeline.FaceFlags() + view.faceCount);
  std::vector<uint8_t> mask(view.faceCount, 1);
  // A zero entry skips its face and a nonzero one leaves the cull's result alone, so here the even
  // faces go and the odd ones must match the plain draw.
  for (uint32_t f = 0; f < view.faceCount; f += 2) mask[f] = 0;
  pipeline.SetFaceMask(mask.data());
  const uint8_t* masked = pipeline.DrawMesh(camera, &node, view, kDrawFlags);
  for (uint32_t f = 0; f < view.faceCount; ++f) EXPECT_EQ(masked[f], mask[f] ? plain[f] : FACE_SKIPPED) << f;
  // The mask is dropped after one draw, so a caller must set it again for each draw that needs it.
  // The array has to live until that draw is done.
  const uint8_t* again = pipeline.DrawMesh(camera, &node, view, kDrawFlags);
  EXPECT_EQ(std::vector<uint8_t>(again, again + view.faceCount), plain);
}

TEST_F(MeshPipelineTest, WithoutTheRunBitNoStageRuns) {
  PlaceNode(Place::kInside);
  const MeshView view = mesh.View();
  const std::vector<uint8_t> before(pipeline.DrawMesh(camera, &node, view, kDrawFlags),
                                    pipeline.FaceFlags() + view.faceCount);
  PlaceNode(Place::kStraddling);
  // The node has moved, so unchanged flags show that the cull did not run. The call still counts
  // in drawCalls, but not in meshesDrawn.
  const uint8_t* faces = pipeline.DrawMesh(camera, &node, view, 0);
  EXPECT_EQ(std::vector<uint8_t>(faces, faces + view.faceCount), before);
  EXPECT_EQ(pipeline.GetCounters().drawCalls, 2u);
  EXPECT_EQ(pipeline.GetCounters().meshesDrawn, 1u);
}

// Faces whose plane passes through the eye: the portable cull and the SSE
// block cull drop them, the scalar members keep them.
TEST_F(MeshPipelineTest, EdgeOnFacesDifferOnlyAsStated) {
  node.SetPosition(Root, camera.Frame().WorldPosition());
  node.SetRotation(Root, camera.Frame().WorldRotation());
  TestMesh edge;
  edge.positions = {C3DVector(0, 0, 10), C3DVector(0, 1, 20), C3DVector(0, -1, 20)};
  edge.AddFace(0, 1, 2);
  edge.FinishGroups();
  // The cull's distances are overwritten after FinishGroups has run. The block array holds its own
  // copy of this face's distance at index 12, and both must change, or the block cull would work
  // from another value than the scalar ones.
  edge.planes[0].d = 0.0f;  // exactly through the eye
  edge.planeBlocks[12] = 0.0f;
  edge.box = COrientedBox(C3DVector(0, 0, 15), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 5);
  struct Case {
    uint32_t features;
    bool visible;
  } const cases[] = {{0, false}, {0x8000, true}, {kCpu3dNow, true}, {kCpuSse, false}};
  for (const Case& c : cases) {
    pipeline.SetCpuFeatures(c.features);
    const uint8_t* faces = pipeline.DrawMesh(camera, &node, edge.View(), kDrawFlags);
    EXPECT_EQ(faces[0] != FACE_SKIPPED, c.visible) << c.features;
  }
}

// Covers two places, with and without planes, for three processor sets: twelve comparisons. The
// reference is drawn anew for each place and plane mode.
TEST_F(MeshPipelineTest, EveryStageSetMatchesThePortableStages) {
  for (Place place : {Place::kStraddling, Place::kInside}) {
    for (uint32_t noPlanes : {0u, PIPE_NO_PLANES}) {
      PlaceNode(place);
      const MeshView view = mesh.View();
      pipeline.SetCpuFeatures(0);
      const uint32_t flags = kDrawFlags | noPlanes;
      const std::vector<uint8_t> faces(pipeline.DrawMesh(camera, &node, view, flags),
                                       pipeline.FaceFlags() + view.faceCount);
      const std::vector<uint8_t> vertexFlags(pipeline.VertexFlags(), pipeline.VertexFlags() + view.vertexCount);
      const std::vector<ScreenVertex> screen(pipeline.ScreenVertices(), pipeline.ScreenVertices() + view.vertexCount);
      // Each set within its reciprocal estimate: x87 divides exactly, 3DNow!
      // keeps 14 significant bits (1/z lacks the ten lowest mantissa bits, and
      // lies within 2^-14 of the exact value), SSE 12.
      struct Set {
        uint32_t features;
        double estimate;
        uint32_t clearRhwBits;
      } const sets[] = {{0x8000u, 1e-6, 0}, {kCpu3dNow, 1.0 / 16384, 0x3FF}, {kCpuSse, 1.5 / 4096, 0}};
      for (const Set& set : sets) {
        const uint32_t features = set.features;
        // A new pipeline for each set, so a stage that fails to write its results cannot pass on
        // records left by the set before.
        CMeshPipeline other(2048, 2048);
        other.SetCpuFeatures(features);
        const uint8_t* got = other.DrawMesh(camera, &node, view, flags);
        const std::string where = std::to_string(features) + (noPlanes ? " normals" : " planes") +
                                  (place == Place::kInside ? " inside" : " straddling");
        // The portable flag is compared whole while the other loses its top bit, so FACE_SKIPPED
        // has to lie in the low seven bits for skipped faces to match.
        for (uint32_t f = 0; f < view.faceCount; ++f) {
          // The processor sets mark visible faces with 0x80 beside the outcodes.
          EXPECT_EQ(got[f] & 0x7F, faces[f]) << where << " face " << f;
        }
        for (uint32_t i = 0; i < view.vertexCount; ++i) {
          EXPECT_EQ(other.VertexFlags()[i] & VERTEX_USED, vertexFlags[i] & VERTEX_USED) << where << " " << i;
          // Screen records are compared only where the portable draw projected the vertex.
          if ((vertexFlags[i] & (VERTEX_USED | kOutNear)) != VERTEX_USED) continue;
          const ScreenVertex& s = other.ScreenVertices()[i];
          // x and y carry one estimate, 1/z two (the camera scale's and its own).
          EXPECT_NEAR(s.x, screen[i].x, std::fabs(screen[i].x - camera.Cx()) * set.estimate + 1e-3) << where << " " << i;
          // An error in 1/z scales only the offset from the screen centre, so the allowance grows
          // with that offset. For SSE, 320 pixels from the centre it is 320 * 1.5 / 4096 + 0.001,
          // about 0.118 pixels.
          EXPECT_NEAR(s.y, screen[i].y, std::fabs(screen[i].y - camera.Cy()) * set.estimate + 1e-3) << where << " " << i;
          EXPECT_NEAR(s.rhw, screen[i].rhw, screen[i].rhw * 2 * set.estimate) << where << " " << i;
          EXPECT_NEAR(s.depth, screen[i].depth, 1e-4) << where << " " << i;
          // Checks something only for the 3DNow! set; the other masks are 0, so the comparison
          // holds whatever the value.
          EXPECT_EQ(std::bit_cast<uint32_t>(s.rhw) & set.clearRhwBits, 0u) << where << " " << i;
        }
      }
    }
  }
}

// Meshes with no vertices or faces: no stage reads their (absent) arrays.
TEST_F(MeshPipelineTest, EmptyMeshesDrawNothing) {
  node.SetPosition(Root, camera.Frame().WorldPosition());
  node.SetRotation(Root, camera.Frame().WorldRotation());
  // The boxes span depths 15 to 25 and -80 to 120, so the second reaches behind the eye. The
  // counter adds up over all draws and must stay 0 throughout.
  for (float extent : {5.0f, 100.0f}) {
    MeshView empty;
    empty.box = COrientedBox(C3DVector(0, 0, 20), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1),
                             extent, extent, extent);
    for (uint32_t features : kSets) {
      for (uint32_t noPlanes : {0u, PIPE_NO_PLANES}) {
        pipeline.SetCpuFeatures(features);
        pipeline.DrawMesh(camera, &node, empty, kDrawFlags | noPlanes);
        EXPECT_EQ(pipeline.GetCounters().projectedVertices, 0u);
      }
    }
  }
}

TEST_F(MeshPipelineTest, FrameGroupSkipsFramesWithoutVertices) {
  PlaceNode(Place::kInside);
  CFrame3D second(Root, C3DVector(0.0f, 0.0f, 60.0f), CQuaternion(), 1.0f);
  const CFrame3D* frames[2] = {&node, &second};
  // The counts deal out the vertices to the frames in order: none to the first, all to the second.
  // If the empty frame were not skipped, vertex 0 would be placed by node instead of second.
  mesh.frameCounts = {0, static_cast<uint16_t>(mesh.positions.size())};
  const MeshFrameGroup group{frames, 2};
  for (uint32_t features : kSets) {
    pipeline.SetCpuFeatures(features);
    pipeline.DrawMeshWithTransform(camera, group, mesh.View(), kDrawFlags | PIPE_NO_PLANES);
    const Vec expected = ViewOf(camera, second, mesh.positions[0]);
    // The SSE members scale by the 12-bit estimate of 1 / camera scale.
    EXPECT_NEAR(pipeline.ViewVertices()[0].z, expected.z, std::fabs(expected.z) * 4e-4) << features;
    // The allowance of 4e-4 lies just above the SSE estimate's 1.5 / 4096, about 3.7e-4.
    EXPECT_NEAR(pipeline.ViewVertices()[0].x, expected.x, std::fabs(expected.x) * 4e-4) << features;
  }
}

}  // namespace

namespace {

TEST_F(MeshPipelineTest, MeshBehindTheOcclusionBufferIsHidden) {
  PlaceNode(Place::kInside);
  COcclusionBuffer buffer(128);
  buffer.SetScreenSize(640, 480);
  CSurface& depths = buffer.DepthSurface();
  for (uint32_t y = 0; y < 128; ++y) {
    // Fills the finest level directly, one 16-bit value per cell. Row() gives the start of each
    // row, so the loop does not assume that rows follow each other without padding.
    for (uint32_t x = 0; x < 128; ++x) reinterpret_cast<uint16_t*>(depths.Row(static_cast<int>(y)))[x] = 30000;
  }
  // The coarser levels are derived from the cells, so the pyramid has to be rebuilt after every
  // change to them.
  buffer.BuildPyramid();
  pipeline.SetOcclusionBuffer(&buffer);
  for (uint32_t features : kSets) {
    pipeline.SetCpuFeatures(features);
    pipeline.DrawMesh(camera, &node, mesh.View(), kDrawFlags | PIPE_OCCLUSION_TEST);
    // A hidden mesh is reported like one outside every plane: all outcode bits are set, not just
    // some.
    EXPECT_EQ(pipeline.OutcodeAnd(), FLAG_OUTCODES) << features;
  }
  // A hidden mesh adds nothing to the occlusion timer.
  EXPECT_EQ(pipeline.GetTimer(CMeshPipeline::kTimerOcclusion).total, 0.0);
  // The pipeline keeps using the buffer it was given, so clearing and rebuilding it is enough to
  // make the mesh visible again. The buffer must outlive the draws.
  buffer.Clear();
  buffer.BuildPyramid();
  for (uint32_t features : kSets) {
    pipeline.SetCpuFeatures(features);
    pipeline.DrawMesh(camera, &node, mesh.View(), kDrawFlags | PIPE_OCCLUSION_TEST);
    EXPECT_EQ(pipeline.OutcodeAnd(), 0u) << features;
  }
}

}  // namespace

namespace {

// A mesh wholly inside on the scalar set: culled by its planes first, then
// only the vertices of visible faces are transformed and projected.
TEST_F(MeshPipelineTest, InsideFastPathProjectsOnlyUsedVertices) {
  PlaceNode(Place::kInside);
  const MeshView view = mesh.View();
  // The pipeline must be unused: the checks take a zero rhw or view z to mean that the record was
  // never written.
  CMeshPipeline fresh(2048, 2048);
  fresh.SetCpuFeatures(0x8000);
  fresh.DrawMesh(camera, &node, view, kDrawFlags);
  int used = 0;
  for (uint32_t i = 0; i < view.vertexCount; ++i) {
    const ScreenVertex& s = fresh.ScreenVertices()[i];
    const bool projected = s.rhw != 0.0f;
    EXPECT_EQ(projected, (fresh.VertexFlags()[i] & VERTEX_USED) != 0) << i;
    // On this path the vertices go straight to screen records, so ViewVertices() holds nothing
    // usable after such a draw.
    EXPECT_EQ(fresh.ViewVertices()[i].z, 0.0f) << i;  // no view record on this path
    used += projected;
  }
  EXPECT_GT(used, 0);
  // Some vertices belong only to faces turned away, so fewer than all are projected. Equality
  // would mean that the cull saved no work.
  EXPECT_LT(used, static_cast<int>(view.vertexCount));
}

}  // namespace

namespace {

// A vertex nearer than the near plane is never projected, even for a
// visible face: its screen record keeps what the draw before left, and only
// the others count as projected.
TEST(MeshPipelineNearPlane, VerticesBeforeTheNearPlaneKeepTheirOldScreenRecords) {
  CCamera camera;
  SetUpCamera(camera);
  TestMesh quad;
  quad.positions = {C3DVector(-1, -1, 10), C3DVector(-1, 1, 10), C3DVector(1, -1, 0.5f), C3DVector(1, 1, 10)};
  quad.AddFace(0, 1, 2);
  quad.AddFace(2, 1, 3);
  quad.FinishGroups();
  // The box spans depths -1 to 11 with the node at the origin, so it crosses the near plane and
  // the vertices get their own outcodes.
  quad.box = COrientedBox(C3DVector(0, 0, 5), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 2, 2, 6);
  for (uint32_t features : {0u}) {
    CMeshPipeline pipeline(2048, 2048);
    pipeline.SetCpuFeatures(features);
    // Five units further away, vertex 2 lies at depth 5.5, beyond the near plane, so the first
    // draw projects all four vertices and leaves a record to compare with.
    CFrame3D node(Root, C3DVector(0, 0, 5), CQuaternion(), 1.0f);
    pipeline.DrawMesh(camera, &node, quad.View(), kDrawFlags);
    ASSERT_EQ(pipeline.GetCounters().projectedVertices, 4u) << features;
    const ScreenVertex before = pipeline.ScreenVertices()[2];
    // Back at the origin, vertex 2 lies at depth 0.5, before the near plane. The second draw
    // projects the other three, which brings the running count from 4 to 7.
    node.SetPosition(Root, C3DVector());
    const uint8_t* faces = pipeline.DrawMesh(camera, &node, quad.View(), kDrawFlags);
    ASSERT_EQ(faces[0] & (FACE_SKIPPED | kOutNear), kOutNear) << features;
    EXPECT_EQ(pipeline.GetCounters().projectedVertices, 7u) << features;
    EXPECT_EQ(std::memcmp(&pipeline.ScreenVertices()[2], &before, sizeof(before)), 0) << features;
    EXPECT_EQ(pipeline.ScreenVertices()[3].rhw, 0.1f) << features;
  }
}

}  // namespace

namespace {

// The portable box test behind a full occlusion buffer: a box whose nearest
// corners lie exactly on the near plane is not hidden; one wholly beyond it
// is.
TEST(MeshPipelineOcclusion, ABoxTouchingTheNearPlaneIsNotHidden) {
  CCamera camera;
  SetUpCamera(camera);
  ASSERT_EQ(camera.Near(), 1.0f);
  COcclusionBuffer buffer(128);
  buffer.SetScreenSize(640, 480);
  CSurface& depths = buffer.DepthSurface();
  for (int y = 0; y < 128; ++y) {
    // The largest 16-bit value in every cell makes the buffer full, so whatever the occlusion test
    // examines is hidden.
    for (int x = 0; x < 128; ++x) reinterpret_cast<uint16_t*>(depths.Row(y))[x] = 0xFFFF;
  }
  buffer.BuildPyramid();
  TestMesh quad;
  quad.positions = {C3DVector(-1, -1, 3), C3DVector(-1, 1, 3), C3DVector(1, -1, 3)};
  quad.AddFace(0, 1, 2);
  quad.FinishGroups();
  const struct {
    float centre;
    uint32_t outcodeAnd;
  } cases[] = {{3.0f, 0u}, {3.5f, FLAG_OUTCODES}};
  for (const auto& c : cases) {
    // The half depth is 2, so centre 3 spans depths 1 to 5 and starts exactly on the near plane at
    // 1, while centre 3.5 starts at 1.5 and can be hidden. The face at depth 3 lies inside both
    // boxes.
    quad.box = COrientedBox(C3DVector(0, 0, c.centre), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 2);
    CMeshPipeline pipeline(2048, 2048);
    pipeline.SetCpuFeatures(0);
    pipeline.SetOcclusionBuffer(&buffer);
    CFrame3D node(Root, C3DVector(), CQuaternion(), 1.0f);
    pipeline.DrawMesh(camera, &node, quad.View(), kDrawFlags | PIPE_OCCLUSION_TEST);
    EXPECT_EQ(pipeline.OutcodeAnd() & FLAG_OUTCODES, c.outcodeAnd) << c.centre;
  }
}

}  // namespace

namespace {

// The per-face occlusion test behind a full buffer: a face wholly between
// the planes is hidden; a face crossing the near or the far plane is left
// as it is.
TEST(MeshPipelineOcclusion, FacesCrossingAPlaneAreNotTestedFaceByFace) {
  CCamera camera;
  SetUpCamera(camera);
  camera.SetFarPlane(50.0f);
  COcclusionBuffer buffer(128);
  buffer.SetScreenSize(640, 480);
  CSurface& depths = buffer.DepthSurface();
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) reinterpret_cast<uint16_t*>(depths.Row(y))[x] = 0xFFFF;
  }
  buffer.BuildPyramid();
  TestMesh faces;
  faces.positions = {C3DVector(-3, -1, 20), C3DVector(-3, 1, 20), C3DVector(-1, -1, 20),   // inside
                     C3DVector(0, -1, 20),  C3DVector(0, 1, 20),  C3DVector(2, -1, 0.5f),  // before the near plane
                     C3DVector(3, -1, 20),  C3DVector(3, 1, 20),  C3DVector(15, -1, 90)};  // beyond the far plane
  for (uint16_t f = 0; f < 3; ++f) faces.AddFace(uint16_t(3 * f), uint16_t(3 * f + 1), uint16_t(3 * f + 2));
  faces.FinishGroups();
  faces.box = COrientedBox(C3DVector(0, 0, 45), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 6, 2, 45);
  CMeshPipeline pipeline(2048, 2048);
  pipeline.SetCpuFeatures(0);
  CFrame3D node(Root, C3DVector(), CQuaternion(), 1.0f);
  // Drawn without PIPE_OCCLUSION_TEST, so that the box test cannot hide the mesh as a whole. This
  // draw supplies the face flags that the per-face test then works on.
  const uint8_t* flags = pipeline.DrawMesh(camera, &node, faces.View(), kDrawFlags);
  // OcclusionTestFaces changes the same array in place, so the flags are copied before it runs.
  const uint8_t drawn[3] = {flags[0], flags[1], flags[2]};
  ASSERT_EQ(drawn[0] & (FACE_SKIPPED | kOutNear | kOutFar), 0);
  ASSERT_EQ(drawn[1] & (FACE_SKIPPED | kOutNear | kOutFar), kOutNear);
  ASSERT_EQ(drawn[2] & (FACE_SKIPPED | kOutNear | kOutFar), kOutFar);
  pipeline.SetOcclusionBuffer(&buffer);
  pipeline.OcclusionTestFaces(camera, faces.View());
  EXPECT_EQ(pipeline.FaceFlags()[0], FACE_SKIPPED);
  EXPECT_EQ(pipeline.FaceFlags()[1], drawn[1]);
  EXPECT_EQ(pipeline.FaceFlags()[2], drawn[2]);
}

}  // namespace

namespace {

// The portable box test with an empty occlusion buffer: a box whose screen
// rectangle ends exactly on the viewport's left edge is not rejected; one
// that ends a little before it is.
TEST(MeshPipelineOcclusion, ABoxEndingOnTheViewportsEdgeIsNotRejected) {
  CCamera camera;
  SetUpCamera(camera);
  const float focal[2] = {320.0f, 320.0f};
  camera.SetFocalLengths(focal);
  COcclusionBuffer buffer(128);
  buffer.SetScreenSize(640, 480);
  // An empty buffer hides nothing, so a rejection below can only come from the box's rectangle
  // lying off the screen.
  buffer.Clear();
  buffer.BuildPyramid();
  // The box is the test's own: the face lies in the middle of the screen.
  TestMesh flat;
  flat.positions = {C3DVector(-1, -1, 8), C3DVector(-1, 1, 8), C3DVector(1, -1, 8)};
  flat.AddFace(0, 1, 2);
  flat.FinishGroups();
  const struct {
    // With focal length 320, -8 projects to 320 * -8 / 8 = -320 pixels from the centre, the left
    // edge of a 640 pixel screen. -8.016 projects to -320.64, which is 0.64 pixels outside it.
    float right;  // the box's largest x, at depth 8
    uint32_t outcodeAnd;
  } cases[] = {{-8.0f, 0u}, {-8.016f, FLAG_OUTCODES}};
  for (const auto& c : cases) {
    // Keeps the box's left side at x = -12 while the right side varies. For right = -8, half is 2
    // and the centre is -10. The half depth of 0 puts all corners at depth 8, so one division
    // gives the edge.
    const float half = (c.right + 12.0f) / 2.0f;
    flat.box = COrientedBox(C3DVector(c.right - half, 0, 8), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1),
                            half, 1, 0);
    CMeshPipeline pipeline(2048, 2048);
    pipeline.SetCpuFeatures(0);
    pipeline.SetOcclusionBuffer(&buffer);
    CFrame3D node(Root, C3DVector(), CQuaternion(), 1.0f);
    pipeline.DrawMesh(camera, &node, flat.View(), kDrawFlags | PIPE_OCCLUSION_TEST);
    EXPECT_EQ(pipeline.OutcodeAnd() & FLAG_OUTCODES, c.outcodeAnd) << c.right;
  }
}

}  // namespace
