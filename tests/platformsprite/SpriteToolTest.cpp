/*
 * Runs the sprtool command on picture files written into a temporary folder and checks its exit
 * code, its messages and the files it makes. The helpers write the inputs: whole PNG and TGA
 * pictures, or bare headers that claim a huge size. What the tool makes is loaded back through the
 * library and drawn or measured, so a test passes when tool and library agree on the format. The
 * refusal tests look for exit code 1 and for a message that names the file or piece at fault.
 */
#include <png.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/TestFolder.h"
#include "tests/files/RunTool.h"
#include "tests/platformsprite/SpriteTestSupport.h"

using namespace sprite_test;

namespace {

using SpriteToolTest = SpriteLibraryFixture;

// The picture of both files: a hole in the middle, transparent corners.
const std::vector<std::string> kRows = {".AB.", "C..D", "ABCD"};

// Image pixels are 32-bit words with alpha in the top byte, which a little-endian machine stores
// as blue, green, red, alpha; hence the BGRA format. A row stride of 0 tells libpng that the rows
// are packed without gaps. The ASSERT leaves just this helper, so the calling test goes on after a
// failure.
void WritePng(const std::filesystem::path& path, const plat::SpriteImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_BGRA;
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) << png.message;
}

// A bottom-up 24-bit TGA whose transparent pixels are magenta.
void WriteKeyedTga(const std::filesystem::path& path, const plat::SpriteImage& image) {
  // The 18 header bytes start at zero and a few are set. Width and height get their low byte
  // alone, so a picture must stay below 256 pixels on a side. The last header byte stays 0, which
  // in TGA puts the first stored row at the bottom; that is why the loop runs from the last row
  // up.
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;
  bytes[12] = static_cast<uint8_t>(image.width);
  bytes[14] = static_cast<uint8_t>(image.height);
  bytes[16] = 24;
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t argb = image.pixels[size_t(y) * image.width + x];
      // A pixel of zero alpha is stored as the key colour given to the tool by --key FF00FF, as
      // 24-bit TGA has no alpha. An opaque pixel must therefore not be magenta itself. Bytes go
      // out low first: 0x102030 becomes 30, 20, 10.
      const uint32_t rgb = (argb >> 24) != 0 ? argb & 0xFFFFFF : 0xFF00FF;
      bytes.insert(bytes.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
    }
  }
  // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
  // before the tool opens the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame drawn on a black 32-bit canvas at (4, 4) shows the picture
// moved by the export offset.
void ExpectDrawn(std::vector<uint8_t>& block, int frame, const plat::SpriteImage& image, int offsetX, int offsetY) {
  // The moved picture must stay within 16 x 16. With offset (2, -1) a 4 x 3 picture covers columns
  // 6 to 9 and rows 3 to 5.
  Canvas canvas(16, 16, 32);
  const SprTarget target = canvas.Whole();
  ASSERT_EQ(Spr_Aff(block.data(), &target, 4, 4, frame), SPR_OK);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t argb = image.pixels[size_t(y) * image.width + x];
      // A hole must leave the canvas at 0, so the check counts on a canvas that starts out as 0.
      // An opaque pixel is expected with its alpha byte set to FF.
      EXPECT_EQ(canvas.Get(4 + offsetX + x, 4 + offsetY + y), (argb >> 24) != 0 ? 0xFF000000 | argb : 0u)
          << "frame " << frame << " at " << x << ", " << y;
    }
  }
}

