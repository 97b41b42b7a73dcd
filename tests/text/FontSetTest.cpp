/*
 * Checks measuring, wrapping, drawing and link pieces of CFontSet, both with real fonts and with a
 * fixed-width font put into slot 0. With the real fonts the tests look at heights and at the
 * pixels left on a surface; with the fixed one they compare exact rectangles and the recorded
 * runs. A surface that logs its locks shows how a call treats the caller's lock. The set remembers
 * things between calls, such as the line count, the first line and the zones to follow, so several
 * tests depend on the order of their calls.
 */
#include "text/FontSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "display/ZoneList.h"
#include "tests/text/FixedWidthFont.h"

namespace {

// The game's table of fonts.
const FontDescription kGameFonts[] = {
    {"Arial", 16, 400, 0}, {"Arial", 20, 400, 0}, {"Arial", 30, 400, 0}, {"Arial", 12, 400, 0},
    {"Arial", 14, 400, 0}, {"Arial", 25, 400, 0}, {"Arial", 37, 400, 0}, {"Arial", 15, 400, 0},
    {"Arial", 20, 700, 0}, {"Arial", 16, 700, 0},
};

// Counts the lock calls the services make and the lock bits they leave.
class CSpySurface : public CMemorySurface {
 public:
  using CMemorySurface::CMemorySurface;
  // Each call is logged and then passed on, so the surface's lock flags still change as usual.
  // Lock(0) followed by Unlock leaves "L0U" in events.
  void Lock(int level) override {
    events += "L" + std::to_string(level);
    CMemorySurface::Lock(level);
  }
  void Unlock() override {
    events += "U";
    CMemorySurface::Unlock();
  }
  std::string events;
};

class FontSet : public ::testing::Test {
 protected:
  // The code page is set for the whole process, so it is put in place before the fonts are made. A
  // failed ASSERT here keeps the test body from running on an incomplete set.
  void SetUp() override {
    plat::SetProcessCodePage(1252);
    ASSERT_TRUE(set.Create(10, kGameFonts, 0));
  }

  // Font 0 becomes the fixed-width font, for exact geometry.
  CFixedWidthFont& UseFixedFont() {
    // The reference is taken before the pointer is moved into the set, which owns the font from
    // then on. It holds only as long as slot 0 keeps this font.
    auto fixed = std::make_unique<CFixedWidthFont>();
    CFixedWidthFont& font = *fixed;
    set.fonts[0] = std::move(fixed);
    return font;
  }

