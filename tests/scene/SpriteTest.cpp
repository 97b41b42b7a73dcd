// The sprite object drawing in software: a sprite made by the library's
// writer lands pixel for pixel at its position plus its export offset, at
// 16 and 32 bits, cut by the destination's edges and by the clip values;
// zones and hit tests agree with the drawn pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/Surface.h"
#include "scene/Sprite.h"
#include "tests/scene/SpriteFixture.h"

namespace spritetest {
namespace {

// Draws small character-art frames with the sprite object and compares the destination, read back
// pixel by pixel, with a picture worked out separately from the same art. Expected builds that
// reference from the position, the offset and the clip values, while Pixels turns a real surface
// into the same row-by-row vector, so the two compare directly at either depth. The drawing
// fixture writes a two-frame sprite file, loads it and creates the surface before each test. Tests
// call Fill before drawing, because a surface keeps what earlier draws left on it. The loading
// test needs no surface and works on sprite files that are good, damaged, missing or too long in
// name.
constexpr int kWidth = 20;
constexpr int kHeight = 12;
constexpr uint32_t kBackground = 0xFF405060;
constexpr int kOffsetX = 2;
constexpr int kOffsetY = 1;

// The art is 7 by 5 and paints at least one pixel in its first and last row and column, so the
// bounds of the painted pixels equal the whole frame. The zone test depends on this. The dots are
// transparent, both at corners and inside.
const std::vector<std::string> kFrame0 = {
    "RRGGBB.",
    "R.....W",
    "R.WWW.W",
    "R.....W",
    ".BBBBBW",
};
const std::vector<std::string> kFrame1 = {"GGG", "G.G", "GGG"};

// Any character other than R, G or B gives white, the dot included, so callers must skip
// transparent pixels first.
uint32_t ColourOf(char c) { return c == 'R' ? kRed : c == 'G' ? kGreen : c == 'B' ? kBlue : kWhite; }

struct Clip {
  // Right and bottom are exclusive, and a negative value on any side stands for that edge of the
  // surface.
  int left = -1, top = -1, right = -1, bottom = -1;
};

// What the destination must hold after the frame is drawn at (x, y).
std::vector<uint32_t> Expected(const CPixelFormat& format, int x, int y, const Clip& clip) {
  const int left = std::max(clip.left, 0), top = std::max(clip.top, 0);
  // A right or bottom value past the surface is kept as it is, so a case using one must keep the
  // frame inside. With 40 and 30 at (3, 2) the frame ends at column 11 and row 7, well within 20
  // by 12.
  const int right = clip.right < 0 ? kWidth : clip.right, bottom = clip.bottom < 0 ? kHeight : clip.bottom;
  const uint32_t colourBits = format.redMask | format.greenMask | format.blueMask;
  std::vector<uint32_t> pixels(kWidth * kHeight, ColorToPixel(format, &kBackground) & colourBits);
  for (int j = 0; j < int(kFrame0.size()); ++j) {
    for (int i = 0; i < int(kFrame0[j].size()); ++i) {
      // At (5, 3) the offset (2, 1) puts the frame on columns 7 to 13 and rows 4 to 8.
      const int px = x + kOffsetX + i, py = y + kOffsetY + j;
      if (kFrame0[j][i] == '.' || px < left || px >= right || py < top || py >= bottom) continue;
      const uint32_t colour = ColourOf(kFrame0[j][i]);
      pixels[py * kWidth + px] = ColorToPixel(format, &colour) & colourBits;
    }
  }
  return pixels;
}

// The colour bits only: the unused byte of a 32-bit pixel is the library's.
std::vector<uint32_t> Pixels(const CSurface& surface) {
  const uint32_t colourBits = surface.format.redMask | surface.format.greenMask | surface.format.blueMask;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < int(surface.height); ++y) {
    for (int x = 0; x < int(surface.width); ++x) {
      // Starting from zero matters at 16 bits, where the copy below fills just the low two bytes
      // of the value on a little-endian machine.
      uint32_t value = 0;
      std::memcpy(&value, surface.Row(y) + x * surface.BytesPerPixel(), size_t(surface.BytesPerPixel()));
      pixels.push_back(value & colourBits);
    }
  }
  return pixels;
}

void Fill(CSurface& surface) {
  const uint32_t value = ColorToPixel(surface.format, &kBackground);
  for (int y = 0; y < int(surface.height); ++y) {
    for (int x = 0; x < int(surface.width); ++x) {
      std::memcpy(surface.Row(y) + x * surface.BytesPerPixel(), &value, size_t(surface.BytesPerPixel()));
    }
  }
}

class SpriteDrawing : public SpriteFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    format = CPixelFormat(GetParam());
    UseScreen(format);
    // The frames have different offsets and sizes, so using the wrong frame's data would show in
    // the result.
    PutSprite("Spr\\Test.spr", {{Picture(kFrame0), kOffsetX, kOffsetY}, {Picture(kFrame1), 0, 0}});
    ASSERT_TRUE(sprite.Load("Spr\\Test.spr"));
    ASSERT_TRUE(surface.Create(kWidth, kHeight, format));
  }

  CPixelFormat format;
  CSprite sprite;
  CMemorySurface surface;
};

