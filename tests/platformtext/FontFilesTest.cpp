#include "platform/text/FontFiles.h"

#include <gtest/gtest.h>

#include "tests/TestFolder.h"

namespace {

// A font path that names a folder, an empty file or nothing gives no font,
// never an abort; a readable file is read once and shared.
TEST(FontFiles, LoadsOnlyReadableNonEmptyFiles) {
  const TestFolder folder("fonts");
  std::filesystem::create_directories(folder / "Face.ttf");
  folder.Write("empty.ttf", "");
  const auto whole = folder.Write("whole.ttf", "font bytes");
  EXPECT_EQ(plat::LoadFontFile((folder / "Face.ttf").string()), nullptr);
  EXPECT_EQ(plat::LoadFontFile((folder / "empty.ttf").string()), nullptr);
  EXPECT_EQ(plat::LoadFontFile((folder / "missing.ttf").string()), nullptr);
  const auto bytes = plat::LoadFontFile(whole.string());
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "font bytes");
  EXPECT_EQ(plat::LoadFontFile(whole.string()), bytes);
}

}  // namespace
