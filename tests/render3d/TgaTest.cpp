/*
 * Checks the TGA reader and writer against files built in memory. A Picture describes the header,
 * the helpers turn it into file bytes, and the tests decode these from a stream or a buffered file
 * and compare the surface with the pixels the file was made from. The parts are read in file
 * order, header, colour map, pixels, because each reader goes on where the last one stopped.
 * Surfaces laid over memory filled with a marker value show which bytes a reader left alone. The
 * writer is tested by reading its output back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "display/Blit.h"
#include "display/Surface.h"
#include "render3d/Tga.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The defaults give an uncompressed 24-bit picture of 3 x 2 pixels, bottom-up, with no
// identification field or colour map. `mapLength` is set apart from the bytes in `colorMap`, so a
// header can announce more entries than the file holds.
struct Picture {
  uint8_t type = 2;
  uint8_t depth = 24;
  uint16_t width = 3;
  uint16_t height = 2;
  bool topDown = false;
  std::string id;
  Bytes colorMap;
  uint8_t mapEntrySize = 0;
  uint16_t firstEntry = 0;
  uint16_t mapLength = 0;
};

// Rounds up to whole bytes: 15 bits give 22 / 8 = 2, and 24 bits give 31 / 8 = 3.
int PixelBytes(uint8_t depth) { return (depth + 7) / 8; }

// The pixels of a picture, top row first: byte i of the picture is i * 7 + 1,
// so every pixel and row differs.
Bytes TopDownPixels(const Picture& picture) {
  Bytes pixels(size_t{picture.width} * picture.height * PixelBytes(picture.depth));
  // The values wrap at 256, but as 7 is odd they repeat only after 256 bytes; the largest picture
  // built here, 5 x 3 at 32 bits, has 60.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 1);
  return pixels;
}

// File rows in file order: bottom-up pictures store the last row first.
Bytes FileRows(const Picture& picture, const Bytes& topDown) {
  if (picture.topDown) return topDown;
  const size_t rowBytes = size_t{picture.width} * PixelBytes(picture.depth);
  Bytes rows;
  // `y` is signed so that the loop can end below zero. For 3 x 2 pixels of 24 bits a row is 9
  // bytes: bytes 9 to 17 go first, then 0 to 8.
  for (int y = picture.height - 1; y >= 0; --y) {
    rows.insert(rows.end(), topDown.begin() + y * rowBytes, topDown.begin() + (y + 1) * rowBytes);
  }
  return rows;
}

// Run-length packets over the whole picture as one run of pixels: a run of
// two copies of the first pixel where two equal pixels start, else raw
// packets of up to three pixels, so packets cross row ends.
Bytes RunLength(const Bytes& rows, int pixelBytes) {
  Bytes packets;
  const size_t count = rows.size() / pixelBytes;
  for (size_t at = 0; at < count;) {
    const auto pixel = [&](size_t i) { return rows.begin() + i * pixelBytes; };
    // The bound is tested first, because the last pixel has no neighbour to be compared with.
    if (at + 1 < count && std::equal(pixel(at), pixel(at + 1), pixel(at + 1))) {
      // The top bit marks a run and the low seven bits hold the count less one, so 0x81 is a run
      // of two, followed by a single copy of the pixel.
      packets.push_back(0x81);
      packets.insert(packets.end(), pixel(at), pixel(at + 1));
      at += 2;
      continue;
    }
    const size_t run = std::min<size_t>(3, count - at);
    // A raw packet has the top bit clear and also stores the count less one. Fifteen pixels with
    // no equal neighbours make five packets of three; in rows of five, the second packet holds
    // pixels 3 to 5 and so crosses the first row's end.
    packets.push_back(static_cast<uint8_t>(run - 1));
    packets.insert(packets.end(), pixel(at), pixel(at + run));
    at += run;
  }
  return packets;
}

// Builds the 18 header bytes, with 16-bit fields low byte first. Bytes 8 to 11, the picture's
// origin, stay zero. The colour map flag follows from whether there are map bytes.
Bytes Header(const Picture& picture) {
  Bytes header(18, 0);
  header[0] = static_cast<uint8_t>(picture.id.size());
  header[1] = picture.colorMap.empty() ? 0 : 1;
  header[2] = picture.type;
  header[3] = static_cast<uint8_t>(picture.firstEntry);
  header[4] = static_cast<uint8_t>(picture.firstEntry >> 8);
  header[5] = static_cast<uint8_t>(picture.mapLength);
  header[6] = static_cast<uint8_t>(picture.mapLength >> 8);
  header[7] = picture.mapEntrySize;
  header[12] = static_cast<uint8_t>(picture.width);
  header[13] = static_cast<uint8_t>(picture.width >> 8);
  header[14] = static_cast<uint8_t>(picture.height);
  header[15] = static_cast<uint8_t>(picture.height >> 8);
  header[16] = picture.depth;
  header[17] = picture.topDown ? TGA_TOP_DOWN : 0;
  return header;
}

// Joins the parts in the order the format lays down: header, identification field, colour map,
// pixels. The body is not checked against the header, which lets tests pass bodies that are too
// short, too long or made by hand.
std::string File(const Picture& picture, const Bytes& body) {
  Bytes file = Header(picture);
  file.insert(file.end(), picture.id.begin(), picture.id.end());
  file.insert(file.end(), picture.colorMap.begin(), picture.colorMap.end());
  file.insert(file.end(), body.begin(), body.end());
  return {file.begin(), file.end()};
}

std::string Encode(const Picture& picture) {
  // The rows are put into file order before they are packed, so packets cross the ends of file
  // rows, as they would in a real bottom-up file.
  const Bytes rows = FileRows(picture, TopDownPixels(picture));
  // Types 9 and 10 are the run-length forms of types 1 and 2.
  const bool runLength = picture.type == 9 || picture.type == 10;
  return File(picture, runLength ? RunLength(rows, PixelBytes(picture.depth)) : rows);
}

// A picture of 5 x 3 pixels of that type and depth.
Picture FiveByThree(uint8_t type, uint8_t depth, bool topDown) {
  Picture picture;
  picture.type = type;
  picture.depth = depth;
  picture.topDown = topDown;
  picture.width = 5;
  picture.height = 3;
  return picture;
}

// Copies the rows as one block, so it relies on rows that follow each other without a gap, as they
// do in the expected pixels.
Bytes SurfaceBytes(const CSurface& surface) {
  const auto* start = static_cast<const uint8_t*>(surface.pixels);
  return {start, start + surface.RowBytes() * surface.height};
}

}  // namespace

TEST(TgaReader, EveryTypeAndDepthDecodesToTheSamePixels) {
  struct Case {
    uint8_t type;
    uint8_t depth;
    bool topDown;
  };
  const Case cases[] = {
      {2, 15, false}, {2, 16, true},  {2, 24, false}, {2, 32, true},  {10, 15, true}, {10, 16, false},
      {10, 24, true}, {10, 32, false}, {1, 8, false},  {9, 8, true},   {9, 8, false},  {1, 8, true},
  };
  for (const Case& c : cases) {
    Picture picture = FiveByThree(c.type, c.depth, c.topDown);
    if (c.type == 1 || c.type == 9) {
      // Two entries of three bytes. The picture's own bytes run from 1 to 99, far past the map,
      // which does no harm here: the decoded pixels are compared as indices and are not looked up.
      picture.mapEntrySize = 24;
      picture.mapLength = 2;
      picture.colorMap = {1, 2, 3, 4, 5, 6};
    }
    const std::string file = Encode(picture);
    std::istringstream in(file);
    CTgaHeader header;
    ASSERT_TRUE(ReadTgaHeader(in, header));
    CPixelFormat format;
    CMemorySurface image(header.width, header.height, TgaImageFormat(header, format));
    std::vector<uint8_t> paletteMemory(6, 0);
    CMemorySurface palette(2, 1, TgaPaletteFormat(header, format), paletteMemory.data());
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " depth " << int(c.depth));
    // Has to come before the pixels, since the map lies in front of them in the stream. For
    // pictures without a map it must still succeed.
    EXPECT_TRUE(ReadTgaPalette(in, header, palette));
    EXPECT_TRUE(ReadTgaPixels(in, header, image));
    EXPECT_EQ(SurfaceBytes(image), TopDownPixels(picture));
    if (!picture.colorMap.empty()) {
      EXPECT_EQ(paletteMemory, picture.colorMap);
    }
  }
}

TEST(TgaReader, FifteenAndSixteenBitPicturesWithoutAMapAreFiveFiveFive) {
  CTgaHeader header;
  CPixelFormat format;
  for (uint8_t depth : {15, 16}) {
    header.pixelDepth = depth;
    EXPECT_EQ(TgaImageFormat(header, format), CPixelFormat(PIXEL_R5G5B5));
    EXPECT_EQ(format.alphaMask, 0u) << "the top bit is ignored";
    // With a colour map the same depths stand for indices, not colours. The flag is cleared again
    // below so that the next depth starts without a map.
    header.colorMapType = 1;
    EXPECT_EQ(TgaImageFormat(header, format).GetName(), "palette16");
    header.colorMapType = 0;
  }
}

TEST(TgaReader, RunsRepeatOnePixelAndRawPacketsCopyAcrossRowEnds) {
  Picture picture;
  picture.type = 10;
  picture.depth = 24;
  picture.width = 2;
  picture.height = 2;
  picture.topDown = true;
  const Bytes p = {10, 11, 12}, q = {20, 21, 22};
  // 0x82 holds 2, the count less one. The three copies fill the first row and the left pixel of
  // the second, which leaves one place for Q.
  Bytes body = {0x82};  // P three times: the run goes on into the second row
  body.insert(body.end(), p.begin(), p.end());
  body.push_back(0x00);  // one raw pixel
  body.insert(body.end(), q.begin(), q.end());
  const std::string file = File(picture, body);
  std::istringstream in(file);
  CMemorySurface image(2, 2, CPixelFormat(PIXEL_R8G8B8));
  EXPECT_TRUE(ReadTga(in, image));
  EXPECT_EQ(SurfaceBytes(image), (Bytes{10, 11, 12, 10, 11, 12, 10, 11, 12, 20, 21, 22}));
}

TEST(TgaReader, ARunPastThePictureIsCutAtItsEnd) {
  Picture picture;
  picture.type = 10;
  picture.depth = 32;
  picture.width = 2;
  picture.height = 1;
  const std::string file = File(picture, {0xFF, 1, 2, 3, 4});  // 128 pixels into a 2-pixel picture
  std::istringstream in(file);
  // The surface covers only the first two words; the other two lie behind it and must keep their
  // marker although the run asks for 128 pixels.
  std::vector<uint32_t> memory(4, 0xDEADBEEF);
  CMemorySurface image(2, 1, CPixelFormat(PIXEL_A8R8G8B8), memory.data());
  EXPECT_TRUE(ReadTga(in, image));
  // The file bytes 1, 2, 3, 4 form 0x04030201, as the lowest byte comes first.
  EXPECT_EQ(memory, (std::vector<uint32_t>{0x04030201, 0x04030201, 0xDEADBEEF, 0xDEADBEEF}));
}

TEST(TgaReader, TheIdentificationFieldIsSkipped) {
  Picture picture;
  picture.id = "hello";
  picture.topDown = true;
  const std::string file = Encode(picture);
  std::istringstream in(file);
  CMemorySurface image(3, 2, CPixelFormat(PIXEL_R8G8B8));
  // If the five bytes of the field were taken for pixels, the whole picture would be shifted and
  // start with the letter h instead of 1.
  EXPECT_TRUE(ReadTga(in, image));
  EXPECT_EQ(SurfaceBytes(image), TopDownPixels(picture));
}

TEST(TgaReader, ABottomUpPictureIsTurnedTheRightWayUp) {
  Picture picture;
  picture.width = 2;
  picture.height = 2;
  const Bytes rowA = {1, 1, 1, 2, 2, 2}, rowB = {3, 3, 3, 4, 4, 4};
  Bytes body = rowA;
  body.insert(body.end(), rowB.begin(), rowB.end());
  for (bool topDown : {false, true}) {
    picture.topDown = topDown;
    const std::string file = File(picture, body);
    std::istringstream in(file);
    CMemorySurface image(2, 2, CPixelFormat(PIXEL_R8G8B8));
    ASSERT_TRUE(ReadTga(in, image));
    // Six bytes are one row of two 24-bit pixels. Row A is first in the file, so it is the top row
    // only when the picture is top-down; otherwise row B is.
    const Bytes top(static_cast<uint8_t*>(image.pixels), static_cast<uint8_t*>(image.pixels) + 6);
    EXPECT_EQ(top, topDown ? rowA : rowB);
  }
}

TEST(TgaReader, BadHeadersWriteNothing) {
  struct Case {
    const char* why;
    uint8_t type;
    uint8_t depth;
    uint16_t width;
    uint16_t height;
  };
  const Case cases[] = {
      {"unknown type", 3, 24, 2, 2},         {"no type", 0, 24, 2, 2},
      {"unknown depth", 2, 12, 2, 2},        {"zero width", 2, 24, 0, 2},
      {"past the surface bound", 10, 32, 0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    Picture picture;
    picture.type = c.type;
    picture.depth = c.depth;
    picture.width = c.width;
    picture.height = c.height;
    // 64 bytes are more than a 2 x 2 picture needs at any of these depths, so a refusal there
    // cannot come from a short file.
    const std::string file = File(picture, Bytes(64, 0xAB));
    std::istringstream in(file);
    CTgaHeader header;
    // Reading the header only parses it, so even these headers succeed; IsReadableTga judges the
    // values, and ReadTgaPixels must refuse them on its own too.
    ASSERT_TRUE(ReadTgaHeader(in, header));
    EXPECT_FALSE(IsReadableTga(header)) << c.why;
    std::vector<uint32_t> memory(4, 0x12345678);
    CMemorySurface image(2, 2, CPixelFormat(PIXEL_A8R8G8B8), memory.data());
    EXPECT_FALSE(ReadTgaPixels(in, header, image)) << c.why;
    EXPECT_EQ(memory, std::vector<uint32_t>(4, 0x12345678)) << c.why;
  }
  // A surface that was never created, or of another size, is not written.
  Picture picture;
  const std::string file = Encode(picture);
  std::istringstream in(file);
  CMemorySurface empty;
  EXPECT_FALSE(ReadTga(in, empty));
  // A new stream starts at the header again, whatever the call before has consumed.
  std::istringstream again(file);
  CMemorySurface smaller(2, 2, CPixelFormat(PIXEL_R8G8B8));
  EXPECT_FALSE(ReadTga(again, smaller));
}

// Each header field comes from its own bytes, little-endian; a header cut
// anywhere is no header.
TEST(TgaReader, HeaderFieldsReadAtTheirPlacesAndEveryCutIsRefused) {
  Picture picture;
  picture.type = 9;
  picture.depth = 8;
  // The two bytes of each 16-bit field differ, and so do the fields, so swapped bytes or a wrong
  // offset would show in the checks below.
  picture.width = 0x0302;
  picture.height = 0x0504;
  picture.topDown = true;
  picture.id = "ab";
  picture.colorMap = {1, 2, 3};
  picture.mapEntrySize = 24;
  picture.firstEntry = 0x0706;
  picture.mapLength = 0x0908;
  const std::string file = File(picture, Bytes(4, 0));
  std::istringstream in(file);
  CTgaHeader header;
  ASSERT_TRUE(ReadTgaHeader(in, header));
  EXPECT_EQ(header.idLength, 2);
  EXPECT_EQ(header.colorMapType, 1);
  EXPECT_EQ(header.imageType, 9);
  EXPECT_EQ(header.firstEntry, 0x0706);
  EXPECT_EQ(header.colorMapLength, 0x0908);
  EXPECT_EQ(header.colorMapEntrySize, 24);
  EXPECT_EQ(header.width, 0x0302);
  EXPECT_EQ(header.height, 0x0504);
  EXPECT_EQ(header.pixelDepth, 8);
  EXPECT_EQ(header.descriptor & TGA_TOP_DOWN, TGA_TOP_DOWN);
  // 18 header bytes and the two of "ab".
  EXPECT_EQ(in.tellg(), std::streampos(20)) << "the identification field is passed";
  // Sizes 0 to 17 are all the ways to cut the header short; with 18 it would be whole.
  for (size_t size = 0; size < 18; ++size) {
    std::istringstream cut(file.substr(0, size));
    EXPECT_FALSE(ReadTgaHeader(cut, header)) << size;
  }
}

TEST(TgaReader, ShortFilesAndColourMapsStopAtTheirEnd) {
  Picture picture;
  picture.topDown = true;
  std::string file = Encode(picture);
  // Of the 18 pixel bytes 14 remain: the whole first row of 9 and 5 bytes of the second. The
  // checks look at byte 8, the last of the first row, and byte 17, which the file no longer has.
  file.resize(file.size() - 4);
  std::istringstream in(file);
  std::vector<uint8_t> memory(18, 0xEE);
  CMemorySurface image(3, 2, CPixelFormat(PIXEL_R8G8B8), memory.data());
  EXPECT_FALSE(ReadTga(in, image));
  EXPECT_EQ(memory[8], TopDownPixels(picture)[8]) << "the first row is read";
  EXPECT_EQ(memory[17], 0xEE) << "the rest is left as it was";

  Picture mapped;
  mapped.type = 1;
  mapped.depth = 8;
  mapped.mapEntrySize = 24;
  mapped.firstEntry = 5;
  mapped.mapLength = 2;  // a first entry past the length: nothing is read
  mapped.colorMap = {1, 2, 3, 4, 5, 6};
  const std::string mappedFile = File(mapped, Bytes(6, 0));
  std::istringstream mappedIn(mappedFile);
  CTgaHeader header;
  ASSERT_TRUE(ReadTgaHeader(mappedIn, header));
  std::vector<uint8_t> paletteMemory(6, 0xEE);
  CMemorySurface palette(2, 1, CPixelFormat(PIXEL_R8G8B8), paletteMemory.data());
  EXPECT_FALSE(ReadTgaPalette(mappedIn, header, palette));
  // The file does hold six map bytes, so the marker left in all of the palette shows that the
  // refusal came before any entry was stored.
  EXPECT_EQ(paletteMemory, Bytes(6, 0xEE));
}

namespace {

// A buffered file holding `bytes`, read from its start.
struct BufferedFile {
  explicit BufferedFile(const std::string& bytes) : file(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Besides going back to the first byte, this is the repositioning C requires between writing
    // to a stream and reading from it.
    std::rewind(file);
  }
  ~BufferedFile() { std::fclose(file); }
  std::FILE* file;
};

}  // namespace

// The buffered-file readers decode as the stream readers do; the header
// reader leaves the identification field to its caller, and a short file
// leaves the rest of the surface as it was.
TEST(TgaReader, BufferedFilesDecodeLikeStreams) {
  struct Case {
    uint8_t type;
    uint8_t depth;
    bool topDown;
    size_t cut;  // bytes missing at the file's end
    bool complete;
  } const cases[] = {
      {2, 24, false, 0, true}, {2, 32, true, 0, true}, {10, 16, false, 0, true},
      {10, 24, true, 0, true}, {2, 24, true, 4, false}, {10, 32, true, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " depth " << int(c.depth) << " cut " << c.cut);
    Picture picture = FiveByThree(c.type, c.depth, c.topDown);
    picture.id = "id";
    std::string bytes = Encode(picture);
    bytes.resize(bytes.size() - c.cut);
    BufferedFile in(bytes);
    CTgaHeader header;
    ASSERT_TRUE(ReadTgaHeaderFile(in.file, header));
    // The stream reader would stand at 20 here, after the two bytes of "id".
    EXPECT_EQ(std::ftell(in.file), 18) << "the identification field is not skipped";
    EXPECT_EQ(header.width, 5);
    EXPECT_EQ(header.idLength, 2);
    // The caller has to skip the field itself, or its bytes would be decoded as pixels.
    std::fseek(in.file, header.idLength, SEEK_CUR);
    CPixelFormat format;
    Bytes memory(size_t{5} * 3 * PixelBytes(c.depth), 0xEE);
    CMemorySurface image(5, 3, TgaImageFormat(header, format), memory.data());
    EXPECT_EQ(ReadTgaPixelsFile(in.file, header, image), c.complete);
    const Bytes expected = TopDownPixels(picture);
    EXPECT_EQ(memory[0], expected[0]) << "the top row is read";
    // Both cut pictures are top-down, so the bytes missing from the file belong to the end of the
    // surface, where the marker must remain.
    EXPECT_EQ(memory.back(), c.complete ? expected.back() : 0xEE);
  }
  BufferedFile empty("short");
  CTgaHeader header;
  EXPECT_FALSE(ReadTgaHeaderFile(empty.file, header));
}

TEST(TgaWriter, WritesTopDownTrueColourThatReadsBack) {
  struct Case {
    int format;
    uint8_t depth;
  };
  // A 24-bit picture stays 24-bit: it has no alpha channel to give.
  for (const Case c :
       {Case{PIXEL_A8R8G8B8, 32}, Case{PIXEL_X8R8G8B8, 32}, Case{PIXEL_R8G8B8, 24}, Case{PIXEL_R5G6B5, 16}}) {
    CMemorySurface source(3, 2, CPixelFormat(c.format));
    for (size_t i = 0; i < static_cast<size_t>(source.RowBytes() * 2); ++i) {
      // Fills the unused byte of X8R8G8B8 too, so the comparison shows what the writer makes of
      // it.
      static_cast<uint8_t*>(source.pixels)[i] = static_cast<uint8_t>(i * 37 + 5);
    }
    std::ostringstream out;
    ASSERT_TRUE(WriteTga(out, source));
    std::istringstream in(out.str());
    CTgaHeader header;
    ASSERT_TRUE(ReadTgaHeader(in, header));
    EXPECT_EQ(header.imageType, 2);
    EXPECT_EQ(header.pixelDepth, c.depth);
    // The whole byte is compared, so no bits for the alpha depth are set, even at 32 bits.
    EXPECT_EQ(header.descriptor, TGA_TOP_DOWN);
    CPixelFormat format;
    CMemorySurface read(header.width, header.height, TgaImageFormat(header, format));
    ASSERT_TRUE(ReadTgaPixels(in, header, read));
    // What is read back can differ in format from the source: five-six-five returns as
    // five-five-five and X8R8G8B8 with an alpha channel. The source is therefore converted with
    // CopySurface before the bytes are compared.
    const int expectedFormat = c.depth == 32 ? PIXEL_A8R8G8B8 : c.depth == 24 ? PIXEL_R8G8B8 : PIXEL_R5G5B5;
    CMemorySurface expected(3, 2, CPixelFormat(expectedFormat));
    CopySurface(expected, source);
    EXPECT_EQ(SurfaceBytes(read), SurfaceBytes(expected));
    // Header and six pixels, with nothing after them: 18 + 6 * 24 / 8 = 36 bytes for the 24-bit
    // picture.
    EXPECT_EQ(out.str().size(), 18u + 6u * c.depth / 8);
  }
}