TEST_P(SpriteDrawing, FramesLandAtTheirPositionPlusTheirOffsetClippedAtEveryEdge) {
  EXPECT_EQ(sprite.GetFrameCount(), 2);
  struct Case {
    int x, y;
    Clip clip;
    const char* why;
  };
  // The "clip values on every side" case leaves columns 7 and 8 of rows 4 and 5. The frame starts
  // at (5, 3) there, so these are its columns 2 and 3 in rows 1 and 2: two dots, then two white
  // pixels, which are all that is drawn.
  const Case cases[] = {
      {5, 3, {}, "inside"},
      {-5, 2, {}, "cut by the left edge"},
      {14, 4, {}, "cut by the right edge"},
      {6, -3, {}, "cut by the top edge"},
      {8, 9, {}, "cut by the bottom edge"},
      {-6, -4, {}, "cut at the top-left corner"},
      {15, 9, {}, "cut at the bottom-right corner"},
      {30, 3, {}, "wholly outside"},
      {3, 2, {7, 4, 9, 6}, "clip values on every side"},
      {3, 2, {-5, -5, -2, -2}, "negative clip values mean the edges"},
      {3, 2, {0, 0, 40, 30}, "clip values past the edges stop at them"},
  };
  for (const Case& c : cases) {
    Fill(surface);
    // The clip values are fields that stay on the sprite between draws, so every case sets all
    // four.
    sprite.clipLeft = c.clip.left;
    sprite.clipTop = c.clip.top;
    sprite.clipRight = c.clip.right;
    sprite.clipBottom = c.clip.bottom;
    sprite.Draw(surface, c.x, c.y, 0, false);
    EXPECT_EQ(Pixels(surface), Expected(format, c.x, c.y, c.clip)) << c.why;
  }
}

TEST_P(SpriteDrawing, HitTestsAndZonesAgreeWithTheDrawnPixels) {
  Fill(surface);
  sprite.Draw(surface, 5, 3, 0, true);
  const std::vector<uint32_t> drawn = Pixels(surface);
  // Pixel (0, 0) can stand for the background because the frame drawn at (5, 3) starts at column
  // 7, row 4.
  const uint32_t background = Pixels(surface)[0];
  // The bounds start inside out, so the first painted pixel sets all four. Right and bottom are
  // kept one past the last pixel, giving 14 - 7 = 7 wide and 9 - 4 = 5 high.
  int left = kWidth, top = kHeight, right = 0, bottom = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool painted = drawn[y * kWidth + x] != background;
      EXPECT_EQ(sprite.HitTest(&surface, x, y, 5, 3, 0), painted) << x << "," << y;
      if (painted) left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1),
                   bottom = std::max(bottom, y + 1);
    }
  }
  SprZone zone{};
  ASSERT_TRUE(sprite.GetZone(surface, 5, 3, 0, zone));
  EXPECT_EQ(zone.x, left);
  EXPECT_EQ(zone.y, top);
  EXPECT_EQ(zone.width, right - left);
  EXPECT_EQ(zone.height, bottom - top);
  // The offset gives -6 + 2 = -4 and 9 + 1 = 10, so the zone crosses the left edge and, ending at
  // row 15, the bottom one.
  ASSERT_TRUE(sprite.GetZone(surface, -6, 9, 0, zone));
  EXPECT_EQ(zone.x, -4) << "a zone partly off the surface keeps its whole size";
  EXPECT_EQ(zone.y, 10);
  EXPECT_EQ(zone.width, 7);
  EXPECT_EQ(zone.height, 5);
}

