/*
 * Draws small pictures made in memory and compares what the sprite library leaves with answers
 * worked out by the tests themselves. A picture goes through SpriteFile into a file, through the
 * fixture's Load into a block, then into a Canvas or a texel array that is read back. The screen
 * layout is state held by the library, not by the block: SetScreen must come before drawing, and
 * one block can serve several layouts in turn. Opaque results are checked through ScreenPixel,
 * translucent ones through the rounding formula in Blended.
 */
#include <gtest/gtest.h>

#include "tests/platformsprite/SpriteTestSupport.h"

using namespace sprite_test;

namespace {

// Holes inside, runs that start at the left edge and end at the right one,
// an empty row.
const std::vector<std::string> kRows = {
    ".ABBA..",
    "A....CA",
    "AB.C.BA",
    ".......",
    "ACCCCCD",
};

// The parameter is a pointer to a shared layout because ScreenPixel recognises k32Bgr by its
// address. A copy of it would take the plain 32-bit branch and give expected pixels with red and
// blue swapped.
class SpriteDrawTest : public SpriteLibraryFixture, public ::testing::WithParamInterface<const Layout*> {};

// What Spr_Aff must leave: the background, and each opaque pixel of the
// picture drawn at (x, y) that falls inside the clip.
Canvas Expected(const Layout& layout, int width, int height, uint32_t background, const plat::SpriteImage& image,
                int x, int y, const SprTarget& clip) {
  Canvas canvas(width, height, layout.bits);
  canvas.Fill(background);
  for (int py = 0; py < image.height; ++py) {
    for (int px = 0; px < image.width; ++px) {
      const uint32_t argb = image.pixels[size_t(py) * image.width + px];
      const int cx = x + px, cy = y + py;
      // Alpha is a switch here: 0x80 and above draws the pixel in full, below it the background
      // stays. The right and bottom clip edges are exclusive: clipRight 13 admits column 12, not
      // 13.
      if ((argb >> 24) >= 0x80 && cx >= clip.clipLeft && cx < clip.clipRight && cy >= clip.clipTop &&
          cy < clip.clipBottom) {
        canvas.Set(cx, cy, ScreenPixel(layout, argb));
      }
    }
  }
  return canvas;
}

// The ASSERT leaves only this helper, at the first differing pixel, so the caller still goes on to
// its remaining cases.
void ExpectSame(const Canvas& actual, const Canvas& expected, const std::string& why) {
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      ASSERT_EQ(actual.Get(x, y), expected.Get(x, y)) << why << " at (" << x << ", " << y << ")";
    }
  }
}

TEST_P(SpriteDrawTest, OpaquePixelsLandExactlyAndClipAtEveryEdge) {
  const Layout& layout = *GetParam();
  SetScreen(layout);
  const plat::SpriteImage image = Picture(kRows);
  // Frame 1 is the same picture with an export offset.
  std::vector<uint8_t> block = Load(SpriteFile({{image, 0, 0}, {image, -3, 2}}));
  struct Case {
    int x, y, frame;
    const char* why;
  };
  // The labels describe the inset clip, rows 2 to 9 and columns 3 to 12. At x 1 the 7 x 5 picture
  // covers columns 1 to 7 and loses two of them there, but none on the whole surface. At y 11 the
  // whole surface still shows the picture's first row.
  const Case cases[] = {
      {5, 4, 0, "inside"},         {1, 4, 0, "cut by the left edge"},   {10, 4, 0, "cut by the right edge"},
      {5, 0, 0, "cut by the top"}, {5, 8, 0, "cut by the bottom"},      {0, 0, 0, "cut at the top-left corner"},
      {11, 8, 0, "bottom-right"},  {-4, -2, 0, "top-left, mostly out"}, {-20, 4, 0, "wholly left"},
      {30, 4, 0, "wholly right"},  {5, -9, 0, "wholly above"},          {5, 11, 0, "wholly below"},
      {8, 2, 1, "export offset moves the frame"},
  };
  // Drawn 32-bit pixels have 0xFF in the top byte, so 0x11223344 can't be mistaken for one.
  const uint32_t background = layout.bits == 32 ? 0x11223344 : 0x5A5A;
  for (const bool wholeSurface : {false, true}) {
    for (const Case& c : cases) {
      Canvas canvas(16, 12, layout.bits);
      canvas.Fill(background);
      // The clip is inset so that clipping is seen against the clip, not the surface.
      const SprTarget target = wholeSurface ? canvas.Whole() : canvas.Target(2, 10, 3, 13);
      ASSERT_EQ(Spr_Aff(block.data(), &target, c.x, c.y, c.frame), SPR_OK) << c.why;
      // The export offset is added to the position: frame 1 at (8, 2) with (-3, 2) lands at (5,
      // 4), like the first case.
      const int offsetX = c.frame == 1 ? -3 : 0, offsetY = c.frame == 1 ? 2 : 0;
      ExpectSame(canvas,
                 Expected(layout, 16, 12, background, image, c.x + offsetX, c.y + offsetY, target),
                 std::string(layout.name) + ": " + c.why + (wholeSurface ? " (whole surface)" : " (inset clip)"));
    }
  }
}

