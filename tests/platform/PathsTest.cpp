/*
 * Checks how paths with backslashes and letters of either case are matched to real files below a
 * root, and with them the ASCII case helpers and the cutting of a path into parts. The fixture
 * builds the same small tree anew for each test. Results are compared with the spelling on disk,
 * so an answer that only echoes the request fails.
 */
#include "platform/system/Paths.h"

#include <gtest/gtest.h>

#include "tests/TestFolder.h"

namespace {

class ResolvePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = m_folder.Path() / "root";
    m_folder.Write("root/Cmn/Scp/Global.scp", "x");
    m_folder.Write("root/LOC/FR/patch.bf", "x");
    // Lies beside the root, so "..\outside.txt" names a file that exists: the refusal cannot come
    // from its absence.
    m_folder.Write("outside.txt", "x");
  }
  TestFolder m_folder;
  std::filesystem::path m_root;
};

TEST_F(ResolvePathTest, MatchesEveryComponentIgnoringCaseWithEitherSeparator) {
  const auto expected = m_root / "Cmn" / "Scp" / "Global.scp";
  // No folder X exists, yet "CMN\X\..\SCP" resolves: ".." takes back the component before it
  // without a look at the disk.
  for (const char* name : {"Cmn\\Scp\\Global.scp", "CMN\\SCP\\GLOBAL.SCP", "cmn/scp/global.scp",
                           "\\CMN\\SCP\\GLOBAL.SCP", "CMN\\.\\SCP\\\\GLOBAL.SCP", "CMN\\X\\..\\SCP\\GLOBAL.SCP"}) {
    EXPECT_EQ(plat::ResolvePath(m_root, name), expected) << name;
  }
}

TEST_F(ResolvePathTest, NeverLeavesTheRoot) {
  for (const char* name : {"..\\outside.txt", "..\\..\\x", "CMN\\..\\..\\outside.txt", "C:\\outside.txt",
                           "/outside.txt", "CMN\\MISSING.SCP", "MISSING\\GLOBAL.SCP"}) {
    EXPECT_EQ(plat::ResolvePath(m_root, name), std::nullopt) << name;
  }
}

TEST_F(ResolvePathTest, ForWriteAllowsOnlyTheLastComponentToBeNew) {
  // The folders take their spelling from the disk, while the new last component keeps the
  // caller's.
  EXPECT_EQ(plat::ResolvePathForWrite(m_root, "CMN\\SCP\\NEW.TXT"), m_root / "Cmn" / "Scp" / "NEW.TXT");
  EXPECT_EQ(plat::ResolvePathForWrite(m_root, "cmn\\scp\\GLOBAL.SCP"), m_root / "Cmn" / "Scp" / "Global.scp");
  EXPECT_EQ(plat::ResolvePathForWrite(m_root, "CMN\\NEWDIR\\NEW.TXT"), std::nullopt);
  EXPECT_EQ(plat::ResolvePathForWrite(m_root, "..\\NEW.TXT"), std::nullopt);
}

TEST(CaseTest, ComparesAsciiLettersIgnoringCase) {
  // The byte 0xE9 lies outside ASCII and stays as it is.
  EXPECT_EQ(plat::ToUpperAscii("Scp\\global-1.scp\xe9"), "SCP\\GLOBAL-1.SCP\xe9");
  EXPECT_TRUE(plat::EqualsNoCase("Profile1", "PROFILE1"));
  EXPECT_FALSE(plat::EqualsNoCase("Profile1", "Profile"));
  EXPECT_EQ(plat::CompareNoCase("abc", "ABD"), -1);
  EXPECT_EQ(plat::CompareNoCase("ABC", "ab"), 1);
  // Lower-casing both sides puts '_' (0x5F) before letters.
  EXPECT_EQ(plat::CompareNoCase("_", "A"), -1);
}

TEST(SplitPathTest, CutsDriveDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    plat::SplitPathParts expected;
  };
  // The directory keeps its last separator and the extension its dot, so the four parts joined
  // give the path again. Only the last dot of the file name starts the extension: "archive.v2.bf"
  // gives "archive.v2" and ".bf".
  const Case cases[] = {
      {"C:\\Game\\bin\\config.ini", {"C:", "\\Game\\bin\\", "config", ".ini"}},
      {"Scp/Global.scp", {"", "Scp/", "Global", ".scp"}},
      {"archive.v2.bf", {"", "", "archive.v2", ".bf"}},
      {"Dir.d\\noext", {"", "Dir.d\\", "noext", ""}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    const plat::SplitPathParts parts = plat::SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.expected.drive) << c.path;
    EXPECT_EQ(parts.dir, c.expected.dir) << c.path;
    EXPECT_EQ(parts.name, c.expected.name) << c.path;
    EXPECT_EQ(parts.ext, c.expected.ext) << c.path;
  }
}

}  // namespace
