// The save manager's slots, list and files, on a folder of the test's own.
#include "save/SaveManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"
#include "tests/Fifo.h"
#include "tests/TestFolder.h"
#include "tests/save/SaveBytes.h"

namespace {

using namespace savebytes;

// Sends the user data folder to a temporary one before each test and puts it back after, while
// m_folder still exists. The tests write files by hand through Profile and WriteSave and read the
// manager's own back through NameIn.
class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetUserDataDirForTests(m_folder.Path()); }
  void TearDown() override { plat::SetUserDataDirForTests({}); }

  // Relative to m_folder; the profile name must be the "Player" that the tests pass to
  // UpdateSaveList.
  std::string Profile(const std::string& file) const { return "Users/Player/" + file; }
  // The file is a header alone, with a record count of 0, which is enough to be listed and loaded.
  void WriteSave(const std::string& file, const std::string& name) const {
    // A slot file with the thumbnail of a manager without a screen: 0 x 0.
    m_folder.Write(Profile(file),
                   std::string("SAV\x01", 4) + U32(0) + Text(name) + Text("01/02/2003 04:05:06") + U32(0) + U32(0));
  }
  // The name a file was saved under.
  std::string NameIn(const std::string& relative) const {
    // The magic takes bytes 0 to 3, the record count 4 to 7, the name's length 8 to 11, and the
    // name starts at 12. Only the length's low byte is read, so this holds for names of up to 255
    // bytes.
    const std::string bytes = m_folder.Read(relative);
    return bytes.size() < 12 ? "" : bytes.substr(12, uint8_t(bytes[8]));
  }

  TestFolder m_folder;
  CSaveManager m_saves;
};

TEST_F(SaveManagerTest, ANewProfileListsOnlyTheQuickSaveWithoutAFile) {
  m_saves.UpdateSaveList("Player");
  EXPECT_EQ(m_saves.GetSaveCount(), 1u);
  EXPECT_STREQ(m_saves.GetSaveName(0), "");
  // Past the end of the list the name is null, while entry 0 has an empty name; callers can tell
  // the two apart.
  EXPECT_EQ(m_saves.GetSaveName(1), nullptr);
  EXPECT_TRUE(m_saves.IsEmptySlot(0));
  EXPECT_EQ(m_saves.SlotPath(0, false), m_folder / "Users" / "Player" / "Save.000");
}

TEST_F(SaveManagerTest, TheListEndsAtTheFirstMissingOrUnreadableNumber) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;  // file, content ("" for a save named after it)
    size_t listed;
    const char* why;
  };
  // Entry 0 is counted whether or not Save.000 exists, so Save.001 alone gives 2. Save.003 is
  // never reached, as the list stops at the first gap. The last file claims a name of 1000 bytes
  // and has none.
  const Case cases[] = {
      {{{"Save.000", ""}, {"Save.001", ""}, {"Save.003", ""}}, 2, "Save.002 is missing"},
      {{{"Save.001", ""}, {"Save.002", "not a save"}, {"Save.003", ""}}, 2, "Save.002 is no save"},
      {{{"Save.001", ""}, {"Save.002", std::string("SAV\x01", 4) + U32(0) + U32(1000)}}, 2, "a name past the end"},
  };
  for (const Case& c : cases) {
    // Files of the case before would otherwise fill the gap this case is about.
    std::filesystem::remove_all(m_folder / "Users");
    for (const auto& [file, content] : c.files) {
      if (content.empty()) {
        WriteSave(file, "named " + file);
      } else {
        m_folder.Write(Profile(file), content);
      }
    }
    m_saves.UpdateSaveList("Player");
    EXPECT_EQ(m_saves.GetSaveCount(), c.listed) << c.why;
    EXPECT_STREQ(m_saves.GetSaveName(0), "") << "entry 0 has no name, even when Save.000 has one";
    EXPECT_STREQ(m_saves.GetSaveName(1), "named Save.001") << c.why;
  }
}

