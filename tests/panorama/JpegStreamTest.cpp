/*
 * Checks the JPEG path at two levels: DecodeJpegInto on bytes in memory, and CJpegStream, which
 * reads the same kind of bytes through a file handle. Test pictures are made on the spot from a
 * colour function, so the expected colour of a pixel comes from calling that function again. The
 * decoder tests compare surfaces in four pixel formats and check how wrong sizes and damaged data
 * come back. The stream tests follow the order Open, ReadParams, ReadImage, and look for failures
 * in the captured log. Both fixtures set up a core first, because format conversion and file
 * access go through it.
 */
#include "panorama/JpegStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/Core.h"
#include "display/Surface.h"
#include "platform/jpeg/JpegDecoder.h"
#include "scene/PictureItem.h"
#include "tests/DevModeCore.h"
#include "tests/JpegMaker.h"
#include "tests/LogCapture.h"
#include "video/MoviePixels.h"

namespace {

// The tests call Quadrants again with the same width and height to get the expected colour, so a
// sample must be compared with the size its picture was made at.
std::vector<uint8_t> QuadrantJpeg(int width, int height) {
  return MakeJpeg(width, height, [&](int x, int y) { return Quadrants(x, y, width, height); });
}

// The colour 0xRRGGBB of a decoded pixel, whatever the surface's format.
uint32_t ColourAt(const CSurface& surface, int x, int y) {
  const uint8_t* p = surface.Row(y) + x * surface.BytesPerPixel();
  switch (surface.format.bitsPerPixel) {
    case 16: {
      // The two bytes are joined low byte first, as the 16-bit pixel lies in memory on a
      // little-endian machine.
      const uint32_t v = uint32_t(p[0] | p[1] << 8);
      // A green mask of 0x07E0 covers six bits, which moves red up to bit 11; otherwise green has
      // five bits and red starts at bit 10.
      const bool is565 = surface.format.greenMask == 0x07E0;
      // The shift binds tighter than the mask, so the field is moved down and then cut to five
      // bits. Scaling by 255/31 maps 31 to 255 and 16 to 131, which makes the result comparable
      // with an 8-bit channel.
      const uint32_t r = (v >> (is565 ? 11 : 10) & 31) * 255 / 31;
      const uint32_t g = is565 ? (v >> 5 & 63) * 255 / 63 : (v >> 5 & 31) * 255 / 31;
      return r << 16 | g << 8 | (v & 31) * 255 / 31;
    }
    // Both 24-bit and 32-bit pixels end here: their first three bytes are blue, green and red, and
    // a fourth byte is left out of the colour.
    default: return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
}

// Compares channel by channel, since a difference of the packed numbers would weigh red far above
// blue. The shifts are 0, 8 and 16, so bits 24 to 31 play no part.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    // The casts to int let the difference go negative before abs; in unsigned arithmetic 3 - 5
    // would wrap to a huge value.
    if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > tolerance) return false;
  }
  return true;
}

class JpegDecodeTest : public ::testing::Test {
 protected:
  // The core installs the screen converters.
  void SetUp() override { CCore::SetInstance(new CCore); }
  void TearDown() override { CCore::SetInstance(nullptr); }
  plat::CJpegDecoder decoder;
};

TEST_F(JpegDecodeTest, SolidQuadrantsDecodeWithinTheCodecErrorAtEveryDepth) {
  const std::vector<uint8_t> jpeg = QuadrantJpeg(32, 32);
  struct Case {
    int format;
    int tolerance;  // the codec's error, plus a 16-bit field's step and its dither
  };
  // A five-bit field has steps of 255/31, about 8, which added to the codec's 6 gives the 14
  // allowed for the 16-bit formats.
  for (const Case& c : {Case{PIXEL_R8G8B8, 6}, Case{PIXEL_R5G6B5, 14}, Case{PIXEL_R5G5B5, 14},
                        Case{PIXEL_X8R8G8B8, 6}}) {
    CMemorySurface surface(32, 32, CPixelFormat(c.format));
    ASSERT_EQ(DecodeJpegInto(decoder, jpeg.data(), jpeg.size(), surface), 0) << c.format;
    // One point lies in each quadrant, at least four pixels from the picture's edge and farther
    // from the colour borders at 16, where compression would blend neighbours.
    for (const auto& [x, y] : {std::pair{4, 4}, {27, 4}, {4, 27}, {27, 27}}) {
      EXPECT_TRUE(Near(ColourAt(surface, x, y), Quadrants(x, y, 32, 32), c.tolerance))
          << "format " << c.format << " at " << x << "," << y << ": " << std::hex << ColourAt(surface, x, y);
    }
    if (c.format == PIXEL_X8R8G8B8) {
      EXPECT_EQ(surface.Row(5)[5 * 4 + 3], 0xFF) << "opaque";
    }
  }
}

