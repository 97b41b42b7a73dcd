/*
 * Tests reading JP6 files, which hold the six faces of a cube as JPEG streams, both through the
 * loader and through the format functions below it. Each face is a solid colour, so the decoded
 * red value tells which face a read returned, whatever order the file stores them in. The loader
 * is used in a fixed order: check the version, open, then read faces until a read fails. Other
 * tests damage single bytes, cut files short or read headers back field by field.
 */
#include "panorama/JP6Loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "tests/LogCapture.h"
#include "tests/DevModeCore.h"
#include "tools/Jpeg.h"

namespace {

// A solid w x h JPEG whose colour names the face.
std::vector<uint8_t> SolidJpeg(int face, int width = 16, int height = 16) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    // Red rises by 40 per face, from 0 to 200, a step wide enough to survive JPEG loss.
    rgb[i] = uint8_t(40 * face);
    rgb[i + 1] = uint8_t(255 - 40 * face);
    rgb[i + 2] = 128;
  }
  std::vector<uint8_t> out;
  std::string error;
  // ASSERT macros need a function returning void, so a failure here is recorded and the vector is
  // still returned.
  EXPECT_TRUE(jpeg::Compress(rgb.data(), width, height, 95, out, error)) << error;
  return out;
}

std::array<std::vector<uint8_t>, 6> SixFaces() {
  std::array<std::vector<uint8_t>, 6> faces;
  for (int face = 0; face < 6; ++face) faces[size_t(face)] = SolidJpeg(face);
  return faces;
}

class JP6LoaderTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) { files.Put(name, bytes); }
  // The face each read gives, by its decoded red.
  std::vector<int> ReadFaces(CJP6Loader& loader) {
    // Adding 20 before dividing by 40 rounds to the nearest face: red 118 gives 138 / 40 = 3, so
    // an error of up to 19 either way does no harm. The picture takes its size from the loader,
    // which must therefore be open already.
    std::vector<int> faces;
    CMemorySurface picture(uint32_t(loader.GetWidth()), uint32_t(loader.GetHeight()), CPixelFormat(PIXEL_R8G8B8));
    while (true) {
      // Cleared before each read so that the previous face's colour cannot be counted again.
      std::memset(picture.pixels, 0, picture.width * picture.height * 3);
      if (!loader.ReadFace(picture)) break;
      // B, G, R bytes: the red byte says the face.
      faces.push_back((static_cast<uint8_t*>(picture.pixels)[2] + 20) / 40);
    }
    return faces;
  }

  DevModeCore files;
  CLogCapture log;
};

TEST_F(JP6LoaderTest, ABuiltFileGivesItsFacesBackInFaceOrder) {
  Put("ROOM.JP6", Jp6::Build(SixFaces(), 16, 16));
  CJP6Loader loader;
  ASSERT_TRUE(loader.CheckVersion("v2.00.00"));
  // The file was stored as ROOM.JP6, so this also shows that names are matched without regard to
  // case.
  ASSERT_TRUE(loader.OpenRead("Room.jp6"));
  EXPECT_EQ(loader.GetWidth(), 16);
  EXPECT_EQ(loader.GetHeight(), 16);
  EXPECT_EQ(ReadFaces(loader), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(loader.GetFaceIndex(), 6) << "a seventh read fails and changes nothing";
  CMemorySurface alpha(4, 2, CPixelFormat(PIXEL_A8R8G8B8));
  // Alpha starts at 0, so the 255 found below was written by the call, although it returns false.
  std::memset(alpha.pixels, 0, 32);
  EXPECT_FALSE(loader.ReadExtra(alpha, Jp6::kHasAlpha)) << "no alpha chunk";
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint8_t*>(alpha.pixels)[i * 4 + 3], 255);
  loader.Close();
}

