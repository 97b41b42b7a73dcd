/*
 * Tests the copying, converting, stretching and shrinking of surfaces between pixel formats. Most
 * tests fill a source with one pixel value and the destination with a marker, run one routine,
 * then compare each destination pixel, so that both a wrong value and a write outside the area
 * show up. The spy surfaces also count locks, note their order and flags, and keep guards around
 * their pixels. Expected values are written as raw pixels in the destination's format.
 */
#include "display/Blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "SurfaceTestKit.h"
#include "display/Draw.h"

namespace {

// Marks destination pixels that no copy has written.
constexpr uint32_t kUntouched = 0x5A5A5A5A;

// Gives the bit pattern of a float, which is how a pixel of a floating depth surface is stored.
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Cuts a value to the surface's pixel size, as a narrower pixel cannot hold the whole marker: in
// 16 bits 0x5A5A5A5A is read back as 0x5A5A. Sizes of 32 and up are returned unchanged, since
// shifting a 32-bit value by 32 is undefined.
uint32_t Masked(uint32_t value, const CSurface& surface) {
  const int bits = static_cast<int>(surface.format.bitsPerPixel);
  return bits >= 32 ? value : value & ((1u << bits) - 1);
}

// A 4x3 source with an odd pitch and a 5x4 bottom-up destination: the copy
// must fill the common 4x3 area exactly and nothing else.
struct CPair {
  CSpySurface source;
  CSpySurface destination;

  // The pitches differ from the widths, 5 for 4 and -7 for 5, so code that takes the width for the
  // row step, or assumes rows go downwards, lands on wrong pixels.
  CPair(int from, int to, uint32_t sourcePixel)
      : source(4, 3, CPixelFormat(from), 5), destination(5, 4, CPixelFormat(to), -7) {
    source.FillWith(sourcePixel);
    destination.FillWith(kUntouched);
  }

  // Column 4 and row 3 lie outside the common area and must still hold the marker.
  void ExpectArea(uint32_t expected) const {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool inside = x < 4 && y < 3;
        EXPECT_EQ(destination.Get(x, y), Masked(inside ? expected : kUntouched, destination))
            << "at " << x << "," << y;
      }
    EXPECT_TRUE(destination.GuardsIntact());
    EXPECT_TRUE(source.GuardsIntact());
  }
};

// The formats are given by number. The pixel is in the source's layout and the expected value in
// the destination's.
struct CConversion {
  int from, to;
  uint32_t pixel, expected;
};

// One case per (source bits, destination bits) pair of the RGB family, plus
// the alpha rules.
const CConversion kRgbPairs[] = {
    {134, 135, 0xE0, 0x03},                                    // 8 -> 8: r3g3b2 red into b3g3r2
    {134, PIXEL_R5G6B5, 0xFF, 0xE718},                         // 8 -> 16
    {134, PIXEL_R8G8B8, 0x1C, 0x00E000},                       // 8 -> 24
    {134, PIXEL_A8R8G8B8, 0x03, 0xFF0000C0},                   // 8 -> 32, opaque alpha added
    {PIXEL_R5G6B5, 134, 0xFFFF, 0xFF},                         // 16 -> 8
    {PIXEL_R5G6B5, PIXEL_A1R5G5B5, 0xF81F, 0xFC1F},            // 16 -> 16
    {PIXEL_R5G6B5, PIXEL_B8G8R8, 0xFFFF, 0xF8FCF8},            // 16 -> 24
    {PIXEL_R5G6B5, PIXEL_X8R8G8B8, 0xFFFF, 0x00F8FCF8},        // 16 -> 32: new low bits stay zero
    {PIXEL_R8G8B8, 134, 0xFF0000, 0xE0},                       // 24 -> 8
    {PIXEL_R8G8B8, PIXEL_R5G6B5, 0x332211, 0x3102},            // 24 -> 16: bytes 11 22 33
    {PIXEL_R8G8B8, PIXEL_B8G8R8, 0x123456, 0x563412},          // 24 -> 24
    {PIXEL_R8G8B8, PIXEL_A8R8G8B8, 0x123456, 0xFF123456},      // 24 -> 32
    {PIXEL_X8R8G8B8, 134, 0x0000FF00, 0x1C},                   // 32 -> 8
    {PIXEL_A8R8G8B8, PIXEL_A1R5G5B5, 0x80FF0000, 0xFC00},      // 32 -> 16, both with alpha
    {PIXEL_A8R8G8B8, PIXEL_R8G8B8, 0x80123456, 0x123456},      // 32 -> 24, alpha dropped
    {PIXEL_X8R8G8B8, PIXEL_A8R8G8B8, 0x00123456, 0xFF123456},  // 32 -> 32
    {PIXEL_A4R4G4B4, PIXEL_X8R8G8B8, 0x8F80, 0x00F08000},      // source alpha: none written
};