TEST_F(SpriteToolTest, MakesSpritesFromPngAndTgaPicturesThatDrawThem) {
  TestFolder dir;
  const plat::SpriteImage image = Picture(kRows);
  WritePng(dir / "a.png", image);
  WriteKeyedTga(dir / "b.tga", image);
  const std::string out = (dir / "out.spr").string();
  // The file was written as b.tga, so on a file system that tells case apart b.TGA does not exist
  // and the run must fail, although the first picture is good.
  ASSERT_EQ(RunTool("sprtool spr " + out + " --key FF00FF --frame 2 -1 " + (dir / "a.png").string() +
                    " --frame 0 0 " + (dir / "b.TGA").string()),
            1)
      << "a missing picture fails";
  // Frames are numbered in the order of the --frame options: a.png with offset (2, -1) becomes
  // frame 0 and b.tga with (0, 0) becomes frame 1. Both must draw the same picture, one with its
  // holes from alpha and the other from the key.
  ASSERT_EQ(RunTool("sprtool spr " + out + " --key FF00FF --frame 2 -1 " + (dir / "a.png").string() +
                    " --frame 0 0 " + (dir / "b.tga").string()),
            0);
  std::vector<uint8_t> block = Load(ReadBytes(out));
  ASSERT_EQ(Spr_GetNb(block.data()), 2);
  ExpectDrawn(block, 0, image, 2, -1);
  ExpectDrawn(block, 1, image, 0, 0);
  std::string listing;
  ASSERT_EQ(RunTool("sprtool list " + out, &listing), 0);
  EXPECT_NE(listing.find("sprite, 2 frames"), std::string::npos) << listing;
  EXPECT_NE(listing.find("frame 0: 4 x 3, export offset (2, -1)"), std::string::npos) << listing;
}