TEST_F(JP6LoaderTest, FileEntriesAreReadInTheCubesFaceOrder) {
  // Entries in file order hold P..U (faces 0..5 by colour): reading gives R, P, U, Q, S, T.
  auto faces = SixFaces();
  // Room for the header comes first. The faces are appended behind it and the header is written
  // last, when every offset and size is known.
  std::vector<uint8_t> file(Jp6::kHeaderSize);
  Jp6::Header header;
  header.version = Jp6::kVersionStreams;
  header.width = header.height = 16;
  for (int entry = 0; entry < 6; ++entry) {
    header.entries[size_t(entry)] = {16, uint32_t(file.size()), uint32_t(faces[size_t(entry)].size()), 64u | 256u | 1u << entry};
    file.insert(file.end(), faces[size_t(entry)].begin(), faces[size_t(entry)].end());
  }
  Jp6::WriteHeader(header, file.data());
  Put("BARE.JP6", file);
  CJP6Loader loader;
  loader.CheckVersion("v2.00.00");
  ASSERT_TRUE(loader.OpenRead("bare.jp6"));
  EXPECT_EQ(ReadFaces(loader), (std::vector<int>{2, 0, 5, 1, 3, 4}));
  CMemorySurface alpha(2, 2, CPixelFormat(PIXEL_A8R8G8B8));
  EXPECT_FALSE(loader.ReadExtra(alpha, Jp6::kHasAlpha)) << "bare streams have no chunks, whatever their flags say";

  // Version 1: six offsets in file order P..U give T, U, P, Q, R, S, sized from the first face read.
  std::vector<uint8_t> old(Jp6::kOldHeaderSize);
  // Copying four bytes takes in the terminating zero of the string, which belongs to the magic.
  std::memcpy(old.data(), "JP6", 4);
  old[6] = 1;  // version 0x10000
  for (int i = 0; i < 6; ++i) {
    const uint32_t offset = uint32_t(old.size());
    // The old header stores only offsets, four bytes each from byte 16 on, and no sizes or
    // dimensions.
    std::memcpy(&old[16 + 4 * size_t(i)], &offset, 4);
    old.insert(old.end(), faces[size_t(i)].begin(), faces[size_t(i)].end());
  }
  Put("OLD.JP6", old);
  CJP6Loader oldLoader;
  oldLoader.CheckVersion("v2.00.00");
  ASSERT_TRUE(oldLoader.OpenRead("old.jp6"));
  EXPECT_EQ(oldLoader.GetWidth(), 16) << "measured from the first face";
  EXPECT_EQ(ReadFaces(oldLoader), (std::vector<int>{4, 5, 0, 1, 2, 3}));
}

TEST_F(JP6LoaderTest, DamagedFilesAreRefusedWithoutReadingPastThem) {
  const std::vector<uint8_t> good = Jp6::Build(SixFaces(), 16, 16);
  // Returns a copy of the good file with only the version at bytes 4 to 7 replaced, so a refusal
  // can come from nothing else.
  auto withVersion = [&](uint32_t version) {
    auto bytes = good;
    std::memcpy(&bytes[4], &version, 4);
    return bytes;
  };
  auto badMagic = good;
  badMagic[1] = 'Q';
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {{"version 0x20002", withVersion(0x20002)},
                 {"version 0x10001", withVersion(0x10001)},
                 {"magic", badMagic},
                 {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 60)}};
  for (const auto& c : refused) {
    Put("BAD.JP6", c.bytes);
    CJP6Loader loader;
    loader.CheckVersion("v2.00.00");
    EXPECT_FALSE(loader.OpenRead("bad.jp6")) << c.what;
  }

  // The first face read is file entry 2: damage its chunk.
  Jp6::Header header;
  ASSERT_TRUE(Jp6::ParseHeader(good.data(), header));
  const uint32_t chunk = header.entries[2].offset;
  // The chunk starts with a four-byte tag, followed by a little-endian length. The four damages
  // are a wrong tag, a length of about 2 GB, a length of 3, which is less than the tag and length
  // fields themselves take, and a size of at least 1 GB in the header entry.
  auto wrongTag = good;
  wrongTag[chunk] = 'X';
  auto longChunk = good;
  longChunk[chunk + 7] = 0x7F;
  auto shortChunk = good;
  std::memset(&shortChunk[chunk + 4], 0, 4);
  shortChunk[chunk + 4] = 3;
  auto entryPastEnd = good;
  entryPastEnd[14 + 16 * 2 + 8 + 3] = 0x40;
  for (const auto& bytes : {wrongTag, longChunk, shortChunk, entryPastEnd}) {
    Put("FACE.JP6", bytes);
    CJP6Loader loader;
    loader.CheckVersion("v2.00.00");
    // Opening succeeds because this damage only comes to light when the face itself is read.
    ASSERT_TRUE(loader.OpenRead("face.jp6"));
    CMemorySurface picture(16, 16, CPixelFormat(PIXEL_R8G8B8));
    EXPECT_FALSE(loader.ReadFace(picture));
    EXPECT_EQ(loader.GetFaceIndex(), 0) << "a refused face is not consumed";
  }

  CJP6Loader refusedLoader;
  EXPECT_FALSE(refusedLoader.CheckVersion("v2.00.01"));
  // The same file opened above after an accepted version, so the refused version alone blocks it
  // here.
  EXPECT_FALSE(refusedLoader.OpenRead("face.jp6"));
}

TEST_F(JP6LoaderTest, AFaceLargerThanItsSurfaceIsNotWrittenIntoIt) {
  auto faces = SixFaces();
  // The header says 16 x 16, but the first face is a 32 x 32 picture.
  faces[0] = SolidJpeg(3, 32, 32);
  Put("MIXED.JP6", Jp6::Build(faces, 16, 16));
  CJP6Loader loader;
  loader.CheckVersion("v2.00.00");
  ASSERT_TRUE(loader.OpenRead("mixed.jp6"));
  CMemorySurface picture(16, 16, CPixelFormat(PIXEL_R8G8B8));
  // The fill pattern makes any write into the surface visible.
  std::memset(picture.pixels, 0x5A, 16 * 16 * 3);
  EXPECT_TRUE(loader.ReadFace(picture)) << "reading goes on";
  EXPECT_EQ(static_cast<uint8_t*>(picture.pixels)[0], 0x5A);
  EXPECT_TRUE(log.Contains("Jpg "));
}

