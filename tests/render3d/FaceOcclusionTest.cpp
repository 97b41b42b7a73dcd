#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Processor.h"
#include "render3d/MeshPipeline.h"
#include "render3d/OcclusionBuffer.h"
#include "render3d/OcclusionTests.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

void FillDepths(COcclusionBuffer& buffer, uint16_t depth) {
  CSurface& surface = buffer.DepthSurface();
  for (uint32_t y = 0; y < buffer.Size(); ++y) {
    for (uint32_t x = 0; x < buffer.Size(); ++x) {
      reinterpret_cast<uint16_t*>(surface.Row(static_cast<int>(y)))[x] = depth;
    }
  }
}

// A 16 x 16 buffer over a 640 x 480 screen (40 x 30 pixels a cell) that
// hides everything at 1/z = 0.1, but for three empty windows: cells (4..7,
// 4..7), screen (160..319, 120..239); the last column's top cells (15,
// 0..3), screen x from 600 and y under 120; and cells (8..11, 15) of the
// last row, screen x from 320 to 479 and y from 450.
class FaceOcclusionTest : public ::testing::Test {
 protected:
  FaceOcclusionTest() : buffer(16) {
    buffer.SetCpuFeatures(0);
    buffer.SetScreenSize(640, 480);
    FillDepths(buffer, 20000);
    CSurface& surface = buffer.DepthSurface();
    for (uint32_t y = 0; y < 8; ++y) {
      uint16_t* row = reinterpret_cast<uint16_t*>(surface.Row(static_cast<int>(y)));
      if (y >= 4) std::fill(row + 4, row + 8, 0);
      if (y < 4) row[15] = 0;
    }
    std::fill_n(reinterpret_cast<uint16_t*>(surface.Row(15)) + 8, 4, 0);
    buffer.BuildPyramid();
  }
  COcclusionBuffer buffer;
  const CRect viewport{0, 0, 639, 479};
};

using FaceMember = void (*)(const uint16_t*, uint32_t, uint8_t*, const ScreenVertex*, const CRect&,
                            const COcclusionBuffer&);