// Per channel in the screen's own width: (s a + d (255 - a) + 127) / 255.
uint32_t Blended(const Layout& layout, uint32_t source, uint32_t destination, int level) {
  // Levels 0 to 31 become alphas 7 to 255 in steps of 8. At 255 the formula returns the source
  // itself, which is why callers expect the plain screen pixel at level 31.
  const uint32_t a = 8 * level + 7;
  // Adding 127 rounds to the nearest value. For s 200, d 100 and level 15, a is 127: 200 * 127 +
  // 100 * 128 is 38200, and (38200 + 127) / 255 gives 150, where plain division gives 149.
  auto mix = [a](uint32_t s, uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
  if (layout.bits == 32) {
    // Channels are bytes in either order: blend byte by byte.
    const uint32_t s = ScreenPixel(layout, source);
    return 0xFF000000 | mix(Red(s), Red(destination)) << 16 | mix(Green(s), Green(destination)) << 8 |
           mix(Blue(s), Blue(destination));
  }
  const uint32_t greenBits = layout.bytes[0] == 0 ? 6 : 5, redShift = 5 + greenBits;
  const uint32_t s = ScreenPixel(layout, source), d = destination;
  const uint32_t greenMax = (1u << greenBits) - 1;
  // The fields are mixed at their stored width, after the source has lost its low bits. Blending
  // 8-bit channels first and narrowing afterwards could round differently.
  return mix(s >> redShift, d >> redShift) << redShift | mix((s >> 5) & greenMax, (d >> 5) & greenMax) << 5 |
         mix(s & 31, d & 31);
}

TEST_P(SpriteDrawTest, TranslucentLevelsBlendEveryChannelWithTheHardwareAlpha) {
  const Layout& layout = *GetParam();
  SetScreen(layout);
  const plat::SpriteImage image = Picture(kRows);
  std::vector<uint8_t> block = Load(SpriteFile({{image, 0, 0}}));
  const uint32_t background = ScreenPixel(layout, 0xFF3C5A78);
  for (const int level : {0, 1, 15, 29, 30, 31}) {
    Canvas canvas(9, 7, layout.bits);
    canvas.Fill(background);
    const SprTarget target = canvas.Whole();
    ASSERT_EQ(Spr_AffTrs(block.data(), &target, 1, 1, 0, level), SPR_OK);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint32_t argb = image.pixels[size_t(y) * image.width + x];
        const bool opaque = (argb >> 24) != 0;
        const uint32_t expected = !opaque      ? background
                                  : level == 31 ? ScreenPixel(layout, argb)
                                                : Blended(layout, argb, background, level);
        ASSERT_EQ(canvas.Get(x + 1, y + 1), expected) << layout.name << " level " << level << " at " << x << ", " << y;
      }
    }
  }
}

// Every 8-bit channel value over every background value at every level:
// the packed and the general routines round exactly like the formula.
using SpriteBlendTest = SpriteLibraryFixture;