  CFontSet set;
  CSpySurface surface{200, 100, CPixelFormat(PIXEL_R5G6B5)};
};

TEST_F(FontSet, MakesTheGamesTenFonts) {
  EXPECT_EQ(set.count, 10);
  for (unsigned char i = 0; i < 10; ++i) {
    ASSERT_NE(set.GetFont(i), nullptr);
    EXPECT_EQ(set.GetFont(i)->Metrics().height, kGameFonts[i].height);
  }
  EXPECT_EQ(set.GetFont(10), nullptr);
  EXPECT_EQ(set.lineZones, nullptr);
  EXPECT_EQ(set.lineCount, -1);
}

TEST_F(FontSet, FontsMadeAfterDeletingTheOldOnesMeasureAsNewOnes) {
  const char* text = "Measured words";
  const auto measure = [&](CFontSet& fonts, int* box) {
    // The call reads the box and writes its answer back into it, so it is reset each time. Right
    // and bottom of -1 lie before the corner, which makes the box start out empty.
    box[0] = box[1] = 0;
    box[2] = box[3] = -1;
    return fonts.ComputeTextRect(box, &surface, text, 0, HA_LEFT, VA_TOP, false);
  };
  int old[4];
  ASSERT_TRUE(measure(set, old));
  set.DeleteFonts();
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(set.GetFont(0), nullptr);
  // A new font may be made where a deleted one was: the layout must not
  // take it for the font it measured with.
  EXPECT_EQ(set.layout.font.hfont, nullptr) << "the layout holds no deleted font";
  int none[4];
  EXPECT_FALSE(measure(set, none)) << "no font is left to measure with";

  const FontDescription larger[] = {{"Arial", 40, 700, 0}};
  ASSERT_TRUE(set.Create(1, larger, 0));
  CFontSet fresh;
  // A set that never held other fonts gives the reference values: a measurement left over from the
  // deleted 16-pixel font would make the two differ.
  ASSERT_TRUE(fresh.Create(1, larger, 0));
  int again[4], expected[4];
  ASSERT_TRUE(measure(set, again));
  ASSERT_TRUE(measure(fresh, expected));
  EXPECT_EQ(again[2], expected[2]) << "the new font measures as in a new set";
  EXPECT_EQ(again[3], expected[3]);
  EXPECT_GT(again[2], old[2]);
  EXPECT_GT(again[3], old[3]);
}

TEST_F(FontSet, BadArgumentsTouchNothing) {
  int box[4] = {0, 0, 10, 10};
  const uint32_t colour = 0xFFFFFFFF;
  std::vector<LinkSegment> none;
  // The set holds fonts 0 to 9, so 10 is the first index out of range.
  EXPECT_FALSE(set.DrawText(&surface, "a", 10, &colour, 0, 0, 10, 10, 0, 0, false));
  EXPECT_FALSE(set.DrawText(&surface, nullptr, 0, &colour, 0, 0, 10, 10, 0, 0, false));
  EXPECT_FALSE(set.ComputeTextRect(nullptr, &surface, "a", 0, 0, 0, false));
  EXPECT_FALSE(set.ComputeTextRect(box, &surface, "a", 11, 0, 0, false));
  EXPECT_EQ(set.GetTextHeight(100, &surface, nullptr, 0, 0, 0, false, nullptr), 0);
  EXPECT_FALSE(set.DrawLinkText(box, &surface, "a", none, 12, 0, 0, false));
  // Bad arguments are turned down before the surface is touched: not one lock or unlock was
  // logged.
  EXPECT_TRUE(surface.events.empty());
}

TEST_F(FontSet, TextHeightCountsLinesAndLeading) {
  EXPECT_EQ(set.GetTextHeight(190, &surface, "One line", 0, HA_LEFT, VA_TOP, false, nullptr), 16);
  EXPECT_EQ(set.lineCount, 1);
  CZoneList zones;
  // Three lines of 16 pixels with one pixel of leading after all but the last: 17 + 17 + 16 = 50.
  EXPECT_EQ(set.GetTextHeight(190, &surface, "a\r\nb\r\nc", 0, HA_LEFT, VA_TOP, false, &zones),
            2 * (16 + 1) + 16);
  EXPECT_EQ(set.lineCount, 3);
  set.GetTextHeight(190, &surface, "d", 0, HA_LEFT, VA_TOP, false, &zones);
  // The three zones of the call before stay in the list and the single line adds one. A caller who
  // wants only the newest lines has to start with an empty list.
  EXPECT_EQ(zones.Count(), 4) << "zones are appended";
  EXPECT_GT(set.GetTextHeight(0, &surface, "Several words wrap", 0, 0, 0, false, nullptr), 16)
      << "a box of width 0 still ends";
}

TEST_F(FontSet, DrawsInkInsideTheBoxInTheColour) {
  for (const CPixelFormat format : {CPixelFormat(PIXEL_R5G6B5), CPixelFormat(PIXEL_X8R8G8B8)}) {
    CSpySurface target(120, 60, format);
    // With the surface cleared to zero, any pixel that is not zero must be ink.
    std::memset(target.pixels, 0, 120u * 60u * target.BytesPerPixel());
    const uint32_t colour = 0x80FF8000;  // alpha plays no part
    ASSERT_TRUE(set.DrawText(&target, "IH", 6, &colour, 20, 10, 80, 40, HA_LEFT, VA_TOP, false));
    // The expected pixel is made from the same colour with full alpha, and the comparison below
    // masks alpha out on both sides.
    const uint32_t opaque = 0xFFFF8000;
    const uint32_t full = ColorToPixel(format, &opaque);
    int fullPixels = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 120; ++x) {
        uint32_t pixel = 0;
        // Only as many bytes as the format has are copied, 2 or 4, into a variable cleared first,
        // so the unused upper bytes stay zero.
        std::memcpy(&pixel, target.Row(y) + x * target.BytesPerPixel(), target.BytesPerPixel());
        if (pixel == 0) continue;
        // The box starts at x 20 and is 80 wide, so ink may reach x 99. Downwards the limit is the
        // height of font 6, 37 pixels, which is less than the box's 40.
        EXPECT_TRUE(x >= 20 && x < 100 && y >= 10 && y < 10 + 37) << x << "," << y;
        // Partly covered edge pixels have blended values and are not counted, only those in the
        // full colour.
        fullPixels += (pixel & ~format.alphaMask) == (full & ~format.alphaMask);
      }
    }
    EXPECT_GT(fullPixels, 20) << "stems are fully covered in the exact colour";
    EXPECT_EQ(target.events, "L0U") << "an unlocked surface is locked around the drawing";
  }
}