TEST_F(FaceOcclusionTest, EachMemberFollowsItsOwnRules) {
  struct Case {
    const char* what;
    uint8_t flag;
    float x0, y0, x1, y1;
    float nearest;  // 1/z of the third corner; the others lie at 0.1
    uint8_t x87, x87NoClip, sseAos, sseAosNoClip;
  } const cases[] = {
      {"hidden", 0x80, 10, 10, 100, 100, 0.1f, 0x40, 0x40, 0x40, 0x40},
      {"in the window", 0x80, 200, 150, 250, 200, 0.1f, 0x80, 0x80, 0x80, 0x80},
      {"its nearest corner decides", 0x80, 10, 10, 100, 100, 0.9f, 0x80, 0x80, 0x80, 0x80},
      {"already culled", 0x40, 200, 150, 250, 200, 0.1f, 0x40, 0x40, 0x40, 0x40},
      {"crossing the near plane", 0x90, 10, 10, 100, 100, 0.1f, 0x90, 0x90, 0x90, 0x90},
      {"crossing the far plane", 0xA0, 10, 10, 100, 100, 0.1f, 0x40, 0x40, 0xA0, 0xA0},
      // Off the viewport: the buffer would show this one (clamped into the column).
      {"off right", 0x84, 700, 10, 800, 100, 0.1f, 0x40, 0x84, 0x84, 0x84},
      {"off left", 0x81, -100, 10, -10, 100, 0.1f, 0x40, 0x40, 0x81, 0x40},
      {"off top", 0x82, 10, -100, 100, -10, 0.1f, 0x40, 0x40, 0x82, 0x40},
      {"off bottom", 0x88, 10, 500, 100, 600, 0.1f, 0x40, 0x40, 0x88, 0x40},
      {"touching the right edge", 0x84, 639, 200, 700, 300, 0.1f, 0x40, 0x40, 0x84, 0x40},
      {"touching the bottom edge", 0x88, 10, 479, 100, 500, 0.1f, 0x40, 0x40, 0x88, 0x40},
      {"touching the right edge in a window", 0x84, 639, 10, 700, 100, 0.1f, 0x84, 0x84, 0x84, 0x84},
      {"touching the bottom edge in a window", 0x88, 330, 479, 400, 500, 0.1f, 0x88, 0x88, 0x88, 0x88},
      {"touching the left edge", 0x81, -50, 10, 0, 100, 0.1f, 0x40, 0x40, 0x40, 0x40},
      {"touching the top edge", 0x82, 10, -50, 100, 0, 0.1f, 0x40, 0x40, 0x40, 0x40},
  };
  // All faces in one list, so that each member walks them by the count.
  std::vector<uint16_t> faces;
  std::vector<ScreenVertex> screen;
  std::vector<uint8_t> flags;
  for (const Case& c : cases) {
    const uint16_t first = static_cast<uint16_t>(screen.size());
    faces.insert(faces.end(), {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
    screen.push_back({c.x0, c.y0, 0.0f, 0.1f});
    screen.push_back({c.x1, c.y0, 0.0f, 0.1f});
    screen.push_back({c.x0, c.y1, 0.0f, c.nearest});
    flags.push_back(c.flag);
  }
  const struct {
    const char* name;
    FaceMember member;
    uint8_t Case::*expected;
  } members[] = {{"x87", OcclusionCullFacesX87, &Case::x87},
                 {"x87 no-clip", OcclusionCullFacesNoClipX87, &Case::x87NoClip},
                 {"SSE records", OcclusionCullFacesSseAos, &Case::sseAos},
                 {"SSE records no-clip", OcclusionCullFacesNoClipSseAos, &Case::sseAosNoClip}};
  for (const auto& m : members) {
    std::vector<uint8_t> got = flags;
    m.member(faces.data(), static_cast<uint32_t>(got.size()), got.data(), screen.data(), viewport, buffer);
    for (size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(got[i], cases[i].*m.expected) << m.name << ": " << cases[i].what;
    }
  }
}

// The stages run the no-clip member after a draw wholly inside the frustum and
// the clip member after one that crosses it, on the face flags and screen
// records of that draw; the portable pass chooses the same way. The face lies
// in the pixel column between the viewport's last column and the frustum's
// right plane: inside the frustum, off the viewport.
TEST(FaceOcclusionStages, TheDrawsOutcodesChooseTheForm) {
  CCamera camera;
  SetUpCamera(camera);
  const CFrame3D& node = camera.Frame();
  const float z = 20.0f;
  const auto at = [&](float sx, float sy) {
    return C3DVector((sx - camera.Cx()) * z / camera.Fx(), (sy - camera.Cy()) * z / camera.Fy(), z);
  };
  COcclusionBuffer hiding(128), empty(128);
  for (COcclusionBuffer* buffer : {&hiding, &empty}) {
    buffer->SetCpuFeatures(0);
    buffer->SetScreenSize(640, 480);
  }
  FillDepths(hiding, 30000);
  hiding.BuildPyramid();
  empty.Clear();
  empty.BuildPyramid();
  constexpr uint8_t kKept = 0xFF;
  struct Case {
    float thirdX;  // screen x of the third corner: beyond the frustum when straddling
    COcclusionBuffer* buffer;
    uint8_t portable, x87, sseAos;
  } const cases[] = {
      {639.5f, &hiding, 0x40, 0x40, 0x40},
      {639.5f, &empty, kKept, kKept, kKept},
      {700.0f, &hiding, 0x40, 0x40, kKept},
      {700.0f, &empty, 0x40, 0x40, kKept},
  };
  using Pass = void (CMeshPipeline::*)(const CCamera&, const MeshView&);
  const struct {
    const char* name;
    Pass pass;
    uint8_t Case::*expected;
  } passes[] = {{"portable", &CMeshPipeline::OcclusionTestFaces, &Case::portable},
                {"x87", &CMeshPipeline::OcclusionCullFacesStageX87, &Case::x87},
                {"SSE records", &CMeshPipeline::OcclusionCullFacesStageSseAos, &Case::sseAos}};
  for (const Case& c : cases) {
    TestMesh mesh;
    mesh.positions = {at(639.3f, 200.0f), at(639.7f, 260.0f), at(c.thirdX, 300.0f)};
    const Vec p0 = FromFloat(mesh.positions[0]);
    const Vec n = CrossD(Sub(FromFloat(mesh.positions[1]), p0), Sub(FromFloat(mesh.positions[2]), p0));
    if (Dot(n, p0) < 0) {
      mesh.AddFace(0, 1, 2);
    } else {
      mesh.AddFace(0, 2, 1);
    }
    mesh.FinishGroups();
    const MeshView view = mesh.View();
    for (const auto& p : passes) {
      CMeshPipeline pipeline(2048, 2048);
      pipeline.SetCpuFeatures(0x8000);
      const uint8_t drawn = pipeline.DrawMesh(camera, &node, view, PIPE_RUN_STAGES | PIPE_NO_PLANES)[0];
      const std::string where = std::string(p.name) + (c.thirdX > 640 ? " straddling" : " inside") +
                                (c.buffer == &hiding ? " hiding" : " empty");
      ASSERT_EQ(drawn & FACE_SKIPPED, 0) << where;
      ASSERT_EQ(pipeline.OutcodeOr() != 0, c.thirdX > 640) << where;
      pipeline.SetOcclusionBuffer(c.buffer);
      (pipeline.*p.pass)(camera, view);
      const uint8_t expected = c.*p.expected == kKept ? drawn : c.*p.expected;
      EXPECT_EQ(pipeline.FaceFlags()[0], expected) << where;
    }
  }
}

}  // namespace
