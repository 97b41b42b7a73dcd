/*
 * Makes palettes of each size, attaches one to an 8-bit surface and edits its entries, then uses
 * it to turn colours into pixel values. A table of calls with the expected answer, error code and
 * detail carries most of the test. The calls share one palette and two surfaces, so their order
 * matters: later rows read what earlier rows attached or wrote.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "display/Exception.h"
#include "tests/video/DirectDrawFixture.h"

namespace {

using M = DirectDrawManager;

TEST_F(DirectDrawManagerTest, PalettesAreMadeAttachedAndEditedWithinTheirEntries) {
  DirectDrawManager manager;
  std::vector<DDPaletteEntry> colours(256);
  // Entry i is (i, 255 - i, 7), so no two entries are alike and a colour leads back to exactly one
  // index.
  for (int i = 0; i < 256; ++i) colours[size_t(i)] = {uint8_t(i), uint8_t(255 - i), 7, 0};
  ASSERT_EQ(manager.Open(M::kVersion, false), 1);
  // The library is open but no device is, which is not enough for a palette.
  EXPECT_EQ(manager.CreatePalette(M::kPalette8Bit, colours.data()), nullptr);
  EXPECT_EQ(manager.GetLastErrorCode(), M::kErrorNotOpen);
  OpenDevice(manager);
  struct Size {
    uint32_t flags;
    unsigned entries;
  };
  for (const Size& size :
       {Size{M::kPalette1Bit, 2}, Size{M::kPalette2Bit, 4}, Size{M::kPalette4Bit, 16}, Size{M::kPalette8Bit, 256}}) {
    const CDirectDrawPalette* palette = manager.CreatePalette(size.flags, colours.data());
    ASSERT_NE(palette, nullptr);
    // The width of a palette is its number of entries, taken from the flag: 2, 4, 16 or 256. The
    // same 256 colours serve for all four sizes.
    EXPECT_EQ(palette->width, size.entries);
  }
  DDSurfaceDescription indexed;
  indexed.width = indexed.height = 2;
  indexed.bitsPerPixel = 8;
  CMemorySurface* surface = manager.CreateSurface(&indexed);
  // This surface never gets a palette and stands for the unattached case in the table and at the
  // end.
  CMemorySurface* bare = manager.CreateSurface(&indexed);
  CDirectDrawPalette* palette = manager.CreatePalette(M::kPalette8Bit, colours.data());
  std::vector<DDPaletteEntry> read(4);
  const DDPaletteEntry written[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  struct Case {
    const char* what;
    std::function<int()> call;
    int result, code, detail;
  };
  // Entries 254 and 255 are overwritten first. The read from 253 then gives one old entry followed
  // by the two new ones, so read[1] is (1, 2, 3). Ranges are refused as a whole: 255 + 2 and 250 +
  // 7 both pass 256, and a start of -1 lies before the first entry. The -2360 rows give the
  // position of the bad argument as their detail.
  const Case cases[] = {
      {"no size in the flags", [&] { return manager.CreatePalette(0, colours.data()) != nullptr; }, 0, -2680,
       DDERR_INVALIDPARAMS},
      {"no entries", [&] { return manager.CreatePalette(M::kPalette8Bit, nullptr) != nullptr; }, 0, -2360, 2},
      {"onto a 16-bit surface", [&] { return manager.SetPalette(manager.GetBackSurface(), palette); }, 0, -2690,
       DDERR_INVALIDPIXELFORMAT},
      {"onto an 8-bit surface", [&] { return manager.SetPalette(surface, palette); }, 1, 0, 0},
      {"read back", [&] { return manager.GetPalette(surface) == palette; }, 1, 0, 0},
      {"a surface without one", [&] { return manager.GetPalette(bare) != nullptr; }, 0, -2700, DDERR_NOPALETTEATTACHED},
      {"entries written", [&] { return manager.SetPaletteEntries(palette, 254, 2, written); }, 1, 0, 0},
      {"and read", [&] { return manager.GetPaletteEntries(palette, 253, 3, read.data()) && read[1].blue == 3; }, 1, 0,
       0},
      {"written past the end", [&] { return manager.SetPaletteEntries(palette, 255, 2, written); }, 0, -2710,
       DDERR_INVALIDPARAMS},
      {"written before the start", [&] { return manager.SetPaletteEntries(palette, -1, 1, written); }, 0, -2710,
       DDERR_INVALIDPARAMS},
      {"read past the end", [&] { return manager.GetPaletteEntries(palette, 250, 7, read.data()); }, 0, -2720,
       DDERR_INVALIDPARAMS},
      {"read into nothing", [&] { return manager.GetPaletteEntries(palette, 0, 1, nullptr); }, 0, -2360, 4},
  };
  for (const Case& c : cases) {
    // Without this, the rows that succeed would still see the code of the row before them.
    manager.SetLastError(0, 0);
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(manager.GetLastErrorCode(), c.code) << c.what;
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.what;
  }
  // Still the entry read from 253. Had the refused read from 250 copied anything, this would be
  // 250.
  EXPECT_EQ(read[0].red, 253);
  // An 8-bit surface's colour is the index of its palette's entry.
  EXPECT_EQ(manager.ColorToPixel(surface, 40, 215, 7, 0), 40u);
  // Entry 255 was (255, 0, 7) until the table wrote (4, 5, 6) there, so the lookup follows edits
  // to the palette.
  EXPECT_EQ(manager.ColorToPixel(surface, 4, 5, 6, 0), 255u);
  // 0 is also a valid index, so the result alone does not tell a missing colour from entry 0.
  EXPECT_EQ(manager.ColorToPixel(surface, 1, 1, 1, 0), 0u) << "no entry of that colour";
  EXPECT_EQ(manager.ColorToPixel(bare, 40, 215, 7, 0), 0u) << "no palette";
}

}  // namespace
