// The hardware renderer end to end on a headless display: Direct3D offers
// the software device, which draws into the window's back buffer, and the
// flipped frame shows what it drew.
#include <gtest/gtest.h>

#include "../display/HeadlessDisplayFixture.h"
#include "render3d/ColorFilterQuad.h"
#include "render3d/Renderer3D.h"

namespace {

using HardwareRendererTest = HeadlessDisplayFixture;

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
  for (int y : {0, 47}) {
    for (int x : {0, 63}) EXPECT_EQ(frame.pixels[y * 64 + x] & 0xFFFFFF, 0x402010u) << x << ", " << y;
  }
}

}  // namespace