TEST_F(JpegDecodeTest, SixteenBitPicturesMatchTheWholePictureConversionOfTheDecodedRows) {
  // An odd size, so that the strips meet the dither pattern in every phase.
  const int width = 29, height = 37;
  // The gradient stays within a byte per channel: x * 8 reaches 224 and y * 6 reaches 216, so no
  // channel spills into the next.
  const std::vector<uint8_t> jpeg =
      MakeJpeg(width, height, [](int x, int y) { return uint32_t(x * 8) << 16 | uint32_t(y * 6) << 8 | 0x40; });
  CMemorySurface rows(width, height, CPixelFormat(PIXEL_R8G8B8));
  // The 24-bit decode serves as the reference. Both it and the 16-bit decode start from the same
  // JPEG bytes, so the codec's error cancels out and the comparison can be exact.
  ASSERT_EQ(DecodeJpegInto(decoder, jpeg.data(), jpeg.size(), rows), 0);
  for (const int format : {PIXEL_R5G6B5, PIXEL_R5G5B5}) {
    std::vector<uint16_t> expected(size_t(width) * height);
    (format == PIXEL_R5G6B5 ? ConvertRGB24ToRGB565Dither : ConvertRGB24ToRGB555Dither)(
        rows.pixels, expected.data(), width, height, width);
    CMemorySurface surface(width, height, CPixelFormat(format));
    ASSERT_EQ(DecodeJpegInto(decoder, jpeg.data(), jpeg.size(), surface), 0);
    // The comparison runs straight through width * height values, which needs surface rows without
    // padding.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), static_cast<uint16_t*>(surface.pixels))) << format;
  }
}

// The 32-bit layout comes straight from the decoder: the bytes B, G, R of
// the 24-bit decode and 0xFF, as the movie player's converter makes them, in
// rows wider than the picture too.
TEST_F(JpegDecodeTest, ThirtyTwoBitPicturesAreTheDecodedRowsMadeOpaque) {
  const int width = 29, height = 37, pitch = 32;
  const std::vector<uint8_t> jpeg =
      MakeJpeg(width, height, [](int x, int y) { return uint32_t(x * 8) << 16 | uint32_t(y * 6) << 8 | 0x40; });
  CMemorySurface rows(width, height, CPixelFormat(PIXEL_R8G8B8));
  ASSERT_EQ(DecodeJpegInto(decoder, jpeg.data(), jpeg.size(), rows), 0);
  // Both buffers start with the same fill and are compared whole, so the three spare pixels at the
  // end of each row count too: a decode that ran on to column 29 would show up.
  std::vector<uint32_t> expected(size_t(pitch) * height, 0x5A5A5A5A);
  ConvertRGB24ToARGB32(rows.pixels, expected.data(), width, height, pitch);
  std::vector<uint32_t> decoded(expected.size(), 0x5A5A5A5A);
  CMemorySurface surface(width, height, CPixelFormat(PIXEL_X8R8G8B8), decoded.data());
  // The pitch counts pixels and must be set before the decode, or the rows would be placed for a
  // different width than the expected buffer's 32.
  surface.pitch = pitch;
  ASSERT_EQ(DecodeJpegInto(decoder, jpeg.data(), jpeg.size(), surface), 0);
  EXPECT_EQ(decoded, expected);
}

TEST_F(JpegDecodeTest, APictureOfAnotherSizeWritesNothing) {
  const std::vector<uint8_t> jpeg = QuadrantJpeg(64, 48);
  // Half and double size are refused just as one row or one column less is; a neat ratio does not
  // make the decoder scale.
  for (const auto& [w, h] : {std::pair{32, 24}, {128, 96}, {64, 47}, {63, 48}}) {
    CMemorySurface surface(w, h, CPixelFormat(PIXEL_R8G8B8));
    std::fill_n(static_cast<uint8_t*>(surface.pixels), size_t(w) * h * 3, 0x5A);
    EXPECT_EQ(DecodeJpegInto(decoder, jpeg.data(), jpeg.size(), surface), plat::kJpegSizeMismatch);
    const uint8_t* bytes = static_cast<uint8_t*>(surface.pixels);
    EXPECT_TRUE(std::all_of(bytes, bytes + size_t(w) * h * 3, [](uint8_t b) { return b == 0x5A; })) << w << "x" << h;
  }
}

