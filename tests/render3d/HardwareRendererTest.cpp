// The hardware renderer end to end on a headless display: Direct3D offers
// the software device, which draws into the window's back buffer, and the
// flipped frame shows what it drew.
#include <gtest/gtest.h>

#include <cstring>

#include "../display/HeadlessDisplayFixture.h"
#include "render3d/ColorFilterQuad.h"
#include "render3d/Renderer3D.h"

namespace {

using HardwareRendererTest = HeadlessDisplayFixture;

// The filter is drawn into the back buffer, so the frame has nothing to show until Flip; LastFrame
// is read only after FlipCount confirms that one was shown.
TEST_F(HardwareRendererTest, TheOfferedDeviceDrawsIntoTheBackBufferThatIsShown) {
  ASSERT_FALSE(CDirect3D::Devices().empty());
  CDirect3D::SetDevice(&CDirect3D::Devices().front());
  CDirectDrawWindow& window = OpenWindow(64, 48, CPixelFormat(PIXEL_R5G6B5), 0);
  CRenderer3D renderer;
  CRendererSetup setup;
  setup.device = CDirect3D::Device();
  setup.screenWidth = 64;
  setup.screenHeight = 48;
  setup.displayFormat = CDirectDrawWindow::BackSurface.format;
  renderer.InitDevice(setup);
  CColorFilterQuad screen(renderer);
  CColorFilter filter(screen);
  const unsigned colour = 0x00402010;
  filter.Create(&colour);
  filter.Apply();
  window.Flip();
  ASSERT_EQ(m_display->FlipCount(), 1);
  const auto& frame = m_display->LastFrame();
  ASSERT_EQ(frame.width, 64);
  // The four corner pixels stand for the whole screen: a quad one column or row short would miss
  // at least one of them.
  for (int y : {0, 47}) {
    for (int x : {0, 63}) EXPECT_EQ(frame.pixels[y * 64 + x] & 0xFFFFFF, 0x402010u) << x << ", " << y;
  }
}

// Draws a full-screen flat quad at depth z through the device.
void DrawQuad(plat::IDevice3D& device, float z, uint32_t colour) {
  using namespace plat;
  // Selecting the second argument, the diffuse colour, makes the vertex colour reach the pixel
  // unmixed, whatever an earlier draw left in the stage.
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.SetTexture(0, nullptr);
  const TLVertex a{0, 0, z, 1, colour}, b{64, 0, z, 1, colour}, c{64, 48, z, 1, colour}, d{0, 48, z, 1, colour};
  // Two triangles, a b c and c a d, share the diagonal from (0, 0) to (64, 48).
  const TLVertex list[6] = {a, b, c, c, a, d};
  device.BeginScene();
  device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, list, 6, 0);
  device.EndScene();
}

TEST_F(HardwareRendererTest, TheWindowsClearReachesTheDevicesDepthBuffer) {
  CDirect3D::SetDevice(&CDirect3D::Devices().front());
  plat::IDevice3D& device = *CDirect3D::Device();
  CDirectDrawWindow& window = OpenWindow(64, 48, CPixelFormat(PIXEL_R5G6B5), DISPLAY_3D);
  ASSERT_TRUE(CDirect3DViewport::Exists());
  // Without the depth test the quad at 0.9 would paint over the one at 0.5 whatever the depth
  // buffer held.
  device.SetRenderState(plat::D3DRS_ZENABLE, 1);
  const auto pixel = [] {
    CSurfaceLock lock(CDirectDrawWindow::BackSurface, SURFACE_LOCK_READ);
    uint32_t value;
    // Reads the pixel in column 10 of row 10 as four bytes; the mask then drops the top byte,
    // which the expected colours leave out.
    std::memcpy(&value, CDirectDrawWindow::BackSurface.Row(10) + 10 * 4, 4);
    return value & 0xFFFFFF;
  };
  window.Clear(0x00112233, false);
  EXPECT_EQ(pixel(), 0x112233u);
  DrawQuad(device, 0.5f, 0xFF0000FF);
  DrawQuad(device, 0.9f, 0xFF00FF00);
  EXPECT_EQ(pixel(), 0x0000FFu) << "the farther quad is hidden";
  window.Clear(0, true);
  EXPECT_EQ(pixel(), 0x0000FFu) << "a z-only clear keeps the picture";
  // The same quad that lost against 0.5 above now passes, which shows that the clear reset the
  // stored depth.
  DrawQuad(device, 0.9f, 0xFF00FF00);
  EXPECT_EQ(pixel(), 0x00FF00u) << "and lets the next frame through";
}

}  // namespace
