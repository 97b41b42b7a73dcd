/*
 * Checks the bitmap reader on files built in memory, then the DirectDraw manager's operations that
 * take a bitmap file. BitmapBytes lays out a well-formed file, and the Patched helpers overwrite
 * one header field so that a case differs from a readable file in that field alone. The second
 * test writes the same bytes to disk and follows them into surfaces, a stretched copy and a
 * palette on a 16-bit device. Expected pixels there are the 5-6-5 forms of the colours below.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "tests/video/DirectDrawFixture.h"
#include "video/BitmapFile.h"

namespace {

// Written as 0x00RRGGBB, the form BitmapBytes takes for 24-bit rows. Red, green and blue each fill
// one channel, so a swapped channel order shows at once.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// 2 x 2, red green over blue white.
std::string Colours24() { return BitmapBytes(2, 24, {{kRed, kGreen}, {kBlue, kWhite}}); }
// 3 x 2 with two colours; index 5 lies past the table.
std::string Indexed8(bool topDown = false) {
  // Three 8-bit pixels are padded to a row of 4 bytes, and the pixels start at 54 + 2 * 4 = 62,
  // which makes a file of 70 bytes. The offsets patched below rely on this layout.
  return BitmapBytes(3, 8, {{1, 0, 5}, {0, 1, 1}}, {0x102030, 0x405060}, topDown);
}

// Takes the file by value, so the caller's copy stays usable for the next case. The offset counts
// from the start of the file and all four bytes must lie inside it, since the store gets a bare
// pointer without a length.
std::string Patched(std::string bytes, size_t offset, uint32_t value) {
  StoreLe32(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
  return bytes;
}

std::string Patched16(std::string bytes, size_t offset, uint16_t value) {
  StoreLe16(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
  return bytes;
}

// Pixels are read as three bytes, blue first, whatever depth the file had: an 8-bit file must
// already have been turned into colours by Parse.
uint32_t RgbAt(CBitmapFile& bitmap, int x, int y) {
  const uint8_t* pixel = bitmap.Pixels().Row(y) + 3 * x;
  return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

TEST(BitmapFile, ReadsEightAndTwentyFourBitFilesAndRefusesEverythingElse) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // empty: read
  };
  const std::string indexed = Indexed8();
  // The header fields sit at 10 (start of the pixels), 14 (header size), 18 (width), 22 (height),
  // 28 (bits per pixel), 30 (compression) and 46 (number of colours). With 256 colours claimed,
  // the table would end at 54 + 1024 = 1078 in a file of 70 bytes. The row case cuts off one byte,
  // which is only padding, so a row counts with its full 4 bytes.
  const Case cases[] = {
      {"24 bits, bottom-up", Colours24(), ""},
      {"8 bits, bottom-up", indexed, ""},
      {"8 bits, top-down", Indexed8(true), ""},
      {"another magic", Patched16(indexed, 0, 0x4d58), "not a bitmap file"},
      {"cut inside the header", indexed.substr(0, 30), "not a bitmap file"},
      {"a core header", Patched(indexed, 14, 12), "unsupported bitmap header or compression"},
      {"run-length coded", Patched(indexed, 30, 1), "unsupported bitmap header or compression"},
      {"16 bits", Patched16(indexed, 28, 16), "only 8- and 24-bit bitmaps are read"},
      {"no width", Patched(indexed, 18, 0), "bitmap size out of range"},
      {"a huge height", Patched(indexed, 22, 0x7fffffff), "bitmap size out of range"},
      {"more than 256 colours", BitmapBytes(3, 8, {{0, 1, 2}}, std::vector<uint32_t>(300, 0)), "bad colour table"},
      {"colours past the end", Patched(indexed, 46, 256), "bad colour table"},
      {"rows past the end", indexed.substr(0, indexed.size() - 1), "pixel rows past the end"},
      {"rows placed past the end", Patched(indexed, 10, 0xfffffff0), "pixel rows past the end"},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps pixels or an error from an earlier one out of the checks.
    CBitmapFile bitmap;
    EXPECT_EQ(bitmap.Parse(c.bytes), c.error[0] == 0) << c.what;
    EXPECT_EQ(bitmap.Error(), c.error) << c.what;
    EXPECT_EQ(bitmap.Pixels().IsEmpty(), c.error[0] != 0) << c.what;
  }
  // The same object now parses several files in turn, so each Parse has to replace what the last
  // one left: no colours after the 24-bit file, then exactly two, not four, after the second
  // indexed one.
  CBitmapFile bitmap;
  ASSERT_TRUE(bitmap.Parse(Colours24()));
  EXPECT_EQ((std::vector<uint32_t>{RgbAt(bitmap, 0, 0), RgbAt(bitmap, 1, 0), RgbAt(bitmap, 0, 1), RgbAt(bitmap, 1, 1)}),
            (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
  EXPECT_TRUE(bitmap.Colours().empty());
  for (const bool topDown : {false, true}) {
    ASSERT_TRUE(bitmap.Parse(Indexed8(topDown)));
    // The top row holds the indices 1, 0, 5 and the next one starts with 0, whichever way up the
    // file is stored.
    EXPECT_EQ(
        (std::vector<uint32_t>{RgbAt(bitmap, 0, 0), RgbAt(bitmap, 1, 0), RgbAt(bitmap, 2, 0), RgbAt(bitmap, 0, 1)}),
        (std::vector<uint32_t>{0x405060, 0x102030, 0, 0x102030}))
        << "an index past the table is black";
    ASSERT_EQ(bitmap.Colours().size(), 2u);
    EXPECT_EQ(bitmap.Colours()[1].red, 0x40);
  }
  EXPECT_FALSE(bitmap.Load("/nonexistent/picture.bmp"));
  EXPECT_FALSE(bitmap.Error().empty());
}

TEST_F(DirectDrawManagerTest, BitmapOperationsFillSurfacesAndPalettes) {
  TestFolder folder;
  const std::string colours = WriteBitmap(folder, "colours.bmp", Colours24());
  const std::string indexed = WriteBitmap(folder, "indexed.bmp", Indexed8());
  const std::string missing = (folder / "missing.bmp").string();
  DirectDrawManager manager;
  OpenDevice(manager);
  CDDSURFACE wrongSize;
  wrongSize.size = 36;
  struct Case {
    const char* what;
    CDDSURFACE* record;
    const char* file;
    bool loaded;
    int code, detail;  // when not loaded
  };
  for (const Case& c : {Case{"a 24-bit file", nullptr, colours.c_str(), true, 0, 0},
                        Case{"no such file", nullptr, missing.c_str(), false, -2360, 2},
                        Case{"no file name", nullptr, nullptr, false, -2360, 2},
                        Case{"a record of another size", &wrongSize, colours.c_str(), false, -2360, 1}}) {
    // Clears the last error so that the code and detail compared below come from this call.
    manager.SetLastError(0, 0);
    EXPECT_EQ(manager.LoadBitmapSurface(c.record, c.file, 0) != nullptr, c.loaded) << c.what;
    // The code is not compared after a success, because a creation that works can still leave one
    // behind, as CreateSurfaceObject does in the test of Present.
    if (c.loaded) continue;
    EXPECT_EQ(manager.GetLastErrorCode(), c.code) << c.what;
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.what;
  }
  CDDSURFACE* record = manager.LoadBitmapSurface(nullptr, colours.c_str(), 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->fileName, colours);
  ASSERT_EQ(record->surface->width, 2u);
  EXPECT_EQ((std::vector<uint16_t>{Pixel16(*record->surface, 0, 0), Pixel16(*record->surface, 1, 0),
                                   Pixel16(*record->surface, 0, 1), Pixel16(*record->surface, 1, 1)}),
            (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xFFFF}));

  CBitmapFile bitmap;
  ASSERT_TRUE(bitmap.Load(colours));
  // Twice the bitmap's width and height, so a copy has to stretch and every source pixel covers a
  // 2 x 2 block.
  CMemorySurface* target = manager.CreateOffscreenSurface(4, 4, 0);
  // The numbers are left, top, width and height within the bitmap: here the single pixel at (1,
  // 0).
  ASSERT_EQ(manager.CopyBitmapToSurface(target, &bitmap, 1, 0, 1, 1), 1);
  EXPECT_EQ(Pixel16(*target, 0, 0), 0x07E0) << "the green pixel covers the whole surface";
  EXPECT_EQ(Pixel16(*target, 3, 3), 0x07E0);
  // A width and height of 0 stand for the whole bitmap. Pixel (1, 1) still belongs to the red
  // block, (2, 1) to the green one and (1, 2) to the blue one.
  ASSERT_EQ(manager.CopyBitmapToSurface(target, &bitmap, 0, 0, 0, 0), 1);
  EXPECT_EQ((std::vector<uint16_t>{Pixel16(*target, 1, 1), Pixel16(*target, 2, 1), Pixel16(*target, 1, 2)}),
            (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F}))
      << "the whole bitmap, twice as large";
  // Starting at 1 with a size of 2, the part would end at 3 in a bitmap of 2 x 2. It is refused,
  // not clipped.
  EXPECT_EQ(manager.CopyBitmapToSurface(target, &bitmap, 1, 1, 2, 2), 0) << "a part outside the bitmap";
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorBlit);
  // Several arguments are null here, but the detail names the fourth.
  EXPECT_EQ(manager.CreateSurfaceFromBitmap(nullptr, "x", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(manager.GetLastErrorDetail(), 4);

  // Only the width doubles: columns 0 and 1 come from source column 0, columns 2 and 3 from column
  // 1.
  CMemorySurface* wide = manager.CreateOffscreenSurface(4, 2, 0);
  EXPECT_EQ(manager.StretchSurface(record->surface, wide), 1);
  EXPECT_EQ(
      (std::vector<uint16_t>{Pixel16(*wide, 0, 0), Pixel16(*wide, 1, 0), Pixel16(*wide, 2, 0), Pixel16(*wide, 3, 1)}),
      (std::vector<uint16_t>{0xF800, 0xF800, 0x07E0, 0xFFFF}));
  EXPECT_EQ(manager.StretchSurface(record->surface, nullptr), 0);
  EXPECT_EQ(manager.GetLastErrorDetail(), 2);

  CDirectDrawPalette* palette = manager.CreatePaletteFromBitmap(indexed.c_str(), 0);
  ASSERT_NE(palette, nullptr);
  DDPaletteEntry entries[256];
  ASSERT_EQ(manager.GetPaletteEntries(palette, 0, 256, entries), 1);
  // The two colours of the file are 0x102030 and 0x405060. From index 2 on, each checked entry has
  // its own index as its level, so entry 2 is 2 and entry 255 is 255.
  EXPECT_EQ((std::vector<int>{entries[0].red, entries[0].blue, entries[1].green, entries[2].red, entries[255].blue}),
            (std::vector<int>{0x10, 0x30, 0x50, 2, 255}))
      << "the file's colours, then a grey ramp";
  EXPECT_EQ(manager.CreatePaletteFromBitmap(missing.c_str(), 0), nullptr);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorBadParameter);
}

}  // namespace
