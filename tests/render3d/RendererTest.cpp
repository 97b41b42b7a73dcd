/*
 * Drives the renderer's immediate vertex path and its start-up, and compares the results with its
 * vertex buffer, its state and the device's log. Polygons enter through BeginPolygon, CursorVertex
 * and EmitVertex, are turned from fans into triangle lists in the buffer, and leave it on Flush.
 * The later tests create renderers with and without a device and check the probed states, the
 * surfaces and the draw counter of the active mode.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "RendererFixture.h"
#include "base/Log.h"
#include "math3d/Camera.h"
#include "render3d/Mesh3D.h"
#include "tests/render3d/MeshFixture.h"
#include "tests/render3d/MeshFixtures.h"

using namespace plat;

namespace {

using Renderer = RendererFixture;

// Emits a polygon whose corner i has x = i and diffuse 0xFF000000 | i.
void EmitPolygon(CRenderer3D& renderer, int corners) {
  renderer.BeginPolygon(static_cast<uint32_t>(corners));
  for (int i = 0; i < corners; ++i) {
    // The colour is written before EmitVertex, which takes the cursor's vertex as it stands and
    // moves on.
    renderer.CursorVertex().diffuse = 0xFF000000u | static_cast<uint32_t>(i);
    const float p[4] = {static_cast<float>(i), 0.0f, 0.5f, 1.0f};
    renderer.EmitVertex(p);
  }
}

std::vector<int> CornerOrder(const CRenderer3D& renderer) {
  std::vector<int> order;
  for (size_t i = 0; i < renderer.VertexCount(); ++i) order.push_back(static_cast<int>(renderer.Vertices()[i].x));
  return order;
}

}  // namespace

TEST_F(Renderer, FansBecomeTriangleLists) {
  // From the fourth corner on, a corner adds three entries: the corner before it, corner 0 and
  // itself. A polygon of n corners gives 3(n - 2) entries, so five corners give nine.
  const struct {
    int corners;
    std::vector<int> order;
  } cases[] = {
      {3, {0, 1, 2}},
      {4, {0, 1, 2, 2, 0, 3}},
      {5, {0, 1, 2, 2, 0, 3, 3, 0, 4}},
  };
  CRenderer3D& renderer = MakeRenderer();
  for (const auto& c : cases) {
    EmitPolygon(renderer, c.corners);
    EXPECT_EQ(CornerOrder(renderer), c.order) << c.corners << " corners";
    // Empties the buffer, so that the next case starts at entry 0.
    renderer.Flush();
  }
}

TEST_F(Renderer, ColourOverridesReachTheFanCopies) {
  CRenderer3D& renderer = MakeRenderer();
  renderer.constantColourOn = true;
  renderer.constantColour = 0x11223344;
  EmitPolygon(renderer, 4);
  for (size_t i = 0; i < renderer.VertexCount(); ++i) EXPECT_EQ(renderer.Vertices()[i].diffuse, 0x11223344u);
  renderer.Flush();

  renderer.constantColourOn = false;
  renderer.alphaOn = true;
  // The constant alpha is kept in the top byte and replaces that byte alone: 0x80FF8040 becomes
  // 0x40FF8040.
  renderer.constantAlpha = 0x40000000;
  renderer.BeginPolygon(4);
  for (int i = 0; i < 4; ++i) {
    renderer.CursorVertex().diffuse = 0x80FF8040 + static_cast<uint32_t>(i);
    const float p[4] = {static_cast<float>(i), 0, 0, 1};
    renderer.EmitVertex(p);
  }
  // The low bytes 40, 41, 42, 42, 40, 43 show the fan order. The fourth and fifth entries are
  // copies and must carry the new alpha too.
  const std::vector<uint32_t> expected = {0x40FF8040, 0x40FF8041, 0x40FF8042, 0x40FF8042, 0x40FF8040, 0x40FF8043};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(renderer.Vertices()[i].diffuse, expected[i]) << i;
}

TEST_F(Renderer, FlushDrawsOneListAndAnEmptyFlushOnlyClearsTheFlags) {
  CRenderer3D& renderer = MakeRenderer();
  m_device->ClearLog();
  renderer.accumulatedFlags = 5;
  renderer.Flush();
  EXPECT_TRUE(m_device->Log().empty());
  EXPECT_EQ(renderer.accumulatedFlags, 0u);
  EmitPolygon(renderer, 4);
  renderer.accumulatedFlags = 5;
  renderer.Flush();
  ASSERT_EQ(m_device->Draws().size(), 1u);
  const auto& draw = *m_device->Draws()[0];
  EXPECT_EQ(draw.a, D3DPT_TRIANGLELIST);
  EXPECT_EQ(draw.b, D3DFVF_TLVERTEX);
  EXPECT_EQ(draw.c, 0x18u);
  EXPECT_EQ(draw.vertices.size(), 6u);
  EXPECT_EQ(renderer.VertexCount(), 0u);
  EXPECT_EQ(renderer.accumulatedFlags, 0u);
}

TEST_F(Renderer, TheBufferIsDrawnBeforeAPolygonWouldOverflowIt) {
  CRenderer3D& renderer = MakeRenderer();
  m_device->ClearLog();
  for (int quad = 0; quad < 12000; ++quad) EmitPolygon(renderer, 4);  // 72,000 entries
  renderer.Flush();
  const auto draws = m_device->Draws();
  // One more quad in the first draw would make 65,538 entries. The buffer is drawn before that
  // quad begins, so no quad is split over two draws.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0]->vertices.size(), 65532u) << "10,922 whole quads";
  EXPECT_EQ(draws[1]->vertices.size(), 72000u - 65532u);
  EXPECT_EQ(CornerOrder(renderer).size(), 0u);

  // A producer that does not say how many corners come cannot pass the end.
  renderer.BeginPolygon(3);
  for (int i = 0; i < 70000; ++i) {
    const float p[4] = {0, 0, 0, 1};
    renderer.EmitVertex(p);
  }
  EXPECT_LE(renderer.VertexCount(), CRenderer3D::kVertexCapacity);
}

TEST_F(Renderer, TheProbeSetsTheDeviceAndEndsWithTheDefaults) {
  std::ostringstream trace;
  // The probe writes its trace while the renderer is created, so the stream is redirected around
  // that. It must be restored before trace is destroyed.
  std::streambuf* saved = TraceStream.rdbuf(trace.rdbuf());
  m_caps.alphaCompareCaps = 0x4;  // neither NEVER nor LESS
  m_caps.vendorId = 0x10DE;
  // The fixture has already made a device from the full capabilities; a second SetUp makes one
  // from the changed ones and renews m_device.
  SetUp();
  CRenderer3D& renderer = MakeRenderer();
  TraceStream.rdbuf(saved);
  const DeviceState& state = m_device->State();
  // Without a usable compare function the alpha-test bit stays off and just the probed bit is set.
  EXPECT_EQ(renderer.RenderState().capabilityBits, CD3DRenderState::kProbed);
  EXPECT_EQ(state.render[D3DRS_ALPHAFUNC], D3DCMP_ALWAYS) << "left at the device's default";
  EXPECT_EQ(state.Stage0(D3DTSS_ADDRESSU), D3DTADDRESS_WRAP);
  EXPECT_EQ(state.Stage0(D3DTSS_ADDRESSV), D3DTADDRESS_WRAP);
  EXPECT_EQ(state.render[D3DRS_CULLMODE], D3DCULL_NONE);
  EXPECT_EQ(state.render[D3DRS_ZFUNC], D3DCMP_LESSEQUAL);
  EXPECT_EQ(state.render[D3DRS_ALPHABLENDENABLE], 0u);
  EXPECT_EQ(state.stage[1][D3DTSS_COLOROP], D3DTOP_DISABLE);
  EXPECT_TRUE(renderer.RenderState().nvidia);
  EXPECT_TRUE(renderer.RenderState().defaults);
  EXPECT_EQ(trace.str(),
            "src D3DBLENDCAPS_BOTHSRCALPHA\nsrc D3DPBLENDCAPS_BOTHINVSRCALPHA\nsrc D3DPBLENDCAPS_SRCALPHA\n"
            "src D3DPBLENDCAPS_INVSRCALPHA\ndest D3DPBLENDCAPS_SRCALPHA\ndest D3DPBLENDCAPS_INVSRCALPHA\n"
            "D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT\nNVIDIA card\n");

  m_caps = FullCaps();
  SetUp();
  EXPECT_EQ(MakeRenderer().RenderState().capabilityBits, CD3DRenderState::kAlphaTestUsable | CD3DRenderState::kProbed);
  EXPECT_EQ(m_device->State().render[D3DRS_ALPHAFUNC], D3DCMP_GREATER);
  // With GREATER and a reference of 63, alpha values from 64 up pass.
  EXPECT_EQ(m_device->State().render[D3DRS_ALPHAREF], 63u);
}

TEST_F(Renderer, TheSoftwareRendererHasItsSurfacesAndNoDeviceStates) {
  // Cleared before the renderer is made, so the empty log proves that creating it without a device
  // makes no device call.
  m_device->ClearLog();
  CRenderer3D& renderer = MakeRenderer(false);
  EXPECT_TRUE(m_device->Log().empty());
  EXPECT_EQ(renderer.RenderState().capabilityBits, 0u);
  EXPECT_EQ(renderer.RenderState().optionA, 0);
  EXPECT_EQ(renderer.RenderState().optionB, 1);
  EXPECT_FALSE(renderer.ZSurface().IsEmpty());
  EXPECT_EQ(renderer.ZSurface().format, CPixelFormat(PIXEL_Z32));
  EXPECT_TRUE(renderer.ColourSurface().IsCreated());
  // The colour surface has this format although the setup names a 32-bit display format.
  EXPECT_EQ(renderer.ColourSurface().format, CPixelFormat(PIXEL_R5G6B5));
}

// The statistics word of the active mode's pipeline: each reading gives the
// snapshot of the one before and keeps the count of draws since made; the
// other mode's pipeline counts nothing. The option byte lands on the
// active mode's pipeline.
TEST_F(Renderer, PipelineCounterAndOptionServeTheActiveMode) {
  CMesh3D mesh;
  ASSERT_TRUE(mesh.Build(MakeDbMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2}), kBuildRender));
  CCamera camera;
  meshtest::SetUpCamera(camera);
  // Behind the eye: every draw is counted and none reaches a surface.
  CFrame3D node(CFrame3D::Root(), C3DVector(0, 0, -50), CQuaternion(), 1.0f);
  for (const bool hardware : {false, true}) {
    SCOPED_TRACE(hardware ? "Direct3D" : "software");
    CRenderer3D& renderer = MakeRenderer(hardware);
    const auto draw = [&](int times) {
      for (int i = 0; i < times; ++i) renderer.ActiveDrawer().DrawMesh(camera, node, mesh, 0x700000);
    };
    // This reading returns 0 and takes a snapshot of 0. After three draws the next reading returns
    // that 0 and stores 3, and the one after returns 3. Two more draws bring the count to 5, which
    // again shows up one reading late.
    EXPECT_EQ(renderer.GetPipelineCounter(), 0u);
    draw(3);
    EXPECT_EQ(renderer.GetPipelineCounter(), 0u);
    EXPECT_EQ(renderer.GetPipelineCounter(), 3u);
    draw(2);
    EXPECT_EQ(renderer.GetPipelineCounter(), 3u);
    EXPECT_EQ(renderer.GetPipelineCounter(), 5u);
    renderer.SetPipelineOption(1);
    EXPECT_EQ(renderer.GetPipelineOption(), 1);
    // optionA follows the option under Direct3D alone; in software mode the option lands elsewhere
    // and optionA keeps its 0.
    EXPECT_EQ(renderer.RenderState().optionA, hardware ? 1 : 0);
  }
}
