/*
 * Checks the reading and writing of keys in an INI file, most of all that a write keeps what it
 * was not asked to change. Reads go through GetProfileString, which falls back to the caller's
 * default; writes go through WriteProfileString, and the file's bytes are then compared whole.
 * Some tests set a write fault that stays on for later writes, so they must clear it again before
 * they end.
 */
#include "platform/system/Profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/system/WholeFile.h"
#include "tests/Fifo.h"
#include "tests/TestFolder.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  // Writes the whole of config.ini again at each call, so a test can go back to a known content.
  std::filesystem::path Ini(const std::string& content) { return m_folder.Write("config.ini", content); }
  TestFolder m_folder;
};

TEST_F(ProfileTest, ReadsKeysIgnoringCaseBlanksQuotesAndLineEnds) {
  const auto file = Ini(
      "[OPTION]\r\n"
      "DEVMODE=1\r\n"
      "  Loc =  FR  \r\n"
      "sName=\"Quoted name\"\r\n"
      "sOdd=\"unbalanced\r\n"
      "bEmpty=\r\n"
      "[ install ]\r\n"
      "PATH=/data\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // An empty value is found and comes back empty, not as the default. PATH stands only under
  // INSTALL, so asking for it under OPTION gives the default: a key is looked for in its own
  // section alone. A quote without its partner stays part of the value.
  const Case cases[] = {
      {"OPTION", "DEVMODE", "1"},       {"option", "devmode", "1"},       {"OPTION", "LOC", "FR"},
      {"OPTION", "sName", "Quoted name"}, {"OPTION", "sOdd", "\"unbalanced"}, {"OPTION", "bEmpty", ""},
      {"INSTALL", "path", "/data"},     {"OPTION", "PATH", "default"},    {"NOSECTION", "DEVMODE", "default"},
      {"OPTION", "nProfiles", "default"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::GetProfileString(c.section, c.key, "default", file), c.expected) << c.section << "/" << c.key;
  }
}

TEST_F(ProfileTest, MissingFileGivesTheDefault) {
  EXPECT_EQ(plat::GetProfileString("OPTION", "LOG", "0", m_folder.Path() / "absent.ini"), "0");
}

TEST_F(ProfileTest, ValuesAndDefaultsAreCutTo259Characters) {
  const std::string longValue(300, 'v');
  const auto file = Ini("[OPTIONS]\nsName=" + longValue + "\n");
  EXPECT_EQ(plat::GetProfileString("OPTIONS", "sName", "", file), longValue.substr(0, 259));
  // The caller's default is cut just as a value from the file is: 300 characters become 259.
  EXPECT_EQ(plat::GetProfileString("OPTIONS", "absent", longValue, file), longValue.substr(0, 259));
}

TEST_F(ProfileTest, WriteCreatesTheFileThenTheSectionThenTheKey) {
  const auto file = m_folder.Path() / "new.ini";
  // The three writes meet three states: no file at all, a section without the key, and a file
  // without the section. The last one also shows that an empty value still leaves a line,
  // "nVolume=".
  ASSERT_TRUE(plat::WriteProfileString("OPTIONS", "sName", "Player", file));
  ASSERT_TRUE(plat::WriteProfileString("OPTIONS", "bSubtitle", "1", file));
  ASSERT_TRUE(plat::WriteProfileString("OTHER", "nVolume", "", file));
  EXPECT_EQ(m_folder.Read("new.ini"), "[OPTIONS]\nsName=Player\nbSubtitle=1\n[OTHER]\nnVolume=\n");
  EXPECT_EQ(plat::GetProfileString("options", "SNAME", "", file), "Player");
}

TEST_F(ProfileTest, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
  const auto file = Ini(
      "; a comment\r\n"
      "[OPTION]\r\n"
      "LOG=0\r\n"
      "DEVMODE=1\r\n"
      "\r\n"
      "[INSTALL]\r\n"
      "PATH=x\r\n");
  // The replaced line takes the key as the caller spells it, so "LOG=0" becomes "log=1", while the
  // section's header keeps its own spelling.
  ASSERT_TRUE(plat::WriteProfileString("option", "log", "1", file));
  // A new key goes after the section's last line of text and before the blank line that parts it
  // from the next section. It takes the file's CRLF line end.
  ASSERT_TRUE(plat::WriteProfileString("OPTION", "nProfiles", "2", file));
  EXPECT_EQ(m_folder.Read("config.ini"),
            "; a comment\r\n"
            "[OPTION]\r\n"
            "log=1\r\n"
            "DEVMODE=1\r\n"
            "nProfiles=2\r\n"
            "\r\n"
            "[INSTALL]\r\n"
            "PATH=x\r\n");
}

TEST_F(ProfileTest, WriteFailsWhereNoFileCanBeMade) {
  m_folder.Write("plain-file", "x");
  // Here a plain file stands where a folder is needed, and below the folder is missing: a write
  // makes the file but not the folders above it.
  EXPECT_FALSE(plat::WriteProfileString("S", "k", "v", m_folder.Path() / "plain-file" / "config.ini"));
  EXPECT_FALSE(plat::WriteProfileString("S", "k", "v", m_folder.Path() / "missing-folder" / "config.ini"));
}

TEST_F(ProfileTest, WriteFailsInAReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const auto folder = m_folder.Path() / "locked";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(plat::WriteProfileString("S", "k", "v", folder / "config.ini"));
  // Gives the rights back, so that anything made in the folder could still be removed.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

}  // namespace

namespace {

// A write killed on its way, or cut short by a full disk, used to leave the
// file empty or cut ("bUse32BitsSprites=1" became "bU"); it must leave the
// file as it was, and say that it failed.
TEST_F(ProfileTest, AWriteThatIsKilledOrRunsOutOfDiskLeavesTheFileAsItWas) {
  const std::string before = "[INSTALL]\nPATH=/data\n[OPTION]\nbUse32BitsSprites=1\n";
  for (const plat::WriteFault fault : {plat::WriteFault::KilledBeforeRename, plat::WriteFault::DiskFull}) {
    // Written anew in each round, so the second fault does not depend on what the first one left.
    const auto file = Ini(before);
    plat::SetWriteFaultForTests(fault);
    std::string error;
    // The file has 50 bytes and the new line would add 213 ("sLoadAndSet=", 200 letters and the
    // line end), so a write that got through in part would show.
    const bool written = plat::WriteProfileString("OPTION", "sLoadAndSet", std::string(200, 'x'), file, &error);
    // The fault is not tied to one call, so it is cleared before the checks.
    plat::SetWriteFaultForTests(plat::WriteFault::None);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(m_folder.Read("config.ini"), before);
    EXPECT_EQ(plat::GetProfileString("INSTALL", "PATH", "", file), "/data");
  }
}

// The game sets the same keys again at every start: a write that changes
// nothing succeeds without replacing the file (each replacement waits for
// the disk); one that changes a byte still replaces it.
TEST_F(ProfileTest, AWriteThatChangesNothingLeavesTheFileAlone) {
  const std::string before = "[OPTION]\r\nLOG=0\r\nbIntro=1\r\n";
  const auto file = Ini(before);
  // A write that reached the disk would fail here.
  plat::SetWriteFaultForTests(plat::WriteFault::KilledBeforeRename);
  const bool same = plat::WriteProfileString("OPTION", "bIntro", "1", file);
  // The value is the same but the key's spelling is not: "bintro=1" differs from "bIntro=1" by a
  // byte, so this write goes to the disk and meets the fault.
  const bool otherCase = plat::WriteProfileString("OPTION", "bintro", "1", file);
  const bool changed = plat::WriteProfileString("OPTION", "bIntro", "0", file);
  plat::SetWriteFaultForTests(plat::WriteFault::None);
  EXPECT_TRUE(same);
  EXPECT_FALSE(otherCase);
  EXPECT_FALSE(changed);
  EXPECT_EQ(m_folder.Read("config.ini"), before);
}

TEST_F(ProfileTest, ALinkOrAFifoInPlaceOfTheFileIsNeitherReadNorWritten) {
  const auto other = m_folder.Write("elsewhere.ini", "[OPTION]\nLOG=1\n");
  std::filesystem::create_symlink(other, m_folder / "linked.ini");
  // The file behind the link says 1, so the default 0 shows that the link was not followed.
  EXPECT_EQ(plat::GetProfileString("OPTION", "LOG", "0", m_folder / "linked.ini"), "0");
  std::string error;
  EXPECT_FALSE(plat::WriteProfileString("OPTION", "LOG", "2", m_folder / "linked.ini", &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_EQ(m_folder.Read("elsewhere.ini"), "[OPTION]\nLOG=1\n");

  ASSERT_TRUE(MakeFifo(m_folder / "fifo.ini"));
  std::string value;
  // Starts as true so that the false expected below must come from the call.
  bool written = true;
  // Opening a FIFO normally waits until someone opens its other end, so a plain open would hang
  // here.
  EXPECT_TRUE(ReturnsWithoutWaitingOn(m_folder / "fifo.ini", [&] {
    value = plat::GetProfileString("OPTION", "LOG", "0", m_folder / "fifo.ini");
  }));
  EXPECT_TRUE(ReturnsWithoutWaitingOn(m_folder / "fifo.ini", [&] {
    written = plat::WriteProfileString("OPTION", "LOG", "1", m_folder / "fifo.ini");
  }));
  EXPECT_EQ(value, "0");
  EXPECT_FALSE(written);
  // A write that renamed a new file into place would have put a plain file where the FIFO was.
  EXPECT_TRUE(std::filesystem::is_fifo(m_folder / "fifo.ini"));
}

}  // namespace