// Channels are cut or shifted, not rounded or scaled. White 0xFFFF in 5-6-5 gives 31 * 8 = 0xF8
// and 63 * 4 = 0xFC, so 0xF8FCF8. The other way, 0x332211 keeps 6, 8 and 2, which pack to 0x3000 +
// 0x100 + 2 = 0x3102.
TEST(ConvertSurface, ConvertsEveryRgbPairOverTheCommonArea) {
  for (const CConversion& c : kRgbPairs) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    CPair pair(c.from, c.to, c.pixel);
    CopySurface(pair.destination, pair.source);
    pair.ExpectArea(c.expected);
    EXPECT_EQ(pair.source.locks, 1);
    EXPECT_EQ(pair.destination.locks, 1);
    EXPECT_EQ(pair.destination.flagsAtLock, SURFACE_LOCK_WRITE);
    EXPECT_EQ(pair.source.flagsAtLock, SURFACE_LOCK_READ);
    EXPECT_FALSE(pair.destination.IsLocked());
    EXPECT_FALSE(pair.source.IsLocked());
  }
}

TEST(ConvertSurface, LocksAndUnlocksDestinationThenSourceThenPalette) {
  CSpySurface palette(256, 1, CPixelFormat(PIXEL_X8R8G8B8), 256);
  CPair pair(PIXEL_PALETTE8, PIXEL_X8R8G8B8, 1);
  CopySurfacePalette(pair.destination, pair.source, palette);
  EXPECT_LT(pair.destination.lockTurn, pair.source.lockTurn);
  EXPECT_LT(pair.source.lockTurn, palette.lockTurn);
  // The three surfaces are held together: none is released until the last is locked. They are then
  // released in the order they were locked, not in reverse.
  EXPECT_LT(palette.lockTurn, pair.destination.unlockTurn);
  EXPECT_LT(pair.destination.unlockTurn, pair.source.unlockTurn);
  EXPECT_LT(pair.source.unlockTurn, palette.unlockTurn);
  EXPECT_EQ(palette.flagsAtLock, SURFACE_LOCK_READ);
  EXPECT_EQ(palette.flagsAtUnlock, 0u);
}

TEST(ConvertSurface, ColourKeyClearsMatchingPixelsUnlessTheSourceHasAlpha) {
  CPair keyed(PIXEL_R5G6B5, PIXEL_A8R8G8B8, 0x1234);
  keyed.source.Put(1, 1, 0xF81F);
  CopySurfaceColorKey(keyed.destination, keyed.source, 0xF81F);
  EXPECT_EQ(keyed.destination.Get(1, 1), 0u);
  // Pixel 0x1234 holds red 2, green 17 and blue 20, which become 0x10, 0x44 and 0xA0 under an
  // opaque alpha.
  EXPECT_EQ(keyed.destination.Get(0, 0), 0xFF1044A0u);

  CPair alpha(PIXEL_A4R4G4B4, PIXEL_A8R8G8B8, 0xF81F);
  // All source pixels equal the key here, yet they are converted as usual, because a source with
  // alpha ignores the key. Each 4-bit channel moves to the upper half of its byte.
  CopySurfaceColorKey(alpha.destination, alpha.source, 0xF81F);
  alpha.ExpectArea(0xF08010F0);
}

TEST(ConvertSurface, EqualFormatsCopyRawRowByRowOrAsOneBlock) {
  CPair rows(PIXEL_R8G8B8, PIXEL_R8G8B8, 0x123456);
  CopySurface(rows.destination, rows.source);
  rows.ExpectArea(0x123456);

  // Here both surfaces have the same size and default pitch, unlike the pair above, whose rows lie
  // at different distances. The 12 pixels of 2 bytes make the 24 bytes compared.
  CMemorySurface from(4, 3, CPixelFormat(PIXEL_R5G6B5)), to(4, 3, CPixelFormat(PIXEL_R5G6B5));
  for (int i = 0; i < 12; ++i) static_cast<uint16_t*>(from.pixels)[i] = static_cast<uint16_t>(i * 0x1111);
  CopySurface(to, from);
  EXPECT_EQ(std::memcmp(to.pixels, from.pixels, 24), 0);
}

