/*
 * Checks that fonts made by CFreeTypeFont keep to the Windows text model: cells of the height
 * asked for, and characters whose pen step is the sum of their A, B and C widths. The tests read
 * the metrics and width tables, then draw single runs or whole strings through CTextContext onto a
 * blank canvas. The box of touched pixels shows whether the ink lies where the widths say. Further
 * tests cover bold weight, other character sets, double-byte text and a shifted pen.
 */
#include "platform/text/FreeTypeFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/text/TextContext.h"

namespace {

using plat::AbcWidth;
using plat::CFreeTypeFont;
using plat::FontRequest;

// The character set decides what a byte means, as with 204 for Russian or 128 for Japanese. The
// defaults give a regular western font.
std::unique_ptr<CFreeTypeFont> MakeFont(int height, int weight = 400, int charSet = 0) {
  FontRequest request;
  request.height = height;
  request.weight = weight;
  request.charSet = charSet;
  return CFreeTypeFont::Create(request);
}

// A 32-bit canvas with room around the text, to catch ink outside its place.
struct Canvas {
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 80;
  // The view points into this vector, so the vector must be declared first. A copied canvas would
  // still have a view of the original's pixels.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, 0);
  plat::PixelBuffer view{pixels.data(), kWidth, kHeight, kWidth * 4, 32, 0xFF0000, 0xFF00, 0xFF};

  // The box of every touched pixel: left, top, right, bottom (exclusive).
  std::array<int, 4> InkBox() const {
    // The box starts inside out and stays {200, 80, -1, -1} when nothing was drawn. A pixel counts
    // as touched when it is not 0, so the tests draw in colours other than black.
    std::array<int, 4> box = {kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (pixels[y * kWidth + x] == 0) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
      }
    }
    return box;
  }
};

TEST(FreeTypeFont, CellHeightIsTheAskedHeightForTheGamesSizes) {
  for (int height : {12, 14, 15, 16, 20, 25, 30, 37}) {
    for (int weight : {400, 700}) {
      auto font = MakeFont(height, weight);
      ASSERT_NE(font, nullptr) << height;
      const plat::TextMetrics& m = font->Metrics();
      EXPECT_EQ(m.height, height);
      EXPECT_EQ(m.ascent + m.descent, height);
      EXPECT_GT(m.ascent, m.descent);
      EXPECT_GT(m.aveCharWidth, 0);
      EXPECT_LT(m.aveCharWidth, height);
      EXPECT_EQ(m.breakChar, 0x20);
    }
  }
}

TEST(FreeTypeFont, InkOfEachCharacterLiesInsideItsAbcBoxAndCell) {
  auto font = MakeFont(30);
  const AbcWidth* table = font->AbcTable(256);
  // The bytes are taken as unsigned, since a signed char such as \xC9 would index before the
  // table. The literal is split after \xE7 because the hex escape would otherwise swallow the f.
  for (uint8_t c : std::string("AgjWy|\xC9\xE7" "f_Q")) {
    Canvas canvas;
    const AbcWidth& abc = table[c];
    const int advance = abc.a + abc.b + abc.c;
    EXPECT_GT(abc.b, 0) << c;
    EXPECT_GT(advance, 0) << c;
    // Drawing at x 50 leaves room on the left, as a negative A width puts ink before the pen.
    font->DrawRun(canvas.view, 50, 20, &c, 1, &advance, 0x00FFFFFF);
    const auto box = canvas.InkBox();
    EXPECT_GE(box[0], 50 + abc.a) << c;
    EXPECT_LE(box[2], 50 + abc.a + abc.b) << c;
    EXPECT_GE(box[1], 20) << c;
    EXPECT_LE(box[3], 20 + 30) << c;
  }
}

TEST(FreeTypeFont, ThePenMovesByAPlusBPlusC) {
  for (int height : {12, 16, 37}) {
    auto font = MakeFont(height);
    for (const char* glyph : {"I", "W", "m", "\xC9"}) {
      const AbcWidth& abc = font->AbcTable(256)[static_cast<uint8_t>(glyph[0])];
      Canvas one;
      Canvas two;
      plat::CTextContext first(one.view);
      plat::CTextContext second(two.view);
      for (plat::CTextContext* c : {&first, &second}) {
        c->SelectFont(font.get());
        // An opaque background would fill the box behind the text and hide where the ink ends.
        c->SetBackMode(plat::BackMode::Transparent);
        c->SetTextColor(0x00FFFFFF);
      }
      const std::string twice = std::string(glyph) + glyph;
      first.ExtTextOut(10, 10, 0, glyph, 1, nullptr);
      second.ExtTextOut(10, 10, 0, twice.c_str(), 2, nullptr);
      // One glyph's ink ends at pen + a + b. The second copy starts one step later and ends at pen
      // + (a + b + c) + a + b, so the difference is the step itself, whatever the bearings are.
      EXPECT_EQ(two.InkBox()[2] - one.InkBox()[2], abc.a + abc.b + abc.c) << height << glyph;
    }
  }
}

TEST(FreeTypeFont, EveryCharacterOfTheGameFontsHasAnAdvance) {
  for (int height : {12, 14, 15, 16, 20, 25, 30, 37}) {
    auto font = MakeFont(height, height == 20 || height == 16 ? 700 : 400);
    const AbcWidth* table = font->AbcTable(256);
    for (int code = 0x20; code < 0x100; ++code) {
      EXPECT_GT(table[code].a + table[code].b + table[code].c, 0) << height << " " << code;
      // A blank character may have no ink, but its step must still be above 0, or the characters
      // after it would be drawn on top of it.
      EXPECT_GE(table[code].b, 0) << height << " " << code;
    }
  }
}

