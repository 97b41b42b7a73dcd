/*
 * Checks that a full-screen colour filter adds its colour to the back buffer. Two tests let a
 * software device draw into an array owned by the test and compare the pixels, in a 32-bit and a
 * 16-bit layout; there the device is installed and selected before the renderer is made. The third
 * reads the log of a recording device to check the state and vertices of the single draw, and the
 * state left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RendererFixture.h"
#include "platform/d3d/SoftwareDevice.h"
#include "render3d/ColorFilterQuad.h"

using namespace plat;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The filter over the software device drawing into a frame of the test.
class ColorFilterQuadTest : public RendererFixture {
 protected:
  // The callback reads m_layout and m_frame through this whenever the device calls it, so the
  // layout is stored before the device is installed. The pitch is in bytes: 64 pixels take 128 in
  // Rgb565 and 256 in Xrgb8888.
  void UseSoftwareDevice(TargetLayout layout) {
    m_layout = layout;
    InstallDevice3D(std::make_unique<SoftwareDevice>([this] {
      const int bytes = m_layout == TargetLayout::Rgb565 ? 2 : 4;
      return RenderTarget{m_frame.data(), kWidth, kHeight, kWidth * bytes, m_layout};
    }));
    CDirectDraw::Driver(*CDirectDraw::DriverBegin());
    CDirect3D::SetDevice(&CDirect3D::Devices().front());
  }

  std::vector<uint32_t> m_frame = std::vector<uint32_t>(kWidth * kHeight);
  TargetLayout m_layout = TargetLayout::Xrgb8888;
};

}  // namespace

TEST_F(ColorFilterQuadTest, TheQuadAddsTheColourToEveryPixelSaturating) {
  UseSoftwareDevice(TargetLayout::Xrgb8888);
  // Even pixels have room for both additions, such as red 0x10 + 0x20 + 0x20 = 0x50. Odd ones
  // start at 0xF0, pass 0xFF and must clamp rather than wrap or carry into the next channel.
  for (size_t i = 0; i < m_frame.size(); ++i) m_frame[i] = i % 2 ? 0x00F0F0F0 : 0x00102030;
  CRenderer3D& renderer = MakeRenderer(true);
  CColorFilterQuad screen(renderer);
  CColorFilter filter(screen);
  for (uint32_t colour : {0x00000000u, 0x80203040u, 0xFF203040u}) {
    filter.Create(&colour);
    filter.Apply();
  }
  // Colour 0 changed nothing; each of the two others added 0x203040,
  // whatever its alpha byte.
  for (size_t i = 0; i < m_frame.size(); ++i) {
    ASSERT_EQ(m_frame[i], i % 2 ? 0x00FFFFFFu : 0x005080B0u) << "pixel " << i;
  }
}

TEST_F(ColorFilterQuadTest, SixteenBitBackBuffersAreTintedToo) {
  UseSoftwareDevice(TargetLayout::Rgb565);
  auto* pixels = reinterpret_cast<uint16_t*>(m_frame.data());
  // Two-byte pixels take up only the first half of m_frame.
  std::fill(pixels, pixels + kWidth * kHeight, uint16_t{0x0841});  // red 1, green 2, blue 1
  CRenderer3D& renderer = MakeRenderer(true);
  CColorFilterQuad screen(renderer);
  CColorFilter filter(screen);
  const unsigned colour = 0x00080408;
  filter.Create(&colour);
  filter.Apply();
  // The device adds in eight bits per channel: 8 is one step of the 5-bit
  // red and blue, 4 one step of the 6-bit green.
  for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(pixels[i], 0x1062) << "pixel " << i;
}

TEST_F(ColorFilterQuadTest, TheQuadIsOneAdditiveDrawAndLeavesBlendingOff) {
  CRenderer3D& renderer = MakeRenderer(true);
  CColorFilterQuad screen(renderer);
  EXPECT_TRUE(screen.IsHardware());
  m_device->ClearLog();
  screen.DrawAdditiveQuad(0x40102030);
  const auto draws = m_device->Draws();
  ASSERT_EQ(draws.size(), 1u);
  const DeviceState& state = draws[0]->state;
  EXPECT_EQ(state.Stage0(D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(state.render[D3DRS_ALPHABLENDENABLE], 1u);
  EXPECT_EQ(state.render[D3DRS_ZWRITEENABLE], 0u);
  EXPECT_EQ(state.render[D3DRS_SRCBLEND], D3DBLEND_ONE);
  EXPECT_EQ(state.render[D3DRS_DESTBLEND], D3DBLEND_ONE);
  ASSERT_NE(state.texture, nullptr);
  // Two triangles that share the diagonal from (0,0) to (64,48). They must not overlap, since
  // additive blending would tint a pixel covered twice by double the colour.
  const std::vector<float> corners = {0, 0, 64, 0, 64, 48, 64, 48, 0, 0, 0, 48};
  ASSERT_EQ(draws[0]->vertices.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(draws[0]->vertices[i].x, corners[2 * i]);
    EXPECT_EQ(draws[0]->vertices[i].y, corners[2 * i + 1]);
    EXPECT_EQ(draws[0]->vertices[i].diffuse, 0x40102030u);
    EXPECT_EQ(draws[0]->vertices[i].rhw, 0.5f);
  }
  EXPECT_EQ(m_device->State().render[D3DRS_ALPHABLENDENABLE], 0u);
  EXPECT_EQ(m_device->State().render[D3DRS_ZWRITEENABLE], 1u);
  EXPECT_EQ(m_device->State().texture, nullptr) << "the released texture is no longer bound";
}
