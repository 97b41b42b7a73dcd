#include "script/ScriptFileSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "files/BigFileWriter.h"
#include "files/FileManager.h"
#include "tests/script/TestFolder.h"

namespace {

class ScriptFileSource : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TestFolder("script-source");
    std::filesystem::create_directories(root);
    files.SetDataDir(root.c_str());
    files.SetDiscCallback([](int) { return false; });
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::filesystem::path root;
  CFileManager files;
};

TEST_F(ScriptFileSource, DevModeReadsCmnCmnUnderTheDataFolderIgnoringCase) {
  std::filesystem::create_directories(root / "cmn" / "Cmn" / "scp");
  std::ofstream(root / "cmn" / "Cmn" / "scp" / "global.SCP", std::ios::binary) << "GLOBAL = {}\n";
  ASSERT_TRUE(files.LoadList(nullptr, true));

  const auto file = ReadScriptFile(files, true, "SCP\\GLOBAL.SCP");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->path, root.string() + "\\CMN\\CMN\\SCP\\GLOBAL.SCP");
  EXPECT_EQ(file->bytes, "GLOBAL = {}\n");
  EXPECT_FALSE(ReadScriptFile(files, true, "SCP\\MISSING.SCP").has_value());
  EXPECT_FALSE(ReadScriptFile(files, true, "..\\..\\..\\etc\\passwd").has_value());
}

TEST_F(ScriptFileSource, OutsideDevModeReadsThroughTheFileManagersArchives) {
  std::string big(200000, 'x');  // larger than one read
  big = "BIG = {}\n--" + big;
  CBigFileWriter writer;
  writer.AddFile("SCP\\BIG.SCP", std::vector<uint8_t>(big.begin(), big.end()));
  std::filesystem::create_directories(root / "cd1");
  ASSERT_TRUE(writer.Write(root / "cd1" / "cmn_cmn.bf", true)) << writer.GetError();
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("SCP\\BIG.SCP", 0, true);

  const auto file = ReadScriptFile(files, false, "SCP\\BIG.SCP");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->path, "SCP\\BIG.SCP");
  EXPECT_EQ(file->bytes, big);
  EXPECT_FALSE(ReadScriptFile(files, false, "SCP\\NONE.SCP").has_value());
}

}  // namespace