TEST(ConvertSurface, UnsupportedPairsCopyNothing) {
  const int pairs[][2] = {{PIXEL_DXT1, PIXEL_R5G6B5}, {PIXEL_R5G6B5, PIXEL_D16}, {158, PIXEL_R5G6B5}};
  for (const auto& p : pairs) {
    CPair pair(p[0], p[1], 0xFFFF);
    CopySurface(pair.destination, pair.source);
    pair.ExpectArea(kUntouched);
  }
  // An RGB format described by its masks alone, with 15 bits per pixel, is refused like the
  // compressed and depth formats above.
  CSpySurface fifteen(4, 3, CPixelFormat(15, PF_RGB, 0, 0x7C00, 0x3E0, 0x1F, 0), 4);
  CPair pair(PIXEL_R5G6B5, PIXEL_R5G6B5, 0);
  pair.destination.FillWith(kUntouched);
  CopySurface(pair.destination, fifteen);
  pair.ExpectArea(kUntouched);
}

TEST(ConvertSurface, SurfacesLockedByTheCallerAreUsedInPlaceAndStayLocked) {
  CPair pair(PIXEL_R5G6B5, PIXEL_X8R8G8B8, 0xFFFF);
  LockForTest(pair.source);
  LockForTest(pair.destination);
  CopySurface(pair.destination, pair.source);
  // The single lock is the test's own: the copy neither locks again nor unlocks, so the caller
  // remains responsible for releasing both surfaces.
  EXPECT_EQ(pair.source.locks, 1);
  EXPECT_EQ(pair.source.unlocks, 0);
  EXPECT_TRUE(pair.source.IsLocked());
  EXPECT_EQ(pair.destination.unlocks, 0);
  pair.ExpectArea(0x00F8FCF8);
}

// A 256-entry palette of mid grey, the one colour every format keeps exactly.
struct CPalettePair {
  CSpySurface palette;
  CPair images;

  // The image is filled with index 5, so a palette narrower than 6 entries has no colour for it.
  // The palette's pitch of 257 differs from its usual width.
  CPalettePair(int paletteFormat, int to, uint32_t paletteWidth)
      : palette(paletteWidth, 1, CPixelFormat(paletteFormat), 257), images(PIXEL_PALETTE8, to, 5) {
    const uint32_t grey = 0xFF808080;
    // The grey is converted to the palette's own format first, so the same test works for 16, 24
    // and 32-bit palettes.
    palette.FillWith(ColorToPixel(palette.format, &grey));
  }
};

TEST(ConvertSurface, PalettedSourceGoesThroughEveryPaletteAndDestinationSize) {
  const struct {
    int to;
    uint32_t grey;
  } destinations[] = {{134, 0x92}, {PIXEL_A1R5G5B5, 0xC210}, {PIXEL_R8G8B8, 0x808080}, {PIXEL_X8R8G8B8, 0x808080}};
  for (int paletteFormat : {PIXEL_R5G6B5, PIXEL_B8G8R8, PIXEL_A8R8G8B8}) {
    for (const auto& d : destinations) {
      SCOPED_TRACE(testing::Message() << paletteFormat << " -> " << d.to);
      CPalettePair pair(paletteFormat, d.to, 256);
      CopySurfacePalette(pair.images.destination, pair.images.source, pair.palette);
      pair.images.ExpectArea(d.grey);
      EXPECT_EQ(pair.palette.locks, 1);
      EXPECT_FALSE(pair.palette.IsLocked());
    }
  }
}

TEST(ConvertSurface, PaletteOtherThan16_24Or32BitsCopiesNothing) {
  const CPixelFormat formats[] = {CPixelFormat(134), CPixelFormat(20, PF_RGB, 0, 0xFC000, 0x3F00, 0xFF, 0)};
  for (const CPixelFormat& format : formats) {
    SCOPED_TRACE(format.bitsPerPixel);
    CSpySurface palette(256, 1, format, 256);
    CPair images(PIXEL_PALETTE8, PIXEL_X8R8G8B8, 5);
    CopySurfacePalette(images.destination, images.source, palette);
    images.ExpectArea(kUntouched);
  }
}

