#include "platform/system/WholeFile.h"

#include <gtest/gtest.h>

#include "tests/TestFolder.h"

namespace {

// Every fault a save can meet: the old file must come through whole.
TEST(WriteFileAtomically, AFailedOrInterruptedWriteLeavesTheOldFileWhole) {
  struct Case {
    plat::WriteFault fault;
    bool written;
    bool temporaryLeft;
    const char* why;
  };
  const Case cases[] = {
      {plat::WriteFault::None, true, false, "the new file replaces the old one"},
      {plat::WriteFault::DiskFull, false, false, "a full disk keeps the old file and cleans up"},
      {plat::WriteFault::KilledBeforeRename, false, true, "a kill before the rename leaves the old file readable"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    const auto path = folder.Write("Save.001", "old save");
    plat::SetWriteFaultForTests(c.fault);
    std::string error;
    EXPECT_EQ(plat::WriteFileAtomically(path, "new save", &error), c.written) << c.why;
    plat::SetWriteFaultForTests(plat::WriteFault::None);
    EXPECT_EQ(folder.Read("Save.001"), c.written ? "new save" : "old save") << c.why;
    EXPECT_EQ(std::filesystem::exists(folder / "Save.001.part"), c.temporaryLeft) << c.why;
    EXPECT_EQ(error.empty(), c.written) << c.why << ": " << error;
  }
}

TEST(WriteFileAtomically, AFolderThatCannotBeWrittenFailsWithItsReason) {
  TestFolder folder;
  const auto notAFolder = folder.Write("file", "x");
  std::string error;
  EXPECT_FALSE(plat::WriteFileAtomically(notAFolder / "Save.001", "bytes", &error));
  EXPECT_NE(error.find("Save.001.part"), std::string::npos) << error;
  EXPECT_EQ(folder.Read("file"), "x");
}

TEST(WriteFileAtomically, MakesANewFile) {
  TestFolder folder;
  EXPECT_TRUE(plat::WriteFileAtomically(folder / "Save.002", std::string("a\0b", 3)));
  EXPECT_EQ(folder.Read("Save.002"), std::string("a\0b", 3));
}

}  // namespace