TEST_P(SpriteDrawing, AFrameOutOfRangeDrawsAndHitsNothing) {
  Fill(surface);
  const std::vector<uint32_t> before = Pixels(surface);
  // With two frames loaded, 2 is the first index past the end and -1 the last one below the start.
  for (int frame : {2, -1}) {
    sprite.Draw(surface, 5, 3, frame, false);
    SprZone zone{};
    EXPECT_FALSE(sprite.GetZone(surface, 5, 3, frame, zone));
    // Point (8, 4) is a red pixel of frame 0 drawn at (5, 3), so falling back to frame 0 would be
    // noticed.
    EXPECT_FALSE(sprite.HitTest(&surface, 8, 4, 5, 3, frame));
  }
  EXPECT_EQ(Pixels(surface), before);
  EXPECT_EQ(sprite.DrawOnPrimary(0, 0, 2), 2) << "the frame count for a frame out of range";
}

TEST_P(SpriteDrawing, TranslucentLevelsBlendOnlyTheOpaquePixels) {
  sprite.SetTransparency(32);
  sprite.SetTransparency(-1);
  EXPECT_EQ(sprite.GetTransparency(), CSprite::kOpaque) << "out-of-range levels are ignored";
  sprite.SetTransparency(15);
  Fill(surface);
  sprite.Draw(surface, 5, 3, 0, false);
  const std::vector<uint32_t> blended = Pixels(surface);
  const std::vector<uint32_t> opaque = Expected(format, 5, 3, {});
  const uint32_t background = opaque[0];
  for (size_t i = 0; i < blended.size(); ++i) {
    // Equality with the background is what marks a pixel as transparent, so no frame colour may
    // equal the background at either depth.
    if (opaque[i] == background) {
      EXPECT_EQ(blended[i], background) << i;
    } else {
      EXPECT_NE(blended[i], opaque[i]) << i;
      EXPECT_NE(blended[i], background) << i;
    }
  }
  // Level 31 is the top of the accepted range and must match an opaque draw exactly, with no
  // rounding loss.
  sprite.SetTransparency(31);
  Fill(surface);
  sprite.Draw(surface, 5, 3, 0, false);
  EXPECT_EQ(Pixels(surface), opaque);
}

INSTANTIATE_TEST_SUITE_P(Depths, SpriteDrawing, ::testing::Values(int(PIXEL_R5G6B5), int(PIXEL_X8R8G8B8)),
                         [](const auto& info) { return info.param == PIXEL_R5G6B5 ? "Bits16" : "Bits32"; });

class SpriteLoading : public SpriteFixture {};

TEST_F(SpriteLoading, RefusesWhatItCannotHoldAndStaysEmpty) {
  PutSprite("Spr\\Good.spr", {{Picture(kFrame1), 0, 0}});
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_TRUE(plat::WriteSpriteFile({{Picture(kFrame0), 0, 0}}, good, error));
  // Half of a valid file keeps its beginning intact, so the load has to fail on the missing rest.
  PutFile("Spr\\Cut.spr", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
  PutFile("Spr\\Empty.spr", {});
  // 259 characters in all: the longest name the sprite keeps.
  const std::string longest = "Spr\\" + std::string(120, 'd') + "\\" + std::string(130, 'n') + ".spr";
  ASSERT_EQ(longest.size(), 259u);
  PutSprite(longest, {{Picture(kFrame1), 0, 0}});
  const std::string tooLong = "Spr\\" + std::string(120, 'd') + "\\" + std::string(131, 'n') + ".spr";
  PutSprite(tooLong, {{Picture(kFrame1), 0, 0}});

  CSprite sprite;
  struct Case {
    const char* name;
    bool loads;
    const char* why;
  };
  const Case cases[] = {
      {nullptr, false, "no name"},
      {"Spr\\Missing.spr", false, "no such file"},
      {"Spr\\Empty.spr", false, "an empty file"},
      {"Spr\\Cut.spr", false, "frames that run past the file"},
      {tooLong.c_str(), false, "260 characters would not fit the name"},
      {longest.c_str(), true, "259 characters"},
      {"Spr\\Good.spr", true, "a good file"},
  };
  // One sprite goes through all the cases, so a refused load must leave it empty, and the last
  // load must replace the sprite already held.
  for (const Case& c : cases) {
    EXPECT_EQ(sprite.Load(c.name), c.loads) << c.why;
    EXPECT_EQ(sprite.IsLoaded(), c.loads) << c.why;
    EXPECT_EQ(sprite.GetFrameCount(), c.loads ? 1 : 0) << c.why;
  }
  EXPECT_EQ(sprite.GetFileName(), "Spr\\Good.spr");
  sprite.Free();
  EXPECT_FALSE(sprite.IsLoaded());
  EXPECT_EQ(sprite.GetFileName(), "");
}

}  // namespace
}  // namespace spritetest