TEST(ConvertSurface, PaletteIndexZeroIsTransparentUnlessFormatsMatch) {
  CPalettePair into1555(PIXEL_B8G8R8, PIXEL_A1R5G5B5, 256);
  // Index 0 has a grey entry like the others, so a zero result comes from the index and not from
  // the palette.
  into1555.images.source.Put(2, 1, 0);
  CopySurfacePalette(into1555.images.destination, into1555.images.source, into1555.palette);
  EXPECT_EQ(into1555.images.destination.Get(2, 1), 0u);
  EXPECT_EQ(into1555.images.destination.Get(0, 0), 0xC210u);

  CPalettePair same(PIXEL_B8G8R8, PIXEL_B8G8R8, 256);
  same.images.source.Put(2, 1, 0);
  CopySurfacePalette(same.images.destination, same.images.source, same.palette);
  // When palette and destination share a format, index 0 is copied like any other entry.
  same.images.ExpectArea(0x808080);

  CPalettePair keyed(PIXEL_B8G8R8, PIXEL_A1R5G5B5, 256);
  keyed.images.source.Put(3, 2, 7);
  // Here the caller names index 7 as the transparent one.
  CopySurfacePaletteColorKey(keyed.images.destination, keyed.images.source, keyed.palette, 7);
  EXPECT_EQ(keyed.images.destination.Get(3, 2), 0u);
  EXPECT_EQ(keyed.images.destination.Get(0, 0), 0xC210u);
}

TEST(ConvertSurface, IndexWithoutPaletteEntryGivesTheZeroPixel) {
  // Four entries make 3 the last valid index. Index 4 is the first beyond the end and 255 the
  // largest an 8-bit pixel can hold; both must give zero without reading past the row.
  CPalettePair pair(PIXEL_X8R8G8B8, PIXEL_X8R8G8B8, 4);
  pair.images.source.Put(1, 0, 3);
  pair.images.source.Put(2, 0, 4);
  pair.images.source.Put(3, 0, 255);
  CopySurfacePalette(pair.images.destination, pair.images.source, pair.palette);
  EXPECT_EQ(pair.images.destination.Get(1, 0), 0x808080u);
  EXPECT_EQ(pair.images.destination.Get(2, 0), 0u);
  EXPECT_EQ(pair.images.destination.Get(3, 0), 0u);
  EXPECT_TRUE(pair.palette.GuardsIntact());
}

TEST(ConvertSurface, PaletteWithoutRowsHasNoEntries) {
  // A palette 256 wide but 0 high: its first row is not there to be read.
  CPalettePair pair(PIXEL_X8R8G8B8, PIXEL_X8R8G8B8, 256);
  CSpySurface empty(256, 0, CPixelFormat(PIXEL_X8R8G8B8), 256);
  CopySurfacePalette(pair.images.destination, pair.images.source, empty);
  pair.images.ExpectArea(0);
}

TEST(ConvertDepth, FloatDepthsBecomeIntegerOrFloatingDepths) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Z16 scales by 65535 and cuts, so 0.5 gives 32767. Z32 scales by 2^31. D16 takes the value on
  // that same 2^31 scale and stores its highest bit's position in the top 5 bits and the next 11
  // bits below: 0.75 has position 30 and fraction one half, so 0xF000 + 0x400 = 0xF400. The small
  // depth is 5 on that scale, position 2 and fraction a quarter, so 0x1000 + 0x200 = 0x1200.
  const struct {
    int to;
    float depth;
    uint32_t expected;
  } cases[] = {
      {PIXEL_Z16, 0.5f, 32767},      {PIXEL_Z32, 0.5f, 0x40000000}, {PIXEL_Z32, 1.0f, 0x80000000},
      {PIXEL_D16, 0.5f, 0xF000},     {PIXEL_D16, 0.75f, 0xF400},    {PIXEL_D16, 1.0f, 0xF800},
      {PIXEL_D16, 0.0f, 0},          {PIXEL_D16, 5.0f / 2147483648.0f, 0x1200},
      // Out of range depths are clamped before they become integers.
      {PIXEL_Z16, 1.5f, 65535},      {PIXEL_Z32, -2.0f, 0},         {PIXEL_Z32, 1e30f, 0x80000000},
      {PIXEL_Z16, nan, 0},           {PIXEL_D16, 7.0f, 0xF800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to << " " << c.depth);
    CPair pair(PIXEL_D32, c.to, FloatBits(c.depth));
    CopySurface(pair.destination, pair.source);
    pair.ExpectArea(c.expected);
  }
}