TEST_F(JpegDecodeTest, DamagedBytesAreRefusedOrDecodedWithinThePicture) {
  // Noise makes the scan data outweigh the tables, so the cut falls inside it.
  const std::vector<uint8_t> jpeg =
      MakeJpeg(128, 128, [](int x, int y) { return x < 16 && y < 16 ? 0xFF0000u : uint32_t(rand()) & 0xFFFFFF; });
  const std::vector<uint8_t> truncated(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
  CMemorySurface surface(128, 128, CPixelFormat(PIXEL_R8G8B8));
  // A cut stream still returns 0; that it was incomplete shows only in LastWarning, so a caller
  // who cares must ask for both.
  EXPECT_EQ(DecodeJpegInto(decoder, truncated.data(), truncated.size(), surface), 0) << "padded to its size";
  EXPECT_NE(decoder.LastWarning(), 0);
  // The top left 16 by 16 pixels are solid red amid the noise, which gives a known colour to check
  // in the part before the cut.
  EXPECT_TRUE(Near(ColourAt(surface, 4, 4), 0xFF0000, 6)) << "the rows that came are kept";

  const std::string text = "not a picture at all";
  plat::JpegInfo info;
  EXPECT_GT(decoder.ReadInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info), 0);
  EXPECT_GT(DecodeJpegInto(decoder, reinterpret_cast<const uint8_t*>(text.data()), text.size(), surface), 0);
  EXPECT_EQ(DecodeJpegInto(decoder, nullptr, 0, surface), plat::kJpegNoData);
}

// A stream over files of the test's own data folder.
class JpegStreamTest : public ::testing::Test {
 protected:
  int OpenFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const int handle = files.PutAndOpen(name, bytes);
    // This has to be EXPECT: a fatal ASSERT returns without a value, which a function returning
    // int does not allow.
    EXPECT_NE(handle, -1);
    return handle;
  }

  // Must stay ahead of core, whose initializer takes the address from it; members are built in the
  // order they are declared.
  DevModeCore files;
  CCore* core = &files.Core();
  CLogCapture log;
};

TEST_F(JpegStreamTest, ReadsTheWholeFileAndDecodesItAtItsSize) {
  const std::vector<uint8_t> jpeg = QuadrantJpeg(64, 48);
  const int handle = OpenFile("PIC.JPG", jpeg);
  CJpegStream stream;
  stream.Open(handle);
  EXPECT_EQ(stream.GetStreamSize(), jpeg.size());
  ASSERT_TRUE(stream.ReadParams());
  EXPECT_EQ(stream.GetWidth(), 64);
  EXPECT_EQ(stream.GetHeight(), 48);
  CMemorySurface surface(64, 48, CPixelFormat(PIXEL_R8G8B8));
  stream.ReadImage(surface);
  EXPECT_TRUE(Near(ColourAt(surface, 60, 4), 0x00FF00, 6));
  EXPECT_TRUE(Near(ColourAt(surface, 4, 44), 0x0000FF, 6));
  EXPECT_FALSE(log.Contains("Jpg"));
  core->GetFileManager().Close(handle);
}

