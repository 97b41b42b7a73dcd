/*
 * Checks that a colour filter adds its tint to the frame with saturation, in memory or through a
 * device quad. A fake screen stands in for the display: the filter asks it for a back buffer and
 * whether it is hardware, and the spy surface and quad counter record what came of it. Most
 * software cases run through one helper that fills, tints and reads back a pixel. The 16-bit path
 * depends on blend tables shared by the whole process, so tests that rely on a layout build the
 * tables themselves or leave the wrong one behind on purpose.
 */
#include "display/ColorFilter.h"

#include <gtest/gtest.h>

#include <vector>

#include "SurfaceTestKit.h"

namespace {

// A display without a window: a spy back buffer and a record of the quads.
class CFakeScreen : public IColorFilterScreen {
 public:
  CFakeScreen(int format, bool hardware) : back(4, 3, CPixelFormat(format), 5), m_hardware(hardware) {}

  // Read afresh at every call, so a test can open the display or swap the buffer after the filter
  // was created. A closed screen gives null even when a replacement is set.
  CSurface* BackSurface() override { return open ? (replacement ? replacement : &back) : nullptr; }
  bool IsHardware() const override { return m_hardware; }
  void DrawAdditiveQuad(uint32_t argb) override {
    ++quads;
    quadColour = argb;
  }

  CSpySurface back;
  bool open = true;  // false: no display yet
  CSurface* replacement = nullptr;  // a back buffer of another mode
  int quads = 0;
  uint32_t quadColour = 0;