TEST(ConvertDepth, IntegerToIntegerAndOtherSizesCopyNothing) {
  // The value 0x3F000000 is nonzero and a valid float depth of 0.5, so an untouched destination
  // means that no conversion took place.
  const int pairs[][2] = {{PIXEL_Z32, PIXEL_Z16}, {PIXEL_D16, PIXEL_Z16}, {PIXEL_D32, 162 /* d24 */}};
  for (const auto& p : pairs) {
    CPair pair(p[0], p[1], 0x3F000000);
    CopySurface(pair.destination, pair.source);
    pair.ExpectArea(kUntouched);
  }
}

TEST(ConvertDepth, IntegerDepthsBecomeFloatingDepthsByTheirValue) {
  // z32 holds depth x 2^31: a depth gives the same d16 pixel whether it
  // comes as a float or through z32.
  for (float depth : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 5.0f / 2147483648.0f}) {
    SCOPED_TRACE(depth);
    CPair toInteger(PIXEL_D32, PIXEL_Z32, FloatBits(depth));
    CopySurface(toInteger.destination, toInteger.source);
    CPair direct(PIXEL_D32, PIXEL_D16, FloatBits(depth));
    CopySurface(direct.destination, direct.source);
    // Takes the z32 pixel made above as its source, then compares the result with the direct
    // conversion.
    CPair viaInteger(PIXEL_Z32, PIXEL_D16, toInteger.destination.Get(0, 0));
    CopySurface(viaInteger.destination, viaInteger.source);
    viaInteger.ExpectArea(direct.destination.Get(0, 0));
  }
  // The integer 0x3F000000 has its highest bit at position 29 and a fraction of 0.96875, so 0xE800
  // + 0x7C0 = 0xEFC0. Read as a float it would be 0.5 and give 0xF000.
  const struct {
    int to;
    uint32_t value, expected;
    const char* why;
  } cases[] = {
      {PIXEL_D16, 0x40000000, 0xF000, "half depth"},
      {PIXEL_D16, 0x3F000000, 0xEFC0, "an integer, not the float its bits would spell"},
      {PIXEL_D16, 0xFFFFFFFF, 0xF800, "past the far plane it is clamped"},
      {PIXEL_D32, 0x40000000, kUntouched, "only 16-bit floating depths are made"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CPair pair(PIXEL_Z32, c.to, c.value);
    CopySurface(pair.destination, pair.source);
    pair.ExpectArea(c.expected);
  }
}

// Source pixel (x, y) of a 4x4 x8r8g8b8 image holds y * 16 + x.
void FillCoordinates(CSpySurface& surface) {
  // In hexadecimal a pixel reads as row, then column: 0x21 is row 2, column 1.
  for (uint32_t y = 0; y < surface.height; ++y)
    for (uint32_t x = 0; x < surface.width; ++x) surface.Put(x, y, y * 16 + x);
}

TEST(StretchSurface, PicksTheNearestPixelByCentres) {
  CSpySurface source(4, 4, CPixelFormat(PIXEL_X8R8G8B8), 5);
  FillCoordinates(source);
  CSpySurface halved(2, 2, CPixelFormat(PIXEL_X8R8G8B8), 3);
  // Rectangles include their last row and column, so 0 to 3 is four pixels. At half size the
  // centre of pixel 0 falls at 0.5 * 2 = 1 and that of pixel 1 at 1.5 * 2 = 3, hence 0x11 and
  // 0x33.
  ASSERT_TRUE(StretchSurface(halved, CRect(0, 0, 1, 1), source, CRect(0, 0, 3, 3)));
  EXPECT_EQ(halved.Get(0, 0), 0x11u);
  EXPECT_EQ(halved.Get(1, 1), 0x33u);

  CSpySurface doubled(4, 4, CPixelFormat(PIXEL_X8R8G8B8), -4);
  ASSERT_TRUE(StretchSurface(doubled, CRect(0, 0, 3, 3), source, CRect(2, 2, 3, 3)));
  // At double size the centres fall 0.25, 0.75, 1.25 and 1.75 pixels into the source rectangle,
  // which starts at 2, so each source pixel appears twice.
  const uint32_t columns[] = {2, 2, 3, 3};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(doubled.Get(x, y), columns[y] * 16 + columns[x]);
  EXPECT_TRUE(doubled.GuardsIntact());
}