TEST_F(JpegStreamTest, BadStreamsAreLoggedAndNeverWritePastTheSurface) {
  const std::vector<uint8_t> jpeg = QuadrantJpeg(64, 48);
  {
    // The caller's surface is not the picture's size.
    const int handle = OpenFile("A.JPG", jpeg);
    CJpegStream stream;
    ASSERT_TRUE(stream.Open(handle).ReadParams());
    CMemorySurface small(32, 24, CPixelFormat(PIXEL_R8G8B8));
    stream.ReadImage(small);
    EXPECT_TRUE(log.Contains("Jpg -2\n"));
    core->GetFileManager().Close(handle);
  }
  {
    // The stream says more bytes than the file holds.
    const int handle = OpenFile("B.JPG", jpeg);
    CJpegStream stream;
    // Overrides the size that Open took from the file. ReadParams then asks for 100 bytes too
    // many, fails, and leaves the width at 0.
    stream.Open(handle).SetStreamSize(uint32_t(jpeg.size() + 100));
    EXPECT_FALSE(stream.ReadParams());
    EXPECT_EQ(stream.GetWidth(), 0);
    EXPECT_TRUE(log.Contains("Erreur( CJpegStream \\ ReadParams ) : Erreur lecture du flux !"));
    core->GetFileManager().Close(handle);
  }
  {
    // The file ends inside the picture's data.
    const std::vector<uint8_t> noisy =
        MakeJpeg(128, 128, [](int x, int y) { return uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFF; });
    const int handle = OpenFile("T.JPG", std::vector<uint8_t>(noisy.begin(), noisy.begin() + long(noisy.size() / 2)));
    CJpegStream stream;
    // The first block already logged a line starting with "Jpg ", so without this the check below
    // would pass whatever happened here.
    log.Clear();
    ASSERT_TRUE(stream.Open(handle).ReadParams());
    CMemorySurface surface(128, 128, CPixelFormat(PIXEL_R5G6B5));
    stream.ReadImage(surface);
    EXPECT_TRUE(log.Contains("Jpg ")) << "decoded, and reported";
    core->GetFileManager().Close(handle);
  }
  {
    const std::string text = "GIF89a, not a JPEG";
    const int handle = OpenFile("C.JPG", std::vector<uint8_t>(text.begin(), text.end()));
    CJpegStream stream;
    log.Clear();
    EXPECT_FALSE(stream.Open(handle).ReadParams());
    EXPECT_TRUE(log.Contains("Jpg "));
    CMemorySurface surface(4, 4, CPixelFormat(PIXEL_R8G8B8));
    // ReadImage may be called after ReadParams has failed; it reports -1 instead of decoding.
    stream.ReadImage(surface);
    EXPECT_TRUE(log.Contains("Jpg -1\n")) << "nothing left to decode";
    core->GetFileManager().Close(handle);
  }
}

TEST_F(JpegStreamTest, TheMarkerScanFindsTheFrameHeaderAndStopsAtTheEnd) {
  // The scan has to pass the 0xE0 segment before it reaches 0xC0. Height comes ahead of width,
  // high byte first: 01 E0 is 480 and 02 80 is 640.
  const std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF,
                                      0xC0, 0x00, 0x0B, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03};
  CJpegStream stream;
  stream.Open(OpenFile("H.JPG", bytes));
  ASSERT_TRUE(stream.ReadHeader());
  EXPECT_EQ(stream.GetHeight(), 480);
  EXPECT_EQ(stream.GetWidth(), 640);
  EXPECT_EQ(stream.GetPixelFormat(), CPixelFormat(PIXEL_R8G8B8));

  const std::vector<uint8_t> noFrame = {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34, 0xFF, 0xFE, 0x00, 0x08, 0x01};
  CJpegStream other;
  other.Open(OpenFile("N.JPG", noFrame));
  EXPECT_FALSE(other.ReadHeader());
}

TEST_F(JpegStreamTest, RawAccessFollowsTheHandle) {
  CJpegStream unbound;
  char byte = 0;
  // A read of zero bytes tells whether a handle is bound: it fails here and succeeds on the opened
  // stream below.
  EXPECT_FALSE(unbound.Read(&byte, 0));
  EXPECT_EQ(unbound.Tell(), 0);
  EXPECT_EQ(unbound.GetSize(), 0);

  const int handle = OpenFile("R.BIN", {1, 2, 3, 4, 5});
  CJpegStream stream;
  stream.Open(handle);
  EXPECT_TRUE(stream.Read(&byte, 0));
  // With false the offset counts from the start, so the next byte is the fourth, 4. With true it
  // counts from the current position: 4 - 2 gives 2.
  stream.Seek(3, false);
  ASSERT_TRUE(stream.Read(&byte, 1));
  EXPECT_EQ(byte, 4);
  stream.Seek(-2, true);
  EXPECT_EQ(stream.Tell(), 2);
  char rest[4];
  // Three bytes remain from position 2, one fewer than asked for.
  EXPECT_FALSE(stream.Read(rest, 4)) << "a short read fails";
  core->GetFileManager().Close(handle);
  // A closed handle answers -1 here, unlike a stream without a handle, which answers 0.
  EXPECT_EQ(stream.Tell(), -1);
  EXPECT_EQ(stream.GetSize(), 0);
}

}  // namespace
