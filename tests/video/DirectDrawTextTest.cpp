/*
 * Checks text in two layers: a font object that is rebuilt only when its record changes, and a
 * manager that measures text, draws it and hands out a surface's device. The manager tests open a
 * device, then compare results, the last error code and its detail, or read 16-bit pixels straight
 * from surface memory. Text calls lean on the font selected earlier in the same manager, so the
 * order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/Exception.h"
#include "tests/video/DirectDrawFixture.h"
#include "video/DDFont.h"

namespace {

constexpr uint32_t kBlueRef = 0x00FF0000;  // 0x00BBGGRR
constexpr uint32_t kWhiteRef = 0x00FFFFFF;
// The 5-6-5 forms of the colours: full blue keeps its top five bits, 0x1F, at the low end of the
// word, and full red fills the five highest bits, 0xF800.
constexpr uint16_t kBlue = 0x001F, kWhite = 0xFFFF, kRed = 0xF800;

DDFontRecord FontOfHeight(int height) {
  DDFontRecord font;
  font.height = height;
  return font;
}

// The right and bottom edges are exclusive. Rows are read as 16-bit pixels, so the surface must
// have that depth.
int CountOf(const CSurface& surface, uint16_t value, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += reinterpret_cast<const uint16_t*>(surface.Row(y))[x] == value;
  }
  return count;
}

TEST(DDFont, IsMadeAgainOnlyForAnotherRecord) {
  CDDFont font;
  ASSERT_TRUE(font.Select(FontOfHeight(16)));
  const plat::CFont* first = font.Get();
  std::string face = "Arial";
  DDFontRecord same = FontOfHeight(16);
  same.faceName = face.c_str();  // another pointer, the same name
  ASSERT_TRUE(font.Select(same));
  EXPECT_EQ(font.Get(), first);
  ASSERT_TRUE(font.Select(FontOfHeight(20)));
  EXPECT_NE(font.Get(), first);
}

TEST_F(DirectDrawManagerTest, TextOperationsGiveTheirResultsAndCodes) {
  DirectDrawManager manager;
  int width = 0, height = 0;
  const DDFontRecord font = FontOfHeight(16);
  // Open alone gives no device: measuring still fails with kErrorNotOpen until OpenDevice has run.
  ASSERT_EQ(manager.Open(DirectDrawManager::kVersion, false), 1);
  EXPECT_EQ(manager.GetTextExtent("A", &width, &height, &font), 0);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorNotOpen);
  OpenDevice(manager);
  CMemorySurface* back = manager.GetBackSurface();
  CMemorySurface stranger(4, 4, CPixelFormat(PIXEL_R5G6B5));
  DDFontRecord wrongSize = font;
  wrongSize.size = 56;
  plat::CTextContext* held = nullptr;
  struct Case {
    const char* what;
    std::function<int()> call;
    int result, code, detail;
  };
  // The rows run in order on one manager and build on each other: the refused record leaves no
  // font for the second row, the third row selects one, and `held` is filled by one row and
  // released by a later one. In the -2360 rows the detail is the position of the refused argument,
  // such as 3 for the height.
  const Case cases[] = {
      {"a font record of another size", [&] { return manager.SetFont(&wrongSize); }, 0, -2360, 1},
      {"text before any font", [&] { return manager.TextOutSurface(back, "A", 8, 8, 0, 0); }, 0, -2820, 0},
      {"measured in the given font", [&] { return manager.GetTextExtent("Hello", &width, &height, &font); }, 1, 0, 0},
      {"no text to measure", [&] { return manager.GetTextExtent(nullptr, &width, &height, nullptr); }, 0, -2360, 1},
      {"nowhere to put the height", [&] { return manager.GetTextExtent("A", &width, nullptr, nullptr); }, 0, -2360, 3},
      {"text onto a surface of nobody", [&] { return manager.TextOutSurface(&stranger, "A", 4, 4, 0, 0); }, 0, -2740,
       DDERR_INVALIDOBJECT},
      {"a device on the back surface", [&] { return (held = manager.GetDC(back)) != nullptr; }, 1, 0, 0},
      {"a second device at once", [&] { return manager.GetDC(back) != nullptr; }, 0, -2740, DDERR_DCALREADYCREATED},
      {"measuring needs the back surface's device",
       [&] { return manager.GetTextExtent("A", &width, &height, nullptr); }, 0, -2740, DDERR_DCALREADYCREATED},
      {"the device given back", [&] { return manager.ReleaseDC(back, held); }, 1, 0, 0},
      {"given back twice", [&] { return manager.ReleaseDC(back, held); }, 0, -2750, DDERR_NODC},
      // Video memory, tried first, does not exist.
      {"a text surface", [&] { return manager.CreateTextSurface(&font, "Hi", 0, kWhiteRef, true, 0) != nullptr; }, 1,
       -2510, 0},
  };
  for (const Case& c : cases) {
    // Rows that expect code 0 would otherwise see the code left by the row before.
    manager.SetLastError(0, 0);
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(manager.GetLastErrorCode(), c.code) << c.what;
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.what;
  }
  int wider = 0;
  // The null font works here because a font is still selected and the back surface's device has
  // been given back.
  ASSERT_EQ(manager.GetTextExtent("Hello Hello", &wider, &height, nullptr), 1);
  EXPECT_GT(width, 0);
  EXPECT_GT(wider, width);
  EXPECT_EQ(height, 16) << "a positive height is the cell's";
}

// The text is drawn over its box of background, scaled by DrawText; with a
// colour key the box's background lets the screen show through.
TEST_F(DirectDrawManagerTest, DrawTextPaintsTheTextInItsBoxOnTheBackSurface) {
  DirectDrawManager manager;
  OpenDevice(manager);
  CMemorySurface* back = manager.GetBackSurface();
  const DDFontRecord font = FontOfHeight(16);
  int width = 0, height = 0;
  ASSERT_EQ(manager.GetTextExtent("Hi", &width, &height, &font), 1);
  struct Case {
    bool colourKey;
    int scale;
    uint16_t corner;  // the box's top-left pixel afterwards
    const char* why;
  };
  for (const Case& c : {Case{false, 100, kBlue, "opaque box"}, Case{true, 100, kRed, "the key shows the screen"},
                        Case{false, 200, kBlue, "twice the size"}}) {
    // Each round starts from a red screen, so red inside the box afterwards can only be background
    // showing through.
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) reinterpret_cast<uint16_t*>(back->Row(y))[x] = kRed;
    }
    ASSERT_EQ(manager.DrawText(&font, 10, 20, "Hi", kBlueRef, kWhiteRef, c.colourKey, c.scale, c.scale, 0), 1) << c.why;
    // Both edges are exclusive. With a measured height of 16, bottom is 20 + 16 = 36 at scale 100
    // and 20 + 32 = 52 at scale 200.
    const int right = 10 + width * c.scale / 100, bottom = 20 + height * c.scale / 100;
    EXPECT_EQ(Pixel16(*back, 10, 20), c.corner) << c.why;
    EXPECT_GT(CountOf(*back, kWhite, 10, 20, right, bottom), 4 * c.scale / 100) << c.why;
    // Checks both directions: an opaque box leaves no red pixel, a keyed one must leave some.
    EXPECT_EQ(CountOf(*back, kRed, 10, 20, right, bottom) == 0, !c.colourKey) << c.why;
    EXPECT_EQ(Pixel16(*back, right, 20), kRed) << c.why << ": nothing right of the box";
    EXPECT_EQ(Pixel16(*back, 10, bottom), kRed) << c.why << ": nothing below it";
  }
}

TEST_F(DirectDrawManagerTest, TextOutSurfaceStaysInsideTheSizeItIsGiven) {
  DirectDrawManager manager;
  OpenDevice(manager);
  const DDFontRecord font = FontOfHeight(16);
  ASSERT_EQ(manager.SetFont(&font), 1);
  CMemorySurface* surface = manager.CreateOffscreenSurface(40, 20, 0);
  ASSERT_EQ(manager.ClearSurface(surface), 1);
  // Four letters of a 16-high font cannot fit into 6 x 5 pixels, so the drawing has to be cut off
  // at the box.
  ASSERT_EQ(manager.TextOutSurface(surface, "WWWW", 6, 5, kBlueRef, kWhiteRef), 1);
  EXPECT_EQ(Pixel16(*surface, 0, 0), kBlue);
  EXPECT_EQ(CountOf(*surface, 0, 0, 0, 6, 5), 0) << "the box is filled";
  EXPECT_EQ(CountOf(*surface, 0, 0, 0, 40, 20), 40 * 20 - 6 * 5) << "nothing outside it";
}

}  // namespace