TEST(Jp6Format, AlphaRunsContinueAcrossRowsAndStopAtTheLastRow) {
  std::vector<uint8_t> pixels(3 * 2 * 4, 0);
  // Pairs of count and value, where the count is one less than the run length. 2, 9 gives three
  // nines, filling the first row; 0, 7 gives one seven; 200, 1 asks for 201 ones but stops after
  // the two pixels that are left.
  const uint8_t runs[] = {2, 9, 0, 7, 200, 1};
  Jp6::DecodeAlphaRuns(runs, sizeof runs, pixels.data(), 3, 2, 12);
  const uint8_t expected[6] = {9, 9, 9, 7, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pixels[size_t(i) * 4 + 3], expected[i]) << i;
}

// Every header field is written and read back at its place, the old header's
// offsets become sizes up to the next face, and a file cut anywhere gives no
// faces.
TEST(Jp6Format, HeadersReadBackAndEveryCutIsRefused) {
  Jp6::Header header;
  header.version = Jp6::kVersionChunks;
  header.width = 0x1234;
  header.height = 0x0567;
  header.bitsPerPixel = 24;
  header.faceCount = 6;
  for (int i = 0; i < Jp6::kFaceCount; ++i) {
    // Each entry gets its own offset, size and flag, so swapped entries or fields cannot compare
    // equal.
    header.entries[size_t(i)] = {16, 0x01020304u * uint32_t(i + 1), 0x100u + uint32_t(i), 1u << i};
  }
  // Filled with 0xEE so that a byte the writer skips does not pass for a zero.
  std::vector<uint8_t> bytes(Jp6::kHeaderSize, 0xEE);
  Jp6::WriteHeader(header, bytes.data());
  // Width is little-endian at bytes 8 and 9, so its high byte 0x12 comes second.
  EXPECT_EQ(bytes[9], 0x12);
  EXPECT_EQ(bytes[14 + 16 * 5 + 15], 0x00);
  EXPECT_EQ(bytes[14 + 16 * 5 + 12], 0x20);
  Jp6::Header read;
  ASSERT_TRUE(Jp6::ParseHeader(bytes.data(), read));
  EXPECT_EQ(read.version, header.version);
  EXPECT_EQ(read.width, header.width);
  EXPECT_EQ(read.height, header.height);
  EXPECT_EQ(read.bitsPerPixel, header.bitsPerPixel);
  EXPECT_EQ(read.faceCount, header.faceCount);
  for (int i = 0; i < Jp6::kFaceCount; ++i) {
    const Jp6::FaceEntry& a = read.entries[size_t(i)];
    const Jp6::FaceEntry& b = header.entries[size_t(i)];
    EXPECT_EQ(std::tie(a.entrySize, a.offset, a.size, a.flags), std::tie(b.entrySize, b.offset, b.size, b.flags)) << i;
  }

  std::vector<uint8_t> old(Jp6::kOldHeaderSize);
  std::memcpy(old.data(), "JP6", 4);
  const uint32_t version = Jp6::kVersionOld;
  std::memcpy(&old[4], &version, 4);
  for (uint32_t i = 0; i < 6; ++i) old[16 + 4 * i] = uint8_t(40 + 10 * i);
  // Offsets run 40, 50 up to 90 in a file of 200 bytes. A size is the distance to the next offset,
  // 50 - 40 = 10, and the last is 200 - 90 = 110.
  ASSERT_TRUE(Jp6::ParseOldHeader(old.data(), 200, read));
  EXPECT_EQ(read.entries[0].offset, 40u);
  EXPECT_EQ(read.entries[0].size, 10u);
  EXPECT_EQ(read.entries[5].offset, 90u);
  EXPECT_EQ(read.entries[5].size, 110u) << "the last face runs to the end of the file";

  const std::vector<uint8_t> good = Jp6::Build(SixFaces(), 16, 16);
  std::array<std::vector<uint8_t>, Jp6::kFaceCount> faces;
  ASSERT_TRUE(Jp6::SplitFaces(good.data(), good.size(), faces));
  // Every length from 0 to one byte short is tried, so even the loss of the last byte has to be
  // noticed.
  for (size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(size));
    EXPECT_FALSE(Jp6::SplitFaces(cut.data(), cut.size(), faces)) << size;
  }
}

TEST(Jp6Format, ErrorTexts) {
  CJP6Loader loader;
  char text[64];
  // The call returns false and still fills the buffer with a text.
  EXPECT_FALSE(loader.GetErrorText(-8104, text));
  EXPECT_EQ(std::strlen(text), 45u);
  loader.GetErrorText(0, text);
  EXPECT_STREQ(text, "Erreur inconu !");
}

}  // namespace
