// The engine's side of the sprite library: the screen layout it describes,
// its set-up once per display, and the file callbacks the library reads
// sprite files through.
#include <gtest/gtest.h>

#include <vector>

#include "scene/SpriteFile.h"
#include "tests/scene/SpriteFixture.h"

namespace spritetest {
namespace {

TEST(SpriteLibrarySetUp, DescribesTheScreensPixelLayout) {
  struct Case {
    CPixelFormat format;
    // The bytes are a mode, then for red, green and blue the mask's shift and the bits it lacks to
    // eight. Green 0x07E0 starts at bit 5 and has six bits, which gives 5, 2.
    std::array<uint8_t, 7> layout;
    const char* why;
  };
  const Case cases[] = {
      {CPixelFormat(16, PF_RGB, 0, 0xF800, 0x07E0, 0x001F, 0), {0, 11, 3, 5, 2, 0, 3}, "5-6-5"},
      {CPixelFormat(16, PF_RGB, 0, 0x7C00, 0x03E0, 0x001F, 0), {1, 10, 3, 5, 3, 0, 3}, "5-5-5"},
      {CPixelFormat(32, PF_RGB, 0, 0xFF0000, 0xFF00, 0xFF, 0), {2, 16, 0, 8, 0, 0, 0}, "32 bits"},
      {CPixelFormat(16, PF_RGB, 0, 0xF800, 0, 0x001F, 0), {1, 11, 3, 0, 8, 0, 3}, "no green: mode 1, empty mask 0, 8"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeScreenLayout(c.format), c.layout) << c.why;
}

class SpriteFileCallbacks : public SpriteFixture {};

TEST_F(SpriteFileCallbacks, ReadTheRestOfAFileInPiecesAndStopAtItsEnd) {
  // Larger than two pieces, so that the rest is read in three.
  std::vector<uint8_t> bytes(2 * CSpr::kReadPiece + 17);
  // The i / 256 term makes neighbouring 256-byte blocks differ, so a block read twice or skipped
  // shows up in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 256);
  PutFile("Spr\\Big.bin", bytes);
  void* files = &core->GetFileManager();
  const int handle = CSpr::OpenSpriteCB("Spr\\Big.bin", files);
  ASSERT_NE(handle, 0);
  std::vector<uint8_t> read(bytes.size());
  // Reading ten bytes first proves that size 0 continues from the current position instead of
  // starting over.
  EXPECT_EQ(CSpr::ReadSpriteCB(handle, read.data(), 10, files), 10u);
  EXPECT_EQ(CSpr::ReadSpriteCB(handle, read.data() + 10, 0, files), bytes.size() - 10) << "size 0: the rest";
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(CSpr::ReadSpriteCB(handle, read.data(), 0, files), 0u) << "nothing left";
  EXPECT_EQ(CSpr::ReadSpriteCB(handle, nullptr, 5, files), 0u);
  EXPECT_EQ(CSpr::CloseSpriteCB(handle, files), 0);
  EXPECT_EQ(CSpr::ReadSpriteCB(handle, read.data(), 5, files), 0u) << "a closed handle reads nothing";
  // Checked before the missing file is opened, since that does log an error: reads at the end,
  // into null or from a closed handle only return 0.
  EXPECT_FALSE(CLogCapture::Contains("Erreur"));

  EXPECT_EQ(CSpr::OpenSpriteCB("Spr\\Missing.spr", files), 0);
  EXPECT_TRUE(CLogCapture::Contains("Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !\n"));
}

TEST_F(SpriteFileCallbacks, AFileOpenedToSizeItsBlockIsHandedToTheNextOpenOfItsName) {
  PutFile("Spr\\Held.spr", std::vector<uint8_t>(40, 3));
  CFileManager& files = core->GetFileManager();
  CFileManager otherFiles;
  int held = 0;
  {
    // The object keeps the file open after sizing it, under its file manager and name. Both must
    // match for Take to give the handle out, and the two mismatches leave it in place for the open
    // that follows.
    const CSpriteFile file(files, "Spr\\Held.spr");
    EXPECT_EQ(file.Size(), 40);
    EXPECT_EQ(CSpriteFile::Take(otherFiles, "Spr\\Held.spr"), 0) << "another file manager";
    EXPECT_EQ(CSpriteFile::Take(files, "Spr\\Other.spr"), 0) << "another name";
    held = CSpr::OpenSpriteCB("Spr\\Held.spr", &files);
    ASSERT_NE(held, 0);
    // A zero here also shows that OpenSpriteCB used the held handle rather than opening the file a
    // second time.
    EXPECT_EQ(CSpriteFile::Take(files, "Spr\\Held.spr"), 0) << "handed over once";
    EXPECT_EQ(files.GetFileSize(held), 40);
  }
  EXPECT_NE(files.GetFileEntry(held), nullptr) << "the open that took it owns it";
  EXPECT_EQ(CSpr::CloseSpriteCB(held, &files), 0);

  int untaken = 0;
  {
    const CSpriteFile file(files, "Spr\\Held.spr");
    untaken = CSpriteFile::Take(files, "Spr\\Held.spr");
    ASSERT_NE(untaken, 0);
  }
  EXPECT_NE(files.GetFileEntry(untaken), nullptr) << "a taken handle outlives the sizing";
  files.Close(untaken);
  {
    // Nobody takes this handle, so it ends with the scope and a later Take finds nothing.
    const CSpriteFile file(files, "Spr\\Held.spr");
    ASSERT_EQ(file.Size(), 40);
  }
  EXPECT_EQ(CSpriteFile::Take(files, "Spr\\Held.spr"), 0) << "gone with the sizing";
  const CSpriteFile missing(files, "Spr\\Missing.spr");
  EXPECT_EQ(missing.Size(), 0);
  EXPECT_EQ(CSpriteFile::Take(files, "Spr\\Missing.spr"), 0);
}

TEST_F(SpriteFileCallbacks, TheLibraryIsSetUpOnceUntilReleased) {
  // The fixture calls Spr_Init directly, which does not count as the engine's own set-up, so there
  // is nothing to release yet.
  EXPECT_FALSE(ReleaseSprLib()) << "nothing set up yet";
  InitializeSprLib();
  // Cleared so that the check sees only what the second call logs.
  CLogCapture::Clear();
  InitializeSprLib();
  EXPECT_EQ(CLogCapture::Text(), "") << "the second set-up does nothing";
  ReleaseSprLib();
  EXPECT_FALSE(ReleaseSprLib()) << "released once";
}

}  // namespace
}  // namespace spritetest