TEST_F(SpriteBlendTest, TranslucentBlendRoundsExactlyForEveryValueAndLevel) {
  plat::SpriteImage greys;
  greys.width = 256;
  greys.height = 1;
  // One pixel for each grey, at the x of its value. The exact compare also needs the file to keep
  // all 256 colours apart.
  for (uint32_t v = 0; v < 256; ++v) greys.pixels.push_back(0xFF000000 | v * 0x010101);
  const std::vector<uint8_t> file = SpriteFile({{greys, 0, 0}});
  // A grey has equal red and blue, so one expected value serves both byte orders while two sets of
  // drawing routines are covered.
  for (const Layout* layout : {&k32, &k32Bgr}) {
    SetScreen(*layout);
    std::vector<uint8_t> block = Load(file);
    for (int level = 0; level <= 30; ++level) {
      const uint32_t a = 8 * level + 7;
      for (uint32_t d = 0; d < 256; ++d) {
        Canvas canvas(256, 1, 32);
        canvas.Fill(0xFF000000 | d * 0x010101);
        const SprTarget target = canvas.Whole();
        ASSERT_EQ(Spr_AffTrs(block.data(), &target, 0, 0, 0, level), SPR_OK);
        for (uint32_t v = 0; v < 256; ++v) {
          const uint32_t want = (v * a + d * (255 - a) + 127) / 255;
          ASSERT_EQ(canvas.Get(int(v), 0), 0xFF000000 | want * 0x010101)
              << layout->name << " level " << level << " source " << v << " over " << d;
        }
      }
    }
  }
}

// The 16-bit layouts: every grey over backgrounds that take each field
// through all its values, at every level, rounded like the formula.
TEST_F(SpriteBlendTest, SixteenBitBlendRoundsExactlyOverEveryFieldValue) {
  plat::SpriteImage greys;
  greys.width = 256;
  greys.height = 1;
  // The multiplier gives the channels different values: v 2 makes 0x02060E. For large v the
  // product passes 24 bits (255 makes 0x10203F9), but the OR keeps the top byte at 0xFF.
  for (uint32_t v = 0; v < 256; ++v) greys.pixels.push_back(0xFF000000 | v * 0x010307);
  const std::vector<uint8_t> file = SpriteFile({{greys, 0, 0}});
  for (const Layout* layout : {&k565, &k555}) {
    SetScreen(*layout);
    std::vector<uint8_t> block = Load(file);
    const uint32_t greenBits = layout->bytes[0] == 0 ? 6 : 5, redShift = 5 + greenBits;
    for (int level = 0; level <= 30; ++level) {
      for (uint32_t f = 0; f < 64; ++f) {
        // Blue falls while red rises, so mixing them up shows. On 5-6-5, f 40 gives red 8, green
        // 40 and blue 23, or 0x4517. Green needs all 64 steps there; on 5-5-5 they repeat after
        // 32.
        const uint32_t background = (f & 31) << redShift | (f & ((1u << greenBits) - 1)) << 5 | (31 - (f & 31));
        Canvas canvas(256, 1, 16);
        canvas.Fill(background);
        const SprTarget target = canvas.Whole();
        ASSERT_EQ(Spr_AffTrs(block.data(), &target, 0, 0, 0, level), SPR_OK);
        for (uint32_t v = 0; v < 256; ++v) {
          ASSERT_EQ(canvas.Get(int(v), 0), Blended(*layout, greys.pixels[v], background, level))
              << layout->name << " level " << level << " source " << v << " over " << background;
        }
      }
    }
  }
}