TEST(FontSetJapanese, WrapsAndDrawsShiftJisInsideTheBox) {
  plat::SetProcessCodePage(932);
  CFontSet set;
  const FontDescription fonts[] = {{"Arial", 16, 400, 0}};
  ASSERT_TRUE(set.Create(1, fonts, 128));
  // "nihongo no bunshou desu." in Shift-JIS, then again.
  const char* text = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x82\xB7\x81\x42"
                     "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x82\xB7\x81\x42";
  CZoneList zones;
  const int height = set.GetTextHeight(100, nullptr, text, 0, HA_LEFT, VA_TOP, false, &zones);
  EXPECT_EQ(height, 0) << "no device, nothing measured";
  CMemorySurface surface(120, 120, CPixelFormat(PIXEL_X8R8G8B8));
  std::memset(surface.pixels, 0, 120u * 120u * 4u);
  EXPECT_GT(set.GetTextHeight(100, &surface, text, 0, HA_LEFT, VA_TOP, false, &zones), 16);
  EXPECT_GT(set.lineCount, 1) << "the text wraps between characters";
  for (int i = 0; i < zones.Count(); ++i) {
    CZoneRect zone;
    zones.GetRect(i, &zone);
    EXPECT_LE(zone.right, 100 + 16) << "at most one hanging mark past the edge";
  }
  const uint32_t colour = 0xFFFFFFFF;
  ASSERT_TRUE(set.DrawText(&surface, text, 0, &colour, 10, 10, 100, 100, HA_LEFT, VA_TOP, false));
  int ink = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, surface.Row(y) + x * 4, 4);
      if (pixel == 0) continue;
      ++ink;
      EXPECT_TRUE(x >= 10 && x < 126 && y >= 10 && y < 110) << x << "," << y;
    }
  }
  EXPECT_GT(ink, 100);
  // The code page outlives the test, so it is set back for the tests that follow.
  plat::SetProcessCodePage(1252);
}

TEST_F(FontSet, LockedSurfaceIsReleasedAroundTheDeviceAndLockedAgainForWriting) {
  // The flags are set directly instead of through Lock, so the log starts empty while the surface
  // already counts as locked for reading and writing.
  surface.flags |= SURFACE_LOCK_READ | SURFACE_LOCK_WRITE;
  const uint32_t colour = 0xFFFFFFFF;
  ASSERT_TRUE(set.DrawText(&surface, "a", 0, &colour, 0, 0, 100, 50, 0, 0, true));
  // The log begins with U because the caller's lock is released first, and ends with L0 because
  // the surface is handed back locked. The L0U in between is a lock pair of its own.
  EXPECT_EQ(surface.events, "UL0UL0");
  // The caller's read bit does not come back: after the call only the write bit is set.
  EXPECT_EQ(surface.flags & SURFACE_LOCK_MASK, SURFACE_LOCK_WRITE);
}

TEST_F(FontSet, TextRectGrowsFromTheGivenCorner) {
  UseFixedFont();
  int box[4] = {10, 20, -1, -1};
  ASSERT_TRUE(set.ComputeTextRect(box, &surface, "abc", 0, HA_LEFT, VA_TOP, false));
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[1], 20);
  // The box goes in as left, top, right, bottom but comes out with a width and a height in the
  // last two places. The text spans 10 to 40, and 40 - 10 + 1 gives 31, not the right edge.
  EXPECT_EQ(box[2], 3 * CFixedWidthFont::kCharWidth + 1);
  EXPECT_EQ(box[3], CFixedWidthFont::kCellHeight + 1);
  int right[4] = {0, 0, -1, -1};
  set.SetScreenSize(100, 50);
  ASSERT_TRUE(set.ComputeTextRect(right, &surface, "abc", 0, HA_RIGHT, VA_TOP, false));
  EXPECT_EQ(right[0], 0) << "the given corner stays inside the box";
  EXPECT_EQ(right[2], 101) << "up to the text's right edge, against the screen's edge";
  EXPECT_TRUE(set.layout.drawEnabled) << "drawing is on again";
}

TEST_F(FontSet, DrawsFromAGivenLineOfTheSameText) {
  CFixedWidthFont& fixed = UseFixedFont();
  const char* text = "one\r\ntwo\r\nthree\r\nfour\r\nfive";
  CZoneList zones;
  set.GetTextHeight(100, &surface, text, 0, HA_LEFT, VA_TOP, false, &zones);
  ASSERT_EQ(zones.Count(), 5);
  const uint32_t colour = 0xFFFFFFFF;
  // Lines count from 0, so 2 means "three". The value has no effect until lineZones points to the
  // zones of the text being drawn.
  set.firstLine = 2;
  ASSERT_TRUE(set.DrawText(&surface, text, 0, &colour, 5, 7, 100, 100, 0, 0, false));
  ASSERT_EQ(fixed.runs.size(), 5u) << "without zones the whole text is drawn";
  EXPECT_EQ(fixed.runs[0].text, "one");
  // The font only ever appends to its runs, so they are cleared before each drawing that is to be
  // counted.
  fixed.runs.clear();
  set.lineZones = &zones;
  ASSERT_TRUE(set.DrawText(&surface, text, 0, &colour, 5, 7, 100, 100, 0, 0, false));
  ASSERT_EQ(fixed.runs.size(), 3u);
  EXPECT_EQ(fixed.runs[0].text, "three");
  EXPECT_EQ(fixed.runs[0].y, 7) << "the line moves to the box's top";
  fixed.runs.clear();
  ASSERT_TRUE(set.DrawText(&surface, "other text", 0, &colour, 5, 7, 100, 100, 0, 0, false));
  ASSERT_EQ(fixed.runs.size(), 1u);
  EXPECT_EQ(fixed.runs[0].text, "other text") << "zones of another text are not followed";
}