TEST(FreeTypeFont, BlankCharactersHaveNoInkButAnAdvance) {
  auto font = MakeFont(16);
  const AbcWidth& space = font->AbcTable(256)[' '];
  EXPECT_EQ(space.b, 0);
  EXPECT_GT(space.a + space.b + space.c, 0);
}

TEST(FreeTypeFont, BoldIsWiderThanRegular) {
  auto regular = MakeFont(20, 400);
  auto bold = MakeFont(20, 700);
  int regularWidth = 0, boldWidth = 0;
  for (uint8_t c : std::string("Heavy words")) {
    const AbcWidth& r = regular->AbcTable(256)[c];
    const AbcWidth& b = bold->AbcTable(256)[c];
    regularWidth += r.a + r.b + r.c;
    boldWidth += b.a + b.b + b.c;
  }
  EXPECT_GT(boldWidth, regularWidth);
}

TEST(FreeTypeFont, CyrillicAndCentralEuropeanLettersHaveGlyphs) {
  auto western = MakeFont(16, 400, 0);
  // Code 0x01 is a control character, so its widths stand for a character without a glyph of its
  // own. The Russian letter must differ from it in at least one of the three widths.
  const AbcWidth& notdef = western->AbcTable(256)[0x01];
  auto russian = MakeFont(16, 400, 204);
  auto czech = MakeFont(16, 400, 238);
  const AbcWidth& be = russian->AbcTable(256)[0xC1];     // Cyrillic capital BE
  const AbcWidth& rcaron = czech->AbcTable(256)[0xF8];   // r caron
  EXPECT_GT(be.b, 0);
  EXPECT_GT(rcaron.b, 0);
  EXPECT_FALSE(be.b == notdef.b && be.a == notdef.a && be.c == notdef.c);
}

TEST(FreeTypeFont, JapaneseFontCoversDoubleByteCodes) {
  auto font = MakeFont(16, 400, 128);
  ASSERT_NE(font, nullptr);
  // The table is indexed by the whole code, lead byte in the high half, and so needs 65536
  // entries.
  const AbcWidth* table = font->AbcTable(65536);
  for (uint32_t code : {0x82A0u, 0x8141u, 0x93FAu /* sun */, 0x41u}) {
    const AbcWidth& abc = table[code];
    EXPECT_GT(abc.b, 0) << std::hex << code;
    // The step may be one pixel over the 16-pixel cell.
    EXPECT_LE(abc.a + abc.b + abc.c, 17) << std::hex << code;
  }
  EXPECT_EQ(font->AbcTable(65536), table) << "the table is built once per font";

  // A double-byte character draws once, its pen step taken from the trail slot.
  Canvas canvas;
  const uint8_t text[] = {0x82, 0xA0};
  // There is one advance for each byte, not for each character; the lead byte's entry is 0.
  const int advances[] = {0, table[0x82A0].a + table[0x82A0].b + table[0x82A0].c};
  font->DrawRun(canvas.view, 10, 10, text, 2, advances, 0x00FFFFFF);
  const auto box = canvas.InkBox();
  EXPECT_GE(box[0], 10 + table[0x82A0].a);
  EXPECT_LE(box[2], 10 + table[0x82A0].a + table[0x82A0].b);
  EXPECT_LE(box[3], 10 + 16);
}

TEST(FreeTypeFont, ContextDrawsTheFontsOwnAdvancesWhenGivenNone) {
  auto font = MakeFont(20);
  Canvas canvas;
  plat::CTextContext context(canvas.view);
  context.SelectFont(font.get());
  context.SetBackMode(plat::BackMode::Transparent);
  context.SetTextColor(0x00FFFFFF);
  int width = 0, height = 0;
  ASSERT_TRUE(context.GetTextExtent("Hello", 5, &width, &height));
  EXPECT_EQ(height, 20);
  ASSERT_TRUE(context.ExtTextOut(5, 5, 0, "Hello", 5, nullptr));
  const auto box = canvas.InkBox();
  EXPECT_GE(box[0], 5);
  // The ink of the last letter may reach one pixel past the measured width.
  EXPECT_LE(box[2], 5 + width + 1);
  EXPECT_LE(box[3], 25);
}

TEST(FreeTypeFont, APenOffsetMovesTheGlyphsButNotTheOpaqueBox) {
  auto font = MakeFont(20);
  const int advances[2] = {12, 12};
  const int bearing = font->CharAbc('H').a;
  ASSERT_GT(bearing, 0);
  // As a run drawn from its first ink does: the pen starts a bearing early.
  for (const int offset : {0, -bearing}) {
    Canvas canvas;
    plat::CTextContext context(canvas.view);
    context.SelectFont(font.get());
    context.SetBackMode(plat::BackMode::Opaque);
    // The low byte of a COLORREF is red, so this is a dark red. It is not 0, so InkBox sees the
    // background, and its green is 0, so the test on 0xFF00 below finds just the white text.
    context.SetBackColor(0x00000080);
    context.SetTextColor(0x00FFFFFF);
    ASSERT_TRUE(context.ExtTextOut(20, 5, 0, "HH", 2, advances, offset));
    const auto box = canvas.InkBox();
    EXPECT_EQ(box[0], 20) << "the box starts at x";
    EXPECT_EQ(box[2], 20 + offset + 24) << "and ends where the pen ends";
    // The first stem's ink, on the middle row, moved with the pen.
    int firstWhite = -1;
    for (int x = 0; x < Canvas::kWidth && firstWhite < 0; ++x) {
      // Row 15 is the text's top at 5 plus half the cell of 20, where the H shows its stem.
      if ((canvas.pixels[15 * Canvas::kWidth + x] & 0xFF00) != 0) firstWhite = x;
    }
    EXPECT_EQ(firstWhite, 20 + offset + bearing) << offset;
  }
}

}  // namespace
