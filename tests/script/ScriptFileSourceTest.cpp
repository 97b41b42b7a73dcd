#include "script/ScriptFileSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(ScriptFileSource, DevModeReadsCmnCmnUnderTheDataFolderIgnoringCase) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("script-source-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(root / "cmn" / "Cmn" / "scp");
  std::ofstream(root / "cmn" / "Cmn" / "scp" / "global.SCP", std::ios::binary) << "GLOBAL = {}\n";

  const auto file = ReadDevModeScript(root, "D:\\Datas\\", "SCP\\GLOBAL.SCP");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->path, "D:\\Datas\\CMN\\CMN\\SCP\\GLOBAL.SCP");
  EXPECT_EQ(file->bytes, "GLOBAL = {}\n");
  EXPECT_FALSE(ReadDevModeScript(root, "D:\\Datas\\", "SCP\\MISSING.SCP").has_value());
  EXPECT_FALSE(ReadDevModeScript(root, "D:\\Datas\\", "..\\..\\..\\etc\\passwd").has_value());
  std::filesystem::remove_all(root);
}

}  // namespace
