// Sprite files are read through the core's file manager in pieces, the
// current decor's sounds updated before each piece so that music and
// ambience keep playing while a large sprite loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/Spr.h"
#include "tests/core/CoreFakes.h"

namespace coretest {
namespace {

class SpriteFileRead : public CoreTest {};

TEST_F(SpriteFileRead, TheCurrentDecorsSoundsAreUpdatedBeforeEachPiece) {
  const std::string bytes(2 * CSpr::kReadPiece + 1, 'x');
  std::filesystem::create_directories(m_folder / "CMN" / "CMN");
  std::ofstream(m_folder / "CMN" / "CMN" / "BIG.SPR", std::ios::binary) << bytes;
  CFileManager& files = Core().GetFileManager();
  files.SetDataDir((m_folder.string() + "/").c_str());
  files.LoadList("none", true);
  Core().QueueLoadLevel("a.lvl");
  Core().QueueSetStateLevel("a", "decor", "scene", "");
  Core().RunCommands();
  auto* level = static_cast<FakeLevel*>(Core().FindLevel("a"));
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(Core().GetCurDecorPtr(), &level->decor);

  const int handle = CSpr::OpenSpriteCB("BIG.SPR", &files);
  ASSERT_NE(handle, 0);
  std::vector<char> read(bytes.size());
  EXPECT_EQ(CSpr::ReadSpriteCB(handle, read.data(), 0, &files), bytes.size());
  EXPECT_EQ(level->decor.soundUpdates, 3) << "three pieces of at most 256,000 bytes";
  EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
  CSpr::CloseSpriteCB(handle, &files);
  Core().DestroyLevels();
}

}  // namespace
}  // namespace coretest