// An unscaled copy between the frame formats (the 3D colour surface and the
// back surface) converts rows; it must keep the channel rule and the opaque
// alpha, start at both rectangles' corners and write their width exactly,
// past one vector of pixels and its tail.
TEST(StretchSurface, UnscaledCopiesBetweenFormatsKeepTheChannelRule) {
  const CConversion cases[] = {
      {PIXEL_R5G6B5, PIXEL_A8R8G8B8, 0xF81F, 0xFFF800F8},
      {PIXEL_R5G5B5, PIXEL_A8R8G8B8, 0x7C1F, 0xFFF800F8},
      {PIXEL_A8R8G8B8, PIXEL_R5G6B5, 0xFF123456, 0x11AA},
      {PIXEL_X8R8G8B8, PIXEL_R5G5B5, 0x00123456, 0x08CA},
  };
  for (const CConversion& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    CSpySurface source(21, 2, CPixelFormat(c.from), 23);
    source.FillWith(0);
    // Just the 19 pixels inside the source rectangle hold the colour. Columns 0 and 20 stay zero,
    // so a copy that starts or ends one pixel off gives a wrong value.
    for (int x = 1; x < 20; ++x) source.Put(x, 1, c.pixel);
    CSpySurface destination(22, 3, CPixelFormat(c.to), -24);
    destination.FillWith(kUntouched);
    ASSERT_TRUE(StretchSurface(destination, CRect(2, 1, 20, 1), source, CRect(1, 1, 19, 1)));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 22; ++x) {
        const bool inside = y == 1 && x >= 2 && x <= 20;
        EXPECT_EQ(destination.Get(x, y), Masked(inside ? c.expected : kUntouched, destination))
            << "at " << x << "," << y;
      }
    EXPECT_TRUE(destination.GuardsIntact());
  }
}

TEST(StretchSurface, LockedAndUnlockedSurfacesGiveTheSameResult) {
  for (bool heldLocked : {false, true}) {
    SCOPED_TRACE(heldLocked);
    CSpySurface source(4, 3, CPixelFormat(PIXEL_R5G6B5), 5);
    source.FillWith(0xFFFF);
    source.Put(1, 0, 0xF800);
    CSpySurface destination(3, 3, CPixelFormat(PIXEL_A8R8G8B8), 7);
    if (heldLocked) {
      LockForTest(source);
      LockForTest(destination);
    }
    // Four by three pixels shrink to two by two. The first target pixel samples column 1 and row
    // 0, the red one; the last samples column 3 and row 2, which is white.
    ASSERT_TRUE(StretchSurface(destination, CRect(1, 1, 2, 2), source, CRect(0, 0, 3, 2)));
    EXPECT_EQ(destination.Get(0, 0), 0u);
    EXPECT_EQ(destination.Get(1, 1), 0xFFF80000u);
    EXPECT_EQ(destination.Get(2, 2), 0xFFF8FCF8u);
    // One lock in either case: the routine's own, or the one the test took beforehand.
    EXPECT_EQ(source.locks, 1);
    EXPECT_EQ(source.IsLocked(), heldLocked);
  }
}

TEST(StretchSurface, RectanglesOutsideTheSurfacesCopyNothing) {
  CSpySurface source(4, 3, CPixelFormat(PIXEL_R5G6B5), 4);
  CSpySurface destination(4, 3, CPixelFormat(PIXEL_R5G6B5), 4);
  destination.FillWith(0x1111);
  const CRect whole(0, 0, 3, 2);
  // The refusals are, in turn, a left edge below zero, a right edge one past the last column, and
  // a rectangle whose right edge lies before its left.
  EXPECT_FALSE(StretchSurface(destination, CRect(-1, 0, 3, 2), source, whole));
  EXPECT_FALSE(StretchSurface(destination, whole, source, CRect(0, 0, 4, 2)));
  EXPECT_FALSE(StretchSurface(destination, CRect(2, 0, 1, 2), source, whole));
  CSpySurface depth(4, 3, CPixelFormat(PIXEL_D16), 4);
  EXPECT_FALSE(StretchSurface(destination, whole, depth, whole));
  EXPECT_EQ(destination.Get(0, 0), 0x1111u);
  // The checks come before any locking, so a refused call leaves the source alone.
  EXPECT_EQ(source.locks, 0);
}