TEST_F(SaveManagerTest, EverySlotNumberNamesItsFile) {
  WriteSave("Save.001", "one");
  m_saves.UpdateSaveList("Player");
  const std::filesystem::path profile = m_folder / "Users" / "Player";
  struct Case {
    int slot;
    const char* name;
    std::filesystem::path file;
    std::string savedAs;
    bool thumbnail;
    const char* why;
  };
  // Without a name the slot number is ignored and Save.tmp is written. Below -1 the number loses
  // its sign and is padded to three digits, so -2 gives Save002.tmp. The lowest int gives
  // 2147483648, which does not fit in an int, so negating it as one would overflow.
  const Case cases[] = {
      {3, "a", profile / "Save.003", "a", true, "a new number"},
      {1, "b", profile / "Save.001", "b", true, "a listed slot is written over"},
      {5, nullptr, m_folder / "Save.tmp", "temporaire", false, "no name: the temporary save"},
      {-2, "c", profile / "Save002.tmp", "c", false, "below -1: a numbered temporary file"},
      {std::numeric_limits<int>::min(), "d", profile / "Save2147483648.tmp", "d", false,
       "the lowest slot a script can give"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m_saves.Save(c.slot, c.name)) << c.why;
    const auto relative = std::filesystem::relative(c.file, m_folder.Path());
    EXPECT_EQ(NameIn(relative), c.savedAs) << c.why;
    // A slot file carries the thumbnail's size (0 x 0 without a screen).
    const std::string bytes = m_folder.Read(relative);
    // Skips the 12 bytes before the name, the name, the date's length field and the date: for "a"
    // and a date of 19 characters, 12 + 1 + 4 + 19 = 36. No variables are registered, so only a
    // slot file has anything left, the 8 bytes of width and height.
    const size_t afterDate = 12 + c.savedAs.size() + 4 + uint8_t(bytes[12 + c.savedAs.size()]);
    EXPECT_EQ(bytes.size() - afterDate, c.thumbnail ? 8u : 0u) << c.why;
  }
  EXPECT_TRUE(m_saves.Load(-1)) << "the temporary save reads back";
  EXPECT_TRUE(m_saves.Load(-2));
  EXPECT_FALSE(m_saves.Load(7)) << "a slot not listed";
  EXPECT_FALSE(m_saves.IsEmptySlot(1));
  EXPECT_TRUE(m_saves.IsEmptySlot(2)) << "not listed before the next refresh";
  EXPECT_FALSE(m_saves.IsEmptySlot(-2));
}

TEST_F(SaveManagerTest, TheQuickLoadReadsTheFirstListedSaveNotTheQuickSave) {
  m_saves.UpdateSaveList("Player");
  // A save without a name goes to Save.tmp even for slot 0, which is why loading slot 0 still
  // finds nothing.
  ASSERT_TRUE(m_saves.Save(0, nullptr));
  EXPECT_FALSE(m_saves.Load(0)) << "Save.000 does not exist";
  WriteSave("Save.000", "first");
  m_saves.UpdateSaveList("Player");
  EXPECT_TRUE(m_saves.Load(0));
}

TEST_F(SaveManagerTest, ANameThatIsNoFolderNameHasNoSaves) {
  // The empty name, the parent folder and a name with either separator would all lead outside a
  // single profile folder. Such a profile has not even entry 0, and saving to it fails.
  for (const char* profile : {"", "..", "a/b", "a\\b"}) {
    m_saves.UpdateSaveList(profile);
    EXPECT_EQ(m_saves.GetSaveCount(), 0u) << profile;
    EXPECT_FALSE(m_saves.Save(3, "x")) << profile;
  }
}

// A FIFO named as a save made the list and the load wait for a writer for
// ever; a link made a save write over the file it points to.
TEST_F(SaveManagerTest, AFifoOrALinkInPlaceOfASaveIsNeitherReadNorWaitedOnNorWrittenThrough) {
  WriteSave("Save.001", "one");
  ASSERT_TRUE(MakeFifo(m_folder / Profile("Save.002")));
  ASSERT_TRUE(MakeFifo(m_folder / "Save.tmp"));
  const auto elsewhere = m_folder.Write("elsewhere", "someone else's file");
  std::filesystem::create_symlink(elsewhere, m_folder / Profile("Save.000"));
  // Starts as true, so the check below holds only if the load really ran and returned false.
  bool loadedTemporary = true;
  ASSERT_TRUE(ReturnsWithoutWaitingOn(m_folder / Profile("Save.002"), [&] { m_saves.UpdateSaveList("Player"); }));
  EXPECT_EQ(m_saves.GetSaveCount(), 2u) << "the list ends at the FIFO";
  ASSERT_TRUE(ReturnsWithoutWaitingOn(m_folder / "Save.tmp", [&] { loadedTemporary = m_saves.Load(-1); }));
  EXPECT_FALSE(loadedTemporary);
  EXPECT_FALSE(m_saves.Load(0)) << "a linked save is not read";
  EXPECT_FALSE(m_saves.Save(0, "over the link"));
  EXPECT_EQ(m_folder.Read("elsewhere"), "someone else's file");
  // The refused save must also leave the link itself alone, neither replacing nor removing it.
  EXPECT_TRUE(std::filesystem::is_symlink(m_folder / Profile("Save.000")));
}

