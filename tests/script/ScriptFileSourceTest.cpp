/*
 * Tests the two ways ReadScriptFile finds a script: in dev mode as a loose file below CMN\CMN in
 * the data folder, otherwise as an entry of an archive known to the file manager. Each test builds
 * its files in a temporary folder, tells the file manager about them and then reads. A failed read
 * is an empty optional, and the last test follows that result up into CScriptManager.
 */
#include "script/ScriptFileSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "FakeScriptHost.h"
#include "files/BigFileWriter.h"
#include "files/FileManager.h"
#include "files/Lzss.h"
#include "tests/files/RawArchive.h"
#include "tests/TestFolder.h"

namespace {

class ScriptFileSource : public ::testing::Test {
 protected:
  void SetUp() override {
    files.SetDataDir(root.c_str());
    files.SetDiscCallback([](int) { return false; });
  }

  TestFolder m_temp{"script-source"};
  // Members are initialized in the order of their declaration, so m_temp has to stay above root.
  const std::filesystem::path root = m_temp.Path();
  CFileManager files;
};

TEST_F(ScriptFileSource, DevModeReadsCmnCmnUnderTheDataFolderIgnoringCase) {
  // The folders and the file are spelled in mixed case on purpose, while the script is asked for
  // in capitals.
  std::filesystem::create_directories(root / "cmn" / "Cmn" / "scp");
  std::ofstream(root / "cmn" / "Cmn" / "scp" / "global.SCP", std::ios::binary) << "GLOBAL = {}\n";
  ASSERT_TRUE(files.LoadList(nullptr, true));

  const auto file = ReadScriptFile(files, true, "SCP\\GLOBAL.SCP");
  ASSERT_TRUE(file.has_value());
  // The reported path is made from the requested name, with capitals and backslashes, and not from
  // the spelling on disk.
  EXPECT_EQ(file->path, root.string() + "\\CMN\\CMN\\SCP\\GLOBAL.SCP");
  EXPECT_EQ(file->bytes, "GLOBAL = {}\n");
  EXPECT_FALSE(ReadScriptFile(files, true, "SCP\\MISSING.SCP").has_value());
  // Three steps up from CMN\CMN lead out of the data folder; the answer is the same empty optional
  // as for a missing file.
  EXPECT_FALSE(ReadScriptFile(files, true, "..\\..\\..\\etc\\passwd").has_value());
}

TEST_F(ScriptFileSource, OutsideDevModeReadsThroughTheFileManagersArchives) {
  std::string big(200000, 'x');  // larger than one read
  // Puts the filler behind a Lua comment mark, so the 200011 bytes are still a valid script.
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

TEST_F(ScriptFileSource, DevModeRefusesAFolderWhereAScriptIsExpected) {
  // create_directories makes the last part a folder too, so ROOM.SCP exists but is no file.
  std::filesystem::create_directories(root / "CMN" / "CMN" / "SCP" / "ROOM.SCP");
  ASSERT_TRUE(files.LoadList(nullptr, true));
  EXPECT_FALSE(ReadScriptFile(files, true, "SCP\\ROOM.SCP").has_value());
  EXPECT_FALSE(ReadDiskFile(root).has_value());
}

// The archive's tree comes first and the entry's coded bytes last, cut in
// half: only the end of the file tells that the rest is missing, and the
// decoded start of the script is a whole statement that would run on its own.
TEST_F(ScriptFileSource, AnArchiveEntryCutShortIsAFailureNamedInTheLog) {
  const std::string script = "r = 'ran'\nROOM = {} --" + std::string(5000, 'x') + "\n";
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  // Sized for the worst case first, then cut to the length the encoder returns.
  std::string coded(size_t(LzssMaxEncodedSize(int(script.size()))), '\0');
  coded.resize(size_t(LzssEncodeBlock(codec, reinterpret_cast<const uint8_t*>(script.data()),
                                      reinterpret_cast<uint8_t*>(coded.data()), int(script.size()))));
  auto build = [&script](uint32_t offset) {
    RawArchive archive;
    archive.Count(1).Dir("SCP", 1).File("ROOM.SCP", uint32_t(script.size()), 1, offset);
    return archive.Build(1);
  };
  std::filesystem::create_directories(root / "cd1");
  // The entry's offset depends on the size of the tree, so build runs twice: build(0) only
  // measures, and the second call stores the real offset. This works because the offset's value
  // does not change the built size.
  RawArchive::Save(root / "cd1" / "cmn_cmn.bf", build(uint32_t(build(0).size() - 32)) + coded.substr(0, coded.size() / 2));
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("SCP\\ROOM.SCP", 0, true);

  CLogCapture log;
  EXPECT_FALSE(ReadScriptFile(files, false, "SCP\\ROOM.SCP").has_value());
  EXPECT_TRUE(CLogCapture::Contains("SCP\\ROOM.SCP")) << CLogCapture::Text();

  CFakeScriptHost host;
  // The manager loads through the same archive, so the failed read has to reach CreateScript as a
  // failure.
  host.loader = [this](std::string_view name) { return ReadScriptFile(files, false, name); };
  CScriptManager manager(host);
  manager.Create(nullptr);
  EXPECT_FALSE(manager.CreateScript(nullptr, NewScriptHandle(), "SCP\\ROOM.SCP"));
  ScriptValue value;
  manager.GetValueWithName("r", value);
  // If the decoded start had been run, r would hold the string 'ran'.
  EXPECT_NE(value.type, ScriptValue::String) << "the partial script ran";
}

}  // namespace