TEST_F(SpriteToolTest, MakesSpriteWorldsWithFacesAndPositions) {
  TestFolder dir;
  WritePng(dir / "a.png", Picture(kRows));
  const std::string out = (dir / "out.SPW").string(), picture = (dir / "a.png").string();
  // The numbers after --piece are frame, face, x and y. Here x is 62 and the picture 4 wide, so it
  // would end at 66 on a face of 64.
  EXPECT_EQ(RunTool("sprtool spw " + out + " --face-size 64 --piece 0 3 62 0 " + picture), 1)
      << "a piece past its face's edge is refused";
  // Frame 1 is left out on purpose and must still exist as an empty frame, which makes the count
  // 3. The last piece touches both far edges exactly: 60 + 4 and 61 + 3 are both 64, so it must be
  // accepted.
  ASSERT_EQ(RunTool("sprtool spw " + out + " --face-size 64 --piece 0 3 10 20 " + picture + " --piece 2 1 0 0 " +
                    picture + " --piece 2 0 60 61 " + picture),
            0);
  std::vector<uint8_t> block = Load(ReadBytes(out), &Spw_Load);
  ASSERT_EQ(Spr_GetNb(block.data()), 3);
  // Asking for a zone draws nothing, so the destination has no pixels and gives just the clip,
  // here the whole face.
  const SprDestination clip{nullptr, 0, 0, 64, 0, 64};
  SprZone zone;
  ASSERT_EQ(Spw_Getz(block.data(), &clip, 0, 3, &zone), SPR_OK);
  EXPECT_EQ(zone.x, 10);
  EXPECT_EQ(zone.y, 20);
  EXPECT_EQ(zone.width, 4);
  EXPECT_EQ(zone.height, 3);
  // A frame with nothing on the face is no error: the call succeeds and the zone has width 0.
  ASSERT_EQ(Spw_Getz(block.data(), &clip, 1, 3, &zone), SPR_OK);
  EXPECT_EQ(zone.width, 0) << "frame 1 has no piece";
  std::string listing;
  ASSERT_EQ(RunTool("sprtool list " + out, &listing), 0);
  EXPECT_NE(listing.find("sprite world, 3 frames, faces of 64 pixels"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  face 0 at (60, 61): 4 x 3"), std::string::npos) << listing;
}

TEST_F(SpriteToolTest, ListNamesWhyAFileIsRefused) {
  TestFolder dir;
  std::vector<uint8_t> file = SpriteFile({{Picture(kRows), 0, 0}});
  // One byte short is enough for the size to disagree with the header.
  file.pop_back();
  std::ofstream(dir / "cut.spr", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  std::string output;
  EXPECT_EQ(RunTool("sprtool list " + (dir / "cut.spr").string(), &output, true), 1);
  EXPECT_NE(output.find("shorter or longer than its header says"), std::string::npos) << output;
}

// A grey PNG picture's signature and header, then an empty IDAT and IEND:
// all that a reader sees before it sizes the pixels.
void WritePngStart(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The chunks are written raw with length 0, because png_write_end would refuse a picture that
  // never had its image data written.
  for (const char* chunk : {"IDAT", "IEND"}) png_write_chunk(png, reinterpret_cast<png_const_bytep>(chunk), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The header of a top-down 32-bit TGA picture, without its pixels.
void WriteTgaHeader(const std::filesystem::path& path, uint16_t width, uint16_t height) {
  // Sizes are stored low byte first: 4096 goes out as 00, 10 (hex).
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                              uint8_t(height), uint8_t(height >> 8), 32, 0x28};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
}

TEST_F(SpriteToolTest, RefusesPicturesTooLargeAndPiecesOutOfSize) {
  TestFolder dir;
  // Neither huge file holds any pixels, so the expected message has to come from the size in the
  // header, before pixels are read. 65535 x 4096 is already 268,431,360 pixels.
  WritePngStart(dir / "huge.png", 65535, 65535);
  WriteTgaHeader(dir / "huge.tga", 65535, 4096);
  plat::SpriteImage wide;
  wide.width = 65535;
  wide.height = 1;
  wide.pixels.assign(65535, 0xFF102030);
  WritePng(dir / "wide.png", wide);
  // One pixel more than the 4096 a piece may have on a side.
  WritePng(dir / "tall.png", Picture(std::vector<std::string>(4097, "A")));
  const std::string out = (dir / "out.spr").string();
  struct Case {
    std::string arguments;
    std::string message;
  };
  const auto at = [&dir](const char* name) { return (dir / name).string(); };
  // The two huge pictures fail as pictures and the message starts with the file. The other two can
  // be read but break the limit for a piece, so the message repeats the option they came from. The
  // face size of 65536 leaves room for the tall piece, so that its own height is what gets refused
  // and not the face's edge.
  const Case cases[] = {
      {"spr " + out + " --frame 0 0 " + at("huge.png"), at("huge.png") + ": picture too large"},
      {"spr " + out + " --frame 0 0 " + at("huge.tga"), at("huge.tga") + ": picture too large"},
      {"spr " + out + " --frame 3 -4 " + at("wide.png"),
       "--frame 3 -4 " + at("wide.png") + ": a piece of 65535 x 1 pixels; a piece is 1 to 4096 pixels on a side"},
      {"spw " + out + " --face-size 65536 --piece 0 1 0 0 " + at("tall.png"),
       "--piece 0 1 0 0 " + at("tall.png") + ": a piece of 1 x 4097 pixels"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunTool("sprtool " + c.arguments, &output, true), 1) << c.arguments;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << ": " << output;
  }
  // No refused run may leave an output file behind, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Files the library loads may hold pieces no picture makes: the listing
// names them and fails.
TEST_F(SpriteToolTest, ListRefusesPiecesOutOfSize) {
  TestFolder dir;
  plat::SpriteImage wide;
  wide.width = 65535;
  wide.height = 1;
  wide.pixels.assign(65535, 0xFF102030);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string message;
  };
  // In both files a good piece comes before the bad one, so the listing must check further than
  // the first. The face size of 65535 lets the wide piece fit its face exactly, which leaves its
  // width as the reason to refuse it. In the second file frame 0 is empty, so the message must say
  // frame 1, and face 1 although that piece is stored second.
  const Case cases[] = {
      {"empty.spr", SpriteFile({{Picture(kRows), 0, 0}, {plat::SpriteImage{}, 1, 2}}),
       "frame 1: a piece of 0 x 0 pixels; a piece is 1 to 4096 pixels on a side"},
      {"wide.SPW", SpriteWorldFile(65535, {{}, {{{Picture(kRows), 2, 0, 0}, {wide, 1, 0, 5}}}}),
       "frame 1, face 1: a piece of 65535 x 1 pixels"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
    std::string output;
    EXPECT_EQ(RunTool("sprtool list " + (dir / c.name).string(), &output, true), 1) << c.name;
    EXPECT_NE(output.find((dir / c.name).string() + ": " + c.message), std::string::npos) << output;
  }
}

}  // namespace