// A save killed before its rename leaves its temporary file; the next save
// takes it away, whichever slot it was for.
TEST_F(SaveManagerTest, TheNextSaveRemovesWhatAKilledSaveLeft) {
  m_saves.UpdateSaveList("Player");
  plat::SetWriteFaultForTests(plat::WriteFault::KilledBeforeRename);
  EXPECT_FALSE(m_saves.Save(4, "killed"));
  // The fault is lifted before the ASSERT below, which would leave the test early and let the
  // fault reach later tests.
  plat::SetWriteFaultForTests(plat::WriteFault::None);
  ASSERT_TRUE(std::filesystem::exists(m_folder / Profile("Save.004.part")));
  // Slot 1 and not 4, to show that the clean-up covers the whole profile and not only the slot
  // being written.
  ASSERT_TRUE(m_saves.Save(1, "next"));
  EXPECT_FALSE(std::filesystem::exists(m_folder / Profile("Save.004.part")));
  EXPECT_EQ(NameIn(Profile("Save.001")), "next");
}

TEST_F(SaveManagerTest, NothingIsShownBeforeASelectionNorAfterOneOutOfTheList) {
  EXPECT_FALSE(m_saves.IsThumbnailShown());
  WriteSave("Save.001", "one");
  m_saves.UpdateSaveList("Player");
  EXPECT_FALSE(m_saves.SelectSave(4));
  EXPECT_FALSE(m_saves.IsThumbnailShown());
  EXPECT_TRUE(m_saves.SelectSave(1));
  EXPECT_TRUE(m_saves.IsThumbnailShown());
  // The list holds entries 0 and 1, so 2 is the first number outside it. The failed selection must
  // also hide the thumbnail shown for slot 1.
  EXPECT_FALSE(m_saves.SelectSave(2));
  EXPECT_FALSE(m_saves.IsThumbnailShown());
}

TEST_F(SaveManagerTest, VariablesAreRegisteredOnce) {
  EXPECT_TRUE(m_saves.AddVariable("a", CSaveManager::kNumber));
  // The name alone is the key, so another type does not make it a new variable.
  EXPECT_FALSE(m_saves.AddVariable("a", CSaveManager::kString));
  m_saves.ClearVariables();
  EXPECT_TRUE(m_saves.AddVariable("a", CSaveManager::kString));
}

TEST(SaveTime, DatesFollowTheOrderOfTheUsersLocale) {
  // std::tm counts months from 0 and years from 1900, so 2 is March and 104 is 2004. Day 5 and
  // month 3 differ, so swapping them shows in the text.
  std::tm time{};
  time.tm_mday = 5;
  time.tm_mon = 2;
  time.tm_year = 104;
  time.tm_hour = 14;
  time.tm_min = 7;
  time.tm_sec = 9;
  EXPECT_EQ(FormatSaveDate(time, true, true), "05/03/2004 14:07:09");
  EXPECT_EQ(FormatSaveDate(time, false, true), "03/05/2004 14:07:09");
  EXPECT_EQ(FormatSaveDate(time, true, false), "05/03/2004 14:07");
  struct Case {
    const char* format;
    bool dayFirst;
    const char* locale;
  };
  // What decides is whether the day stands before the month, wherever the year is: "%Y-%m-%d" has
  // %m first and gives false. %e counts as a day just like %d.
  const Case cases[] = {
      {"%d/%m/%Y", true, "fr_FR"}, {"%m/%d/%Y", false, "en_US"}, {"%d.%m.%Y", true, "de_DE"},
      {"%Y-%m-%d", false, "sv_SE, year first: month before day"}, {"%m/%d/%y", false, "C"},
      {"%e/%m/%Y", true, "a day without its zero"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDayFirst(c.format), c.dayFirst) << c.locale;
}

}  // namespace