// Runs of every length from 1 to 140, over a background that changes from
// pixel to pixel, opaque and translucent: the runs drawn several pixels at
// a time, whole or with a last group that overlaps the one before, give
// what each pixel alone gives.
TEST_P(SpriteDrawTest, RunsOfEveryLengthDrawEachPixelAsAlone) {
  const Layout& layout = *GetParam();
  SetScreen(layout);
  constexpr int kLongest = 140;
  plat::SpriteImage image;
  image.width = kLongest;
  image.height = kLongest;
  for (int y = 0; y < kLongest; ++y) {
    for (int x = 0; x < kLongest; ++x) {
      // Row y is one run of y + 1 opaque pixels from the left edge, which gives each length from 1
      // to 140 once. The remainder keeps the picture to at most 200 colours and the product within
      // 24 bits: 199 * 0x010305 is 0xC958E3.
      image.pixels.push_back(x <= y ? 0xFF000000 | ((x * 7 + y) % 200) * 0x010305u : 0);
    }
  }
  std::vector<uint8_t> block = Load(SpriteFile({{image, 0, 0}}));
  const auto background = [&](int x, int y) {
    // One step to the right adds 31 * 0x030507, or 0x5D9BD9, so neighbours differ and a group of
    // pixels written one place too far shows.
    return ScreenPixel(layout, 0xFF000000 | uint32_t(x * 31 + y * 17) * 0x030507u);
  };
  for (const int level : {31, 0, 17}) {
    Canvas canvas(kLongest, kLongest, layout.bits);
    for (int y = 0; y < kLongest; ++y) {
      for (int x = 0; x < kLongest; ++x) canvas.Set(x, y, background(x, y));
    }
    const SprTarget target = canvas.Whole();
    ASSERT_EQ(Spr_AffTrs(block.data(), &target, 0, 0, 0, level), SPR_OK);
    for (int y = 0; y < kLongest; ++y) {
      for (int x = 0; x < kLongest; ++x) {
        const uint32_t argb = image.pixels[size_t(y) * kLongest + x];
        const uint32_t expected = argb == 0     ? background(x, y)
                                  : level == 31 ? ScreenPixel(layout, argb)
                                                : Blended(layout, argb, background(x, y), level);
        ASSERT_EQ(canvas.Get(x, y), expected) << layout.name << " level " << level << " at " << x << ", " << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpriteDrawTest, ::testing::Values(&k565, &k555, &k32, &k32Bgr),
                         [](const auto& info) { return std::string("Screen") + info.param->name; });

using SpriteLibraryTest = SpriteLibraryFixture;

TEST_F(SpriteLibraryTest, TextureHoldsTheClippedPartFromTexelOneInsideAnEmptyBorder) {
  const plat::SpriteImage image = Picture(kRows);
  std::vector<uint8_t> block = Load(SpriteFile({{image, 0, 0}}));
  ASSERT_EQ(Spr_TexturePal32(block.data()), SPR_OK);
  // A scratch texture with stale texels; the clip cuts the frame's first
  // column and row: the part drawn is 6 x 4 from picture pixel (1, 1).
  constexpr int kSize = 16;
  std::vector<uint32_t> texels(kSize * kSize, 0xDEADBEEF);
  // The clip is in screen coordinates (top 11, bottom 100, left 21, right 100). It decides what is
  // visible, not where it goes: the visible part starts at texel (1, 1).
  const SprTarget target{texels.data(), kSize, 11, 100, 21, 100};
  SprZone zone;
  ASSERT_EQ(Spr_zonetexture(block.data(), &target, 20, 10, 0, &zone), SPR_OK);
  EXPECT_EQ(zone.x, 21);
  EXPECT_EQ(zone.y, 11);
  EXPECT_EQ(zone.width, 6);
  EXPECT_EQ(zone.height, 4);
  ASSERT_EQ(Spr_AffTexture(block.data(), &target, 20, 10, 0), SPR_OK);
  for (int ty = 0; ty < kSize; ++ty) {
    for (int tx = 0; tx < kSize; ++tx) {
      const uint32_t texel = texels[size_t(ty) * kSize + tx];
      uint32_t expected = 0xDEADBEEF;  // outside the part and its border: untouched
      if (tx <= 7 && ty <= 5) {
        // The one cut column and row cancel the border of one, so the coordinates match: texel (6,
        // 1) is the A ending the second row, 0xFFF08040.
        const int px = tx, py = ty;  // texel (1, 1) shows picture pixel (1, 1)
        const bool inside = tx >= 1 && tx <= 6 && ty >= 1 && ty <= 4;
        const uint32_t argb = inside ? image.pixels[size_t(py) * image.width + px] : 0;
        // A transparent texel must be 0 in full, colour included, though Picture stores it as
        // 0x00FFFFFF.
        expected = (argb >> 24) >= 0x80 ? 0xFF000000 | (argb & 0xFFFFFF) : 0;
      }
      ASSERT_EQ(texel, expected) << "texel " << tx << ", " << ty;
    }
  }
}

TEST_F(SpriteLibraryTest, SixteenBitTexturesKeepTheScreensPrecisionAndTheSourceColours) {
  const plat::SpriteImage image = Picture({"AB"});
  std::vector<uint8_t> block = Load(SpriteFile({{image, 0, 0}}));
  SetScreen(k565);
  std::vector<uint32_t> texels(16 * 16);
  const SprTarget target{texels.data(), 16, 0, 16, 0, 16};
  ASSERT_EQ(Spr_TexturePal16(block.data()), SPR_OK);
  // Index 16 + 1 is row 1, column 1, just inside the border. Red 0xF0 keeps 30 in five bits and
  // widens to 30 * 8 + 7, or 0xF7; green 0x80 keeps 32 in six bits and widens to 0x82.
  ASSERT_EQ(Spr_AffTexture(block.data(), &target, 0, 0, 0), SPR_OK);
  // 0xF08040 at 5-6-5 precision, widened back by repeating the top bits.
  EXPECT_EQ(texels[16 + 1], 0xFFF78242u);
  ASSERT_EQ(Spr_TexturePal32(block.data()), SPR_OK);
  ASSERT_EQ(Spr_AffTexture(block.data(), &target, 0, 0, 0), SPR_OK);
  EXPECT_EQ(texels[16 + 1], 0xFFF08040u) << "the source colours survive the 16-bit conversion";
}

TEST_F(SpriteLibraryTest, CollisionAgreesWithTheDrawnPixels) {
  const plat::SpriteImage image = Picture(kRows);
  std::vector<uint8_t> block = Load(SpriteFile({{image, 0, 0}, {image, -2, 3}}));
  for (const int frame : {0, 1}) {
    Canvas canvas(14, 14, 32);
    canvas.Fill(0x12345678);
    const SprTarget target = canvas.Whole();
    // Both frames must fit on the canvas (frame 1 covers columns 2 to 8 and rows 5 to 9):
    // Spr_Collision gets no clip, so a cut picture would disagree with it.
    ASSERT_EQ(Spr_Aff(block.data(), &target, 4, 2, frame), SPR_OK);
    for (int y = -1; y <= canvas.Height(); ++y) {
      for (int x = -1; x <= canvas.Width(); ++x) {
        const bool drawn = x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height() &&
                           canvas.Get(x, y) != 0x12345678;
        const SprPoint point{x, y};
        ASSERT_EQ(Spr_Collision(block.data(), &point, 4, 2, frame), drawn ? 1 : 0)
            << "frame " << frame << " at " << x << ", " << y;
      }
    }
  }
  // This point is on an opaque pixel of frame 0, the first A of the top row, so only the frame
  // number can cause the miss.
  const SprPoint point{5, 2};
  EXPECT_EQ(Spr_Collision(block.data(), &point, 4, 2, 2), 0) << "a frame past the last hits nothing";
}

TEST_F(SpriteLibraryTest, ZoneIsTheFrameRectangleCutByTheClip) {
  std::vector<uint8_t> block = Load(SpriteFile({{Picture(kRows), 2, -1}}));
  struct Case {
    int x, y;
    SprTarget clip;
    SprZone zone;
    const char* why;
  };
  // The frame's 7 x 5 rectangle moves by its offset (2, -1) and is then cut. (-5, -3) becomes (-3,
  // -4), which ends before column 4 and row 1, so 4 x 1 remains at the corner. No surface is
  // needed for this.
  const Case cases[] = {
      {10, 10, {nullptr, 0, 0, 100, 0, 100}, {12, 9, 7, 5}, "inside: offset added"},
      {-5, -3, {nullptr, 0, -5, 105, -7, 107}, {-3, -4, 7, 5}, "a clip widened past the surface keeps the whole frame"},
      {-5, -3, {nullptr, 0, 0, 100, 0, 100}, {0, 0, 4, 1}, "cut at the surface's corner"},
      {95, 97, {nullptr, 0, 0, 100, 0, 100}, {97, 96, 3, 4}, "cut at the far corner"},
      {200, 10, {nullptr, 0, 0, 100, 0, 100}, {0, 0, 0, 0}, "outside: nothing"},
  };
  for (const Case& c : cases) {
    SprZone zone{-1, -1, -1, -1};
    ASSERT_EQ(Spr_Getz(block.data(), &c.clip, c.x, c.y, 0, &zone), SPR_OK);
    EXPECT_EQ(zone.x, c.zone.x) << c.why;
    EXPECT_EQ(zone.y, c.zone.y) << c.why;
    EXPECT_EQ(zone.width, c.zone.width) << c.why;
    EXPECT_EQ(zone.height, c.zone.height) << c.why;
  }
}

TEST_F(SpriteLibraryTest, FramesKeepTheirSizeAndModoffMovesTheirExportOffset) {
  std::vector<uint8_t> block = Load(SpriteFile({{Picture(kRows), 4, 5}, {Picture({"AB", "BA", "AA"}), -1, -1}}));
  EXPECT_EQ(Spr_GetNb(block.data()), 2);
  SprSize size;
  ASSERT_EQ(Spr_Gett(block.data(), 1, &size), SPR_OK);
  EXPECT_EQ(size.width, 2);
  EXPECT_EQ(size.height, 3);
  EXPECT_EQ(Spr_Gett(block.data(), 2, &size), SPR_ERR_FRAME);
  const SprTarget clip{nullptr, 0, -100, 100, -100, 100};
  SprZone zone;
  // The new offset replaces the exported one. Added to (4, 5) instead, it would leave the zone
  // below at (14, 25).
  ASSERT_EQ(Spr_Modoff(block.data(), 0, 0, 0), SPR_OK);
  ASSERT_EQ(Spr_Getz(block.data(), &clip, 10, 20, 0, &zone), SPR_OK);
  EXPECT_EQ(zone.x, 10);
  EXPECT_EQ(zone.y, 20);
  ASSERT_EQ(Spr_Getz(block.data(), &clip, 10, 20, 1, &zone), SPR_OK);
  EXPECT_EQ(zone.x, 9) << "the other frame keeps its offset";
  EXPECT_EQ(Spr_Modoff(block.data(), 1 << 30, 0, 0), SPR_ERR_ARGUMENT);
}

TEST_F(SpriteLibraryTest, ANewScreenLayoutConvertsTheSameBlockAgain) {
  const plat::SpriteImage image = Picture({"A"});
  std::vector<uint8_t> block = Load(SpriteFile({{image, 0, 0}}));
  SetScreen(k565);
  Canvas small(1, 1, 16);
  SprTarget target = small.Whole();
  ASSERT_EQ(Spr_Aff(block.data(), &target, 0, 0, 0), SPR_OK);
  EXPECT_EQ(small.Get(0, 0), ScreenPixel(k565, image.pixels[0]));
  // A display rebuild: release, set up again; the block is not reloaded.
  SetScreen(k32);
  Canvas wide(1, 1, 32);
  target = wide.Whole();
  ASSERT_EQ(Spr_Aff(block.data(), &target, 0, 0, 0), SPR_OK);
  // The full colour must come back: widening the 5-6-5 result would give 0xFFF78242 in place of
  // 0xFFF08040.
  EXPECT_EQ(wide.Get(0, 0), 0xFF000000 | (image.pixels[0] & 0xFFFFFF));
  Spr_Release();
  // The block and target are the ones that just worked, so the refusal comes from the library's
  // released state.
  EXPECT_EQ(Spr_Aff(block.data(), &target, 0, 0, 0), SPR_ERR_NOT_READY);
}

TEST_F(SpriteLibraryTest, InitTakesOnlyItsVersionAndLayoutsItCanDraw) {
  // Each array is k565 or k32 with a single byte changed, so nothing else can cause the refusal.
  const uint8_t wideChannel[7] = {0, 11, 3, 5, 2, 0, 9};
  const uint8_t pastThePixel[7] = {0, 12, 3, 5, 2, 0, 3};
  const uint8_t unknownMode[7] = {3, 16, 0, 8, 0, 0, 0};
  EXPECT_EQ(Spr_Init(20000, k565.bytes, 0), SPR_ERR_VERSION);
  EXPECT_EQ(Spr_Init(kSprLibraryVersion, wideChannel, 0), SPR_ERR_LAYOUT);
  EXPECT_EQ(Spr_Init(kSprLibraryVersion, pastThePixel, 0), SPR_ERR_LAYOUT);
  EXPECT_EQ(Spr_Init(kSprLibraryVersion, unknownMode, 0), SPR_ERR_LAYOUT);
  EXPECT_EQ(Spr_Init(kSprLibraryVersion, nullptr, 0), SPR_ERR_ARGUMENT);
}

TEST_F(SpriteLibraryTest, ManyColoursShareOnePaletteOfNearColours) {
  plat::SpriteImage gradient;
  gradient.width = 64;
  gradient.height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) gradient.pixels.push_back(0xFF000000 | uint32_t(x * 4) << 16 | uint32_t(y * 16) << 8 | 0x40);
  }
  std::vector<uint8_t> block = Load(SpriteFile({{gradient, 0, 0}}));
  Canvas canvas(64, 16, 32);
  const SprTarget target = canvas.Whole();
  ASSERT_EQ(Spr_Aff(block.data(), &target, 0, 0, 0), SPR_OK);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint32_t want = gradient.pixels[size_t(y) * 64 + x], got = canvas.Get(x, y);
      EXPECT_NEAR(int(Red(got)), int(Red(want)), 8) << x << ", " << y;
      EXPECT_NEAR(int(Green(got)), int(Green(want)), 8) << x << ", " << y;
      // The 1024 source colours share one blue, so merging near colours must leave it exact. Red
      // and green may move by 8, two steps of red or half a step of green.
      EXPECT_EQ(Blue(got), Blue(want));
    }
  }
}

}  // namespace