// A surface whose allocation was refused keeps its size but has no pixels:
// every copy and drawing routine must pass it by.
TEST(EmptySurface, IsNeitherReadNorWritten) {
  // At 4 bytes a pixel this needs about 19.6 billion bytes. Width and height still look usable
  // afterwards, so size checks alone do not protect a routine; it has to ask whether there are
  // pixels.
  CMemorySurface refused(70000, 70000, CPixelFormat(PIXEL_X8R8G8B8));
  ASSERT_TRUE(refused.IsEmpty());
  CSpySurface other(4, 3, CPixelFormat(PIXEL_X8R8G8B8), 5);
  other.FillWith(0x123456);
  const CRect rect(0, 0, 3, 2);
  const unsigned colour = 0xFFFFFFFF;
  CopySurface(refused, other);
  CopySurface(other, refused);
  CopyRectColorKey(refused, rect, other, rect, 0);
  CopyRectColorKey(other, rect, refused, rect, 0);
  EXPECT_FALSE(StretchSurface(refused, rect, other, rect));
  EXPECT_FALSE(StretchSurface(other, rect, refused, rect));
  FillRect(refused, rect, &colour);
  ClearSurface(refused, &colour);
  DrawLine(refused, {0, 0}, {3, 2}, &colour);
  DrawString(refused, {0, 0}, "AB", &colour);
  PutPixel(refused, {1, 1}, &colour);
  DrawCheckerboard(refused, 2);
  // The copies from the empty surface must not have changed the real one, not even to zero.
  EXPECT_EQ(other.Get(0, 0), 0x123456u);
  EXPECT_TRUE(other.GuardsIntact());
}

}  // namespace

// A save's thumbnail is the screen a quarter each way: a one-pixel line
// must fade into its row of the thumbnail, not vanish or stay whole.
TEST(ShrinkSurface, EachPixelIsTheMeanOfItsAreaSoThinLinesFade) {
  std::vector<uint32_t> screen(8 * 8, 0xFF000000u);
  for (int x = 0; x < 8; ++x) screen[size_t(1 * 8 + x)] = 0xFFFFFFFFu;  // a white line, row 1
  screen[6 * 8 + 5] = 0xFF408000u;                                      // one pixel of the lower right box
  // The surfaces work on the vectors' memory, so results can be read straight from the vectors.
  CMemorySurface source(8, 8, CPixelFormat(PIXEL_A8R8G8B8), screen.data());
  std::vector<uint32_t> small(2 * 2, 0);
  CMemorySurface thumbnail(2, 2, CPixelFormat(PIXEL_A8R8G8B8), small.data());
  // Each thumbnail pixel averages a 4x4 box. The white line crosses both upper boxes with 4 of 16
  // pixels, and 4 * 255 / 16 = 63.75 rounds to 0x40. The single pixel adds 0x40 / 16 = 4 and 0x80
  // / 16 = 8 to its box.
  ASSERT_TRUE(ShrinkSurface(thumbnail, source));
  EXPECT_EQ(small[0], 0xFF404040u) << "4 white pixels of 16";
  EXPECT_EQ(small[1], 0xFF404040u);
  EXPECT_EQ(small[2], 0xFF000000u);
  EXPECT_EQ(small[3], 0xFF040800u) << "0x40 and 0x80 over 16, rounded";
  // From a 16-bit screen, and onto a thumbnail larger than the screen.
  std::vector<uint16_t> wide(3 * 1, 0xFFFF);
  CMemorySurface screen16(3, 1, CPixelFormat(PIXEL_R5G6B5), wide.data());
  std::vector<uint32_t> larger(6 * 2, 0);
  CMemorySurface target(6, 2, CPixelFormat(PIXEL_A8R8G8B8), larger.data());
  ASSERT_TRUE(ShrinkSurface(target, screen16));
  // White from 5-6-5 may arrive with its low bits empty, as 0xF8FCF8. Setting those bits accepts
  // either form while still requiring full upper bits and an opaque alpha.
  EXPECT_EQ(larger.back() | 0x070307u, 0xFFFFFFFFu);
  CMemorySurface wrong(2, 2, CPixelFormat(PIXEL_R5G6B5), nullptr);
  EXPECT_FALSE(ShrinkSurface(wrong, source)) << "the thumbnail's format is A8R8G8B8 only";
}
