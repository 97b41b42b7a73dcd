// Translucent rectangles in hardware mode: a quad through the 3D device that
// blends the colour by its alpha. For the colours the game draws them in
// (black at about half alpha) it gives the software blend's picture within
// the play-throughs' tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "RendererFixture.h"
#include "base/Rect.h"
#include "display/TranslucentRect.h"
#include "platform/d3d/SoftwareDevice.h"
#include "render3d/Direct3DTranslucentRect.h"

using namespace plat;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Every channel of every pixel within this many levels, as the tours compare.
constexpr int kTolerance = 8;

// Packs three ramps into red, green and blue with the top byte zero: pixel 1 is 0x070D1D. The odd
// factors carry each channel through all 256 levels, so bright and dark values both get blended.
uint32_t Pattern(size_t i) {
  return uint32_t((i * 7) & 0xFF) << 16 | uint32_t((i * 13) & 0xFF) << 8 | uint32_t((i * 29) & 0xFF);
}

// Compares the low three bytes only, so whatever a blend leaves in the unused top byte cannot
// count. The channels become int before the subtraction, as an unsigned difference would wrap when
// b is the larger.
int LargestChannelDifference(uint32_t a, uint32_t b) {
  int largest = 0;
  for (int shift : {0, 8, 16}) largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return largest;
}

// The device draws into the test's frame, which the drawer knows as its target.
class TranslucentRectDrawerTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    InstallDevice3D(std::make_unique<SoftwareDevice>(
        [this] { return RenderTarget{m_frame.data(), kWidth, kHeight, kWidth * 4, TargetLayout::Xrgb8888}; }));
    CDirectDraw::Driver(*CDirectDraw::DriverBegin());
    CDirect3D::SetDevice(&CDirect3D::Devices().front());
    for (size_t i = 0; i < m_frame.size(); ++i) m_frame[i] = m_software[i] = Pattern(i);
  }
  // Runs after the test's local drawer is destroyed, so the global pointer to it must be cleared
  // here for tests that leave it set.
  void TearDown() override {
    SetTranslucentRectDrawer(nullptr);
    RendererFixture::TearDown();
  }

  std::vector<uint32_t> m_frame = std::vector<uint32_t>(kWidth * kHeight);
  std::vector<uint32_t> m_software = std::vector<uint32_t>(kWidth * kHeight);
  // Both surfaces take the address of a vector's storage, so the vectors must be declared first
  // and never be resized.
  CMemorySurface m_target{kWidth, kHeight, CPixelFormat(PIXEL_X8R8G8B8), m_frame.data()};
  CMemorySurface m_softwareTarget{kWidth, kHeight, CPixelFormat(PIXEL_X8R8G8B8), m_software.data()};
};

TEST_F(TranslucentRectDrawerTest, TheGamesColoursLookAsInSoftwareAndOtherAlphasAreHonoured) {
  CDirect3DTranslucentRectDrawer drawer(MakeRenderer(true), m_target);
  const CRect rect(8, 4, 40, 30);
  struct Case {
    uint32_t colour;
    // One minus the alpha: 0x80 is 128, which leaves 127 of 255. The cases are all black, so the
    // source adds nothing to what is kept.
    double kept;  // of each channel inside, in hardware
    // Software halves whatever the alpha. A channel of 255 under 0x78 keeps 135 against 127, a
    // difference of 8 and just within the tolerance, while 0x40 keeps 191 and is 64 off.
    bool likeSoftware;
    const char* why;
  };
  const Case cases[] = {
      {0x80000000u, 127.0 / 255, true, "the text bands and hints"},
      {0x78000000u, 135.0 / 255, true, "the message box's dimming"},
      {0x40000000u, 191.0 / 255, false, "a quarter alpha keeps three quarters"},
      {0x00000000u, 1.0, false, "no alpha changes nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both buffers start afresh, since the case before has already blended into them.
    for (size_t i = 0; i < m_frame.size(); ++i) m_frame[i] = m_software[i] = Pattern(i);
    SetTranslucentRectDrawer(&drawer);
    DrawTranslucentRect(m_target, rect, c.colour);
    // Without a drawer the same call takes the software path, which gives the picture to compare
    // with.
    SetTranslucentRectDrawer(nullptr);
    DrawTranslucentRect(m_softwareTarget, rect, c.colour);
    int hardwareFromKept = 0, hardwareFromSoftware = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = size_t(y) * kWidth + x;
        // Right and bottom are exclusive: columns 8 to 39 and rows 4 to 29 are blended.
        if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) {
          ASSERT_EQ(m_frame[i] & 0xFFFFFF, Pattern(i)) << x << "," << y << ": outside the rectangle";
          continue;
        }
        const uint32_t p = Pattern(i);
        uint32_t kept = 0;
        // Adding 0.5 rounds to the nearest level: 200 * 127 / 255 is 99.6 and becomes 100.
        for (int shift : {0, 8, 16}) kept |= uint32_t((p >> shift & 0xFF) * c.kept + 0.5) << shift;
        hardwareFromKept = std::max(hardwareFromKept, LargestChannelDifference(m_frame[i], kept));
        hardwareFromSoftware = std::max(hardwareFromSoftware, LargestChannelDifference(m_frame[i], m_software[i]));
      }
    }
    EXPECT_LE(hardwareFromKept, 1);
    // Compares two truths, so a case marked false must go beyond the tolerance, not merely be
    // allowed to.
    EXPECT_EQ(hardwareFromSoftware <= kTolerance, c.likeSoftware) << hardwareFromSoftware;
  }
}