TEST_F(FontSet, WithoutSurfaceNothingIsLaidOutButCallsSucceed) {
  const uint32_t colour = 0xFFFFFFFF;
  EXPECT_TRUE(set.DrawText(nullptr, "a", 0, &colour, 0, 0, 10, 10, 0, 0, false));
  int box[4] = {3, 4, 10, 10};
  EXPECT_TRUE(set.ComputeTextRect(box, nullptr, "a", 0, 0, 0, false));
  EXPECT_EQ(box[0], 3);
  // Nothing was measured, yet right and bottom are still turned into sizes: 10 - 3 + 1 = 8.
  EXPECT_EQ(box[2], 10 - 3 + 1) << "the box comes from its own values";
}

TEST_F(FontSet, LinkTextGivesEachPieceItsTextAndRectangle) {
  UseFixedFont();
  const char* text = "see the big old house";
  // On input each segment points into the text itself and gives its length in bytes; the spans
  // must be in that text for their positions to be found.
  std::vector<LinkSegment> segments(2);
  segments[0].text = text + 4;  // "the big"
  segments[0].length = 7;
  segments[0].value = 11;
  segments[1].text = text + 16;  // "house"
  segments[1].length = 5;
  segments[1].value = 22;
  // A width of 110 holds exactly the eleven characters of "see the big", so the line breaks at the
  // blank after them. Each piece then starts behind four characters of its line, at x 40.
  int box[4] = {0, 0, 110, 100};  // "see the big" / "old house"
  ASSERT_TRUE(set.DrawLinkText(box, &surface, text, segments, 0, HA_LEFT, VA_TOP, false));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].value, 11);
  // In the source a blank follows "big", so a string that ends there must be a separate copy. On
  // success the text pointers no longer point into the text passed in.
  EXPECT_STREQ(segments[0].text, "the big");
  EXPECT_EQ(segments[0].length, 7);
  EXPECT_EQ(segments[0].left, 40);
  EXPECT_EQ(segments[0].right, 110);
  EXPECT_EQ(segments[1].value, 22);
  EXPECT_STREQ(segments[1].text, "house");
  EXPECT_EQ(segments[1].left, 40);
  // The second line begins below one cell of 20 pixels and one pixel of leading.
  EXPECT_EQ(segments[1].top, CFixedWidthFont::kCellHeight + 1);
  CFontSet::ClearLinks(segments);
  EXPECT_TRUE(segments.empty());
}

TEST_F(FontSet, TouchingSpansFailAndDrawingStillWorks) {
  CFixedWidthFont& fixed = UseFixedFont();
  const char* text = "abcdef";
  std::vector<LinkSegment> segments(2);
  segments[0].text = text;
  // The first span covers bytes 0 and 1 and the second starts at byte 2, so no character separates
  // them.
  segments[0].length = 2;
  segments[1].text = text + 2;
  segments[1].length = 2;
  int box[4] = {0, 0, 100, 100};
  EXPECT_FALSE(set.DrawLinkText(box, &surface, text, segments, 0, 0, 0, false));
  EXPECT_EQ(segments.size(), 2u);
  // This compares the pointers, not the characters: after a failure the segment still points into
  // the caller's text.
  EXPECT_EQ(segments[0].text, text) << "the input is left as it was";
  const uint32_t colour = 0xFFFFFFFF;
  ASSERT_TRUE(set.DrawText(&surface, text, 0, &colour, 0, 0, 100, 100, 0, 0, false));
  // The failed call leaves no spans behind in the set, which would otherwise cut this text into
  // several runs.
  EXPECT_EQ(fixed.runs.size(), 1u);
}

TEST_F(FontSet, LongLinkPiecesKeepAllTheirText) {
  UseFixedFont();
  const std::string text(300, 'x');
  std::vector<LinkSegment> segments(1);
  segments[0].text = text.c_str();
  segments[0].length = 300;
  // 300 characters of 10 pixels take 3000, so the text stays on one line and gives a single piece.
  int box[4] = {0, 0, 4000, 100};
  ASSERT_TRUE(set.DrawLinkText(box, &surface, text.c_str(), segments, 0, 0, 0, false));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].length, 300);
  EXPECT_EQ(std::string(segments[0].text), text);
}

}  // namespace