 private:
  bool m_hardware;
};

// Runs the whole software path on a uniform frame and returns its last pixel, (3, 2) of 4 by 3, so
// a tint that stops short of the final row or column shows up as a wrong value. It also expects
// the lock to be gone and the guards around the pixels to be unchanged.
uint32_t Tint(int format, uint32_t pixel, unsigned colour) {
  CFakeScreen screen(format, false);
  screen.back.FillWith(pixel);
  CColorFilter filter(screen);
  filter.Create(&colour);
  filter.Apply();
  EXPECT_TRUE(screen.back.GuardsIntact());
  EXPECT_FALSE(screen.back.IsLocked());
  return screen.back.Get(3, 2);
}

TEST(ColorFilter, SoftwarePathAddsWithSaturation) {
  const struct {
    int format;
    uint32_t pixel;
    unsigned colour;
    uint32_t expected;
  } cases[] = {
      {PIXEL_R5G6B5, 0x1234, 0, 0x1234},
      {PIXEL_R5G6B5, 0xFFFF, 0x00FFFFFF, 0xFFFF},
      {PIXEL_R5G6B5, 0x0000, 0x00080408, 0x0801},  // green 4 >> 3 adds nothing
      {PIXEL_R5G6B5, 0x0000, 0x00000800, 0x0040},  // green 1 lands as 2 in the 6-bit field
      {PIXEL_R5G6B5, 0xF000, 0xFF100000, 0xF800},  // alpha changes nothing; red saturates
      {PIXEL_R5G5B5, 0x0000, 0x00080808, 0x0421},
      {PIXEL_R5G5B5, 0x7C00, 0x00FF0000, 0x7C00},
      {PIXEL_X8R8G8B8, 0xAB102030, 0, 0xAB102030},
      {PIXEL_X8R8G8B8, 0xAB000000, 0x00FFFFFF, 0xABF8F8F8},  // at least 0xF8, fourth byte kept
      {PIXEL_X8R8G8B8, 0xAB102030, 0x00FFFFFF, 0xABFFFFFF},
      {PIXEL_X8R8G8B8, 0x00F0F0F0, 0xFF202020, 0x00FFFFFF},
  };
  // Worked example: 0xF000 holds red 30 of 31; a tint of red 0x10 adds 0x10 >> 3 = 2, and the sum
  // 32 is held at 31, giving 0xF800 with no carry out of the field.
  for (const auto& c : cases)
    EXPECT_EQ(Tint(c.format, c.pixel, c.colour), c.expected) << c.format << " " << std::hex << c.pixel;
}

TEST(ColorFilter, CreatedBeforeTheDisplayOpensTintsWithTablesOfTheBackBuffersLayout) {
  for (int format : {PIXEL_R5G6B5, PIXEL_R5G5B5}) {
    SCOPED_TRACE(format);
    // The tables are shared; leave them built for the other layout.
    BuildBlendTables(format == PIXEL_R5G6B5 ? 15 : 16);
    CFakeScreen screen(format, false);
    // With no back buffer at Create, the filter cannot learn the layout until Apply. Tables left
    // from the other layout would put the green and red steps in the wrong bits.
    screen.open = false;
    CColorFilter filter(screen);
    const unsigned colour = 0x00080808;
    filter.Create(&colour);
    screen.open = true;
    filter.Apply();
    EXPECT_EQ(screen.back.Get(3, 2), format == PIXEL_R5G6B5 ? 0x0841u : 0x0421u);
  }
}

TEST(ColorFilter, BackBufferOfAnotherModeIsTintedInItsOwnLayout) {
  // The work surface was made for the first mode; the frame is now in the
  // second one (no Release and Create came in between).
  const struct {
    int first, second;
    uint32_t pixel, expected;
  } cases[] = {
      {PIXEL_R5G6B5, PIXEL_X8R8G8B8, 0x00102030, 0x00182838},
      {PIXEL_X8R8G8B8, PIXEL_R5G6B5, 0x0000, 0x0841},
      {PIXEL_R5G6B5, PIXEL_R5G5B5, 0x0000, 0x0421},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    CFakeScreen screen(c.first, false);
    CColorFilter filter(screen);
    const unsigned colour = 0x00080808;
    filter.Create(&colour);
    // Size and row length differ from the first buffer as well as the format, so anything kept
    // from Create would leave pixels untinted or disturb the guards.
    CSpySurface other(6, 5, CPixelFormat(c.second), 7);
    other.FillWith(c.pixel);
    screen.replacement = &other;
    filter.Apply();
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(other.Get(x, y), c.expected) << x << "," << y;
    EXPECT_TRUE(other.GuardsIntact());
  }
}

TEST(ColorFilter, AddressableBackBufferIsTintedInPlaceUnderOneLock) {
  for (int format : {PIXEL_R5G6B5, PIXEL_X8R8G8B8}) {
    SCOPED_TRACE(format);
    CFakeScreen screen(format, false);
    CColorFilter filter(screen);
    const unsigned colour = 0x00080808;
    filter.Create(&colour);
    filter.Apply();
    EXPECT_EQ(screen.back.locks, 1) << "no copy out and back";
    // Both directions are needed because the sum starts from the pixel already there.
    EXPECT_EQ(screen.back.flagsAtLock, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
    EXPECT_EQ(screen.back.Get(0, 0), format == PIXEL_R5G6B5 ? 0x0841u : 0x00080808u);
    EXPECT_FALSE(screen.back.IsLocked());
  }
}

TEST(ColorFilter, HardwarePathHandsTheColourToTheDevice) {
  CFakeScreen screen(PIXEL_R5G6B5, true);
  screen.back.FillWith(0x1234);
  CColorFilter filter(screen);
  const unsigned colour = 0x80102030;
  filter.Create(&colour);
  const unsigned other = 0x00405060;
  // The later colour replaces the one given to Create, and the quad must carry it unchanged,
  // fourth byte included. The frame in memory stays as it was and is not even locked.
  filter.SetColor(&other);
  filter.Apply();
  EXPECT_EQ(screen.quads, 1);
  EXPECT_EQ(screen.quadColour, other);
  EXPECT_EQ(screen.back.Get(0, 0), 0x1234u);
  EXPECT_EQ(screen.back.locks, 0);
}

TEST(ColorFilter, OtherDepthsAreLeftAlone) {
  // A white tint would change either pixel if it were applied, so an equal value proves that the
  // filter passed these formats by.
  EXPECT_EQ(Tint(PIXEL_R8G8B8, 0x102030, 0x00FFFFFF), 0x102030u);
  EXPECT_EQ(Tint(134, 0x12, 0x00FFFFFF), 0x12u);
}

TEST(ColorFilter, AddColorSkipsRowPadding) {
  uint32_t pixels[2 * 3] = {0, 0, 7, 0, 0, 7};
  // The three amounts count steps of 8, in the order red, green, blue: 1, 2, 3 add 0x08, 0x10,
  // 0x18. The pitch of 3 is in pixels, so words 2 and 5 are padding.
  AddColor32(pixels, 1, 2, 3, 2, 2, 3);
  EXPECT_EQ(pixels[0], 0x00081018u);
  EXPECT_EQ(pixels[2], 7u);
  EXPECT_EQ(pixels[4], 0x00081018u);

  // The 16-bit routine needs tables of the 5-6-5 layout, and an earlier test may have left those
  // of 5-5-5.
  BuildBlendTables(16);
  uint16_t words[2 * 3] = {0, 0, 7, 0, 0, 7};
  AddColor16(words, 1, 1, 1, 2, 2, 3);
  EXPECT_EQ(words[0], 0x0841);
  EXPECT_EQ(words[2], 7);
  EXPECT_EQ(words[4], 0x0841);
}

TEST(ColorFilter, AddColor32TintsEveryPixelOfAnOddWidth) {
  // Pixels come in pairs on every display, but a block of any width is
  // tinted whole and nothing past its rows is touched.
  const struct {
    int width, height, pitch;
  } cases[] = {{1, 3, 1}, {3, 2, 4}, {5, 1, 5}, {7, 2, 8}};
  constexpr uint32_t kPadding = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, pitch " << c.pitch);
    // The extra word at the end catches a write past the last row when the pitch equals the width
    // and there is no padding to catch it.
    std::vector<uint32_t> pixels(static_cast<size_t>(c.pitch * c.height) + 1, kPadding);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) pixels[y * c.pitch + x] = 0xAB102030;
    AddColor32(pixels.data(), 1, 2, 3, c.width, c.height, c.pitch);
    for (int i = 0; i < static_cast<int>(pixels.size()); ++i) {
      // The first condition keeps the extra word out: with width 3, pitch 4 and height 2 it is
      // word 8, and 8 % 4 = 0 would otherwise count as a tinted column.
      const bool inside = i < c.pitch * c.height && i % c.pitch < c.width;
      EXPECT_EQ(pixels[i], inside ? 0xAB183048u : kPadding) << "word " << i;
    }
  }
}

}  // namespace