TEST_F(TranslucentRectDrawerTest, ASurfaceThatIsNotTheDevicesIsBlendedInSoftware) {
  // The drawer is tied to m_target when it is built. It is installed for the draw below, but the
  // surface passed there is another one.
  CDirect3DTranslucentRectDrawer drawer(MakeRenderer(true), m_target);
  SetTranslucentRectDrawer(&drawer);
  DrawTranslucentRect(m_softwareTarget, CRect(0, 0, 2, 1), 0x00000000u);
  EXPECT_EQ(m_software[0], (Pattern(0) >> 1) & 0x7F7F7F) << "the software blend, alpha or not";
  EXPECT_EQ(m_frame[0], Pattern(0)) << "the device's target untouched";
}

TEST_F(TranslucentRectDrawerTest, TheQuadIsOneBlendedDrawThatLeavesBlendingOff) {
  auto recording = std::make_unique<RecordingDevice>(m_caps);
  // Ownership goes to InstallDevice3D, so a plain pointer is kept to read the recording. This
  // device takes the place of SetUp's, and the driver and device are therefore selected again.
  RecordingDevice* device = recording.get();
  InstallDevice3D(std::move(recording));
  CDirectDraw::Driver(*CDirectDraw::DriverBegin());
  CDirect3D::SetDevice(&CDirect3D::Devices().front());
  CDirect3DTranslucentRectDrawer drawer(MakeRenderer(true), m_target);
  ASSERT_TRUE(drawer.Draw(m_target, CRect(8, 4, 40, 30), 0x80102030u));
  const auto draws = device->Draws();
  ASSERT_EQ(draws.size(), 1u);
  const DeviceState& state = draws[0]->state;
  EXPECT_EQ(state.Stage0(D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(state.render[D3DRS_ALPHABLENDENABLE], 1u);
  // With these factors the source is added in full and only the destination is scaled: a source
  // red of 16 at alpha 0x80 over 200 gives 16 + 200 * 127 / 255, about 116.
  EXPECT_EQ(state.render[D3DRS_SRCBLEND], D3DBLEND_ONE);
  EXPECT_EQ(state.render[D3DRS_DESTBLEND], D3DBLEND_INVSRCALPHA);
  EXPECT_EQ(state.render[D3DRS_ZWRITEENABLE], 0u);
  ASSERT_EQ(draws[0]->vertices.size(), 6u) << "one triangle list of two triangles";
  for (const TLVertex& vertex : draws[0]->vertices) {
    EXPECT_EQ(vertex.diffuse, 0x80102030u) << "the colour as the constant vertex colour";
    EXPECT_FLOAT_EQ(vertex.z, 0.9f);
    EXPECT_FLOAT_EQ(vertex.rhw, 0.1f);
  }
  // The checks above read the state captured with the draw; these read what the device is left
  // with afterwards, so that later draws do not inherit the blending.
  EXPECT_EQ(device->State().render[D3DRS_ALPHABLENDENABLE], 0u);
  EXPECT_EQ(device->State().render[D3DRS_ZWRITEENABLE], 1u);
}

}  // namespace
