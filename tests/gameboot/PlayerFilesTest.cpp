// Where and how the game keeps a player's files: every one of them in the
// user's data folder, written whole or not at all, never through a link or
// into a FIFO, and by one copy of the game at a time.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "HeadlessGame.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/WholeFile.h"
#include "save/SaveManager.h"

namespace gameboot {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class PlayerFiles : public SampleGame {
 protected:
  // Runs the game's start hook as a start that fails: its exit code, and
  // what the player was shown in the meantime.
  std::string ShownAtAFailedStart() {
    std::string shown;
    plat::SetMessageBoxResponder([&](std::string_view text, std::string_view, plat::MessageButtons) {
      shown = text;
      return plat::MessageAnswer::Ok;
    });
    const std::optional<int> code = RunStartHook();
    plat::SetMessageBoxResponder({});
    EXPECT_EQ(code, std::optional<int>(1));
    return shown;
  }
};

// The profile's settings and gallery list used to be written beside the data
// folder, which may be an install folder the player cannot write.
TEST_F(PlayerFiles, EveryFileOfAPlayerLiesInTheUsersDataFolder) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  Game().Command("MediaView", "Picture Jpg\\a.jpg Jpg\\a_t.jpg 3");
  ASSERT_TRUE(Game().SetProfileVar("Profile1", "nVolume", "40"));
  Game().GetSaveManager()->UpdateSaveList("Profile1");
  ASSERT_TRUE(Game().GetSaveManager()->Save(1, "first"));
  for (const char* file : {"config.ini", "Media.ini", "Save.001"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(ProfileFolder("Profile1") / file)) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(Folder() / "Users")) << "nothing is written beside the data folder";
}

// A profile of an earlier version: its settings, gallery and score beside
// the data folder, its saves already in the user's data folder.
TEST_F(PlayerFiles, AFileFoundOnlyInTheOldPlaceIsCopiedOnce) {
  const std::filesystem::path old = Folder() / "Users";
  WriteFile(old / "Profile1" / "config.ini", "[OPTIONS]\nsName=Anna\nnWarpSpeed=4\n");
  WriteFile(old / "Profile1" / "Media.ini", "Picture Jpg\\old.jpg Jpg\\old_t.jpg 1\n");
  WriteFile(old / "Profile1" / "score.dat", "old score");
  WriteFile(old / "Profile1" / "Save.001.part", "cut");
  WriteFile(old / "Second" / "config.ini", "[OPTIONS]\nsName=Ben\n");
  WriteFile(ProfileFolder("Profile1") / "Media.ini", "Picture Jpg\\new.jpg Jpg\\new_t.jpg 2\n");
  WriteConfig("bIntro=0\nnProfiles=2\n");
  ASSERT_TRUE(Boot()) << Game().GetCreateError();

  std::string value;
  EXPECT_TRUE(Game().GetProfileVar("Profile1", "sName", value));
  EXPECT_EQ(value, "Anna") << "the old settings are the profile's, not a new profile's";
  EXPECT_TRUE(Game().GetProfileVar("Second", "sName", value));
  EXPECT_EQ(value, "Ben");
  EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "score.dat"), "old score");
  EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "Media.ini"), "Picture Jpg\\new.jpg Jpg\\new_t.jpg 2\n")
      << "a file in the user's data folder is the player's since";
  EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Profile1") / "Save.001.part"));
  EXPECT_TRUE(Logged("copied from"));
  EXPECT_EQ(ReadFile(old / "Profile1" / "config.ini"), "[OPTIONS]\nsName=Anna\nnWarpSpeed=4\n") << "left as it was";

  ASSERT_TRUE(Game().SetProfileVar("Profile1", "nWarpSpeed", "1"));
  Restart();
  ASSERT_TRUE(Boot());
  EXPECT_TRUE(Game().GetProfileVar("Profile1", "nWarpSpeed", value));
  EXPECT_EQ(value, "1") << "the old place is read once";
}

// The copy is recorded: a copied file the player deletes, or one that stood
// in the user's data folder before, does not come back from the old place.
TEST_F(PlayerFiles, AFileCopiedOnceAndDeletedStaysDeleted) {
  const std::filesystem::path old = Folder() / "Users" / "Profile1";
  WriteFile(old / "config.ini", "[OPTIONS]\nsName=Anna\n");
  WriteFile(old / "Media.ini", "Picture Jpg\\old.jpg Jpg\\old_t.jpg 1\n");
  WriteFile(old / "score.dat", "old score");
  WriteFile(ProfileFolder("Profile1") / "Save.001", "a save");
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  ASSERT_TRUE(std::filesystem::exists(ProfileFolder("Profile1") / "score.dat"));
  Restart();
  std::filesystem::remove(ProfileFolder("Profile1") / "Media.ini");
  std::filesystem::remove(ProfileFolder("Profile1") / "score.dat");
  WriteFile(old / "Second.ini", "new in the old place");
  ASSERT_TRUE(Boot());
  EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Profile1") / "Media.ini"));
  EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Profile1") / "score.dat"));
  EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "Second.ini"), "new in the old place")
      << "a file not copied before still is";
  EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "Save.001"), "a save");
}

// The saves made the profile's folder before its settings were there: a
// folder without settings is no profile yet.
TEST_F(PlayerFiles, AProfileFolderHoldingOnlySavesGetsItsSettings) {
  WriteFile(ProfileFolder("Profile1") / "Save.001", "a save");
  ASSERT_TRUE(Boot());
  std::string name;
  EXPECT_TRUE(Game().GetProfileVar("Profile1", "sName", name));
  EXPECT_EQ(name, "Player 1");
  EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "Save.001"), "a save");
}

// An earlier version's in-place writer could leave a profile's config.ini
// empty or cut short; copied as the player's settings, it kept the profile
// from ever being filled in. The keys it lacks are written, those it holds
// stay.
TEST_F(PlayerFiles, AnOldSettingsFileEmptyOrCutShortGetsTheKeysItLacks) {
  struct Case {
    const char* file;
    const char* name;
  };
  const Case cases[] = {
      {"", "Player 1"},
      {"[OPTIONS]\n", "Player 1"},
      {"[OPTIONS]\nsName=Anna\nnWarpSpeed=4\nbSub", "Anna"},
  };
  for (const Case& c : cases) {
    Restart();
    std::filesystem::remove_all(UserDataFolder());
    std::filesystem::remove_all(Folder() / "Users");
    WriteFile(Folder() / "Users" / "Profile1" / "config.ini", c.file);
    WriteConfig("bIntro=0\n");
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    std::string value;
    EXPECT_TRUE(Game().GetProfileVar("Profile1", "sName", value)) << c.file;
    EXPECT_EQ(value, c.name) << c.file;
    EXPECT_TRUE(Game().GetProfileVar("Profile1", "bSubtitle", value)) << c.file;
    EXPECT_EQ(value, "1") << c.file;
    EXPECT_TRUE(Game().GetProfileVar("Profile1", "nVolume", value)) << c.file;
    EXPECT_FALSE(Game().CreateProfile("Profile1")) << "filled once: " << c.file;
  }
}

// Choosing a player who has never played used to make nothing until a save
// made the folder: the gallery's entries were lost on the way, and the
// settings were not written.
TEST_F(PlayerFiles, AChosenPlayerGetsAFolderAndSettingsAtOnce) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  Game().Command("SetProfile", "Profile2");
  std::string value;
  EXPECT_TRUE(Game().GetProfileVar("Profile2", "sName", value));
  EXPECT_EQ(value, "Player 2");
  EXPECT_TRUE(Game().GetProfileVar("Profile2", "nWarpSpeed", value));
  Game().Command("MediaView", "Picture Jpg\\a.jpg Jpg\\a_t.jpg 3");
  EXPECT_EQ(ReadFile(ProfileFolder("Profile2") / "Media.ini"), "Picture Jpg\\a.jpg Jpg\\a_t.jpg 3\n");
  Game().GetMemoVar("nProfiles", value);
  EXPECT_EQ(value, "2");
  Game().Command("SetProfile", "Profile1");
  Game().Command("SetProfile", "Profile2");
  Game().GetMemoVar("nProfiles", value);
  EXPECT_EQ(value, "2") << "a player chosen again is no new profile";
}

// config.ini's display keys are the player's to edit: once a profile exists
// they used to be overwritten by the profile's at every start.
TEST_F(PlayerFiles, ConfigIniDisplayKeysHoldAtTheNextStartOnceAProfileExists) {
  WriteConfig("bIntro=0\nbScreenResolution=1\nbUseHardware=0\n");
  ASSERT_TRUE(Boot());
  RunFrames(2);
  EXPECT_EQ(m_display->Shape().width, 800);
  Restart();

  WriteConfig("bIntro=0\nbScreenResolution=2\nbUseHardware=1\nnProfiles=1\n");
  ASSERT_TRUE(Boot());
  RunFrames(2);
  EXPECT_EQ(m_display->Shape().width, 1024) << "the edited resolution holds";
  EXPECT_TRUE(Game().UseHardware()) << "the edited render mode holds";
  std::string value;
  Game().GetMemoVar("bScreenResolution", value);
  EXPECT_EQ(value, "2") << "config.ini keeps the player's edit";
  Game().GetProfileVar("Profile1", "nResolution", value);
  EXPECT_EQ(value, "2") << "the profile follows the settings it started with";

  // A profile chosen in the game brings its own settings.
  ASSERT_TRUE(Game().CreateProfile("Second"));
  ASSERT_TRUE(Game().SetProfileVar("Second", "nResolution", "0"));
  Game().Command("SetProfile", "Second");
  RunFrames(1);
  EXPECT_EQ(m_display->Shape().width, 640);
}

// A write killed before its rename, or cut by a full disk, used to leave
// config.ini empty (the game then would not start) or cut, and the profile's
// writer said it had written.
TEST_F(PlayerFiles, AKilledOrFailedWriteLeavesTheSettingsWholeAndSaysSo) {
  ASSERT_TRUE(Boot());
  const std::string config = ReadFile(Folder() / "config.ini");
  const std::string profile = ReadFile(ProfileFolder("Profile1") / "config.ini");
  const std::filesystem::path media = ProfileFolder("Profile1") / "Media.ini";
  const bool mediaListed = std::filesystem::exists(media);
  const std::string mediaBefore = ReadFile(media);
  for (const plat::WriteFault fault : {plat::WriteFault::DiskFull, plat::WriteFault::KilledBeforeRename}) {
    plat::SetWriteFaultForTests(fault);
    const bool memo = Game().SetMemoVar("bUse32BitsSprites", "0");
    const bool profileVar = Game().SetProfileVar("Profile1", "sName", "A much longer name than before");
    Game().Command("MediaView", "Picture Jpg\\a.jpg Jpg\\a_t.jpg 3");
    plat::SetWriteFaultForTests(plat::WriteFault::None);
    EXPECT_FALSE(memo);
    EXPECT_FALSE(profileVar);
    EXPECT_EQ(ReadFile(Folder() / "config.ini"), config);
    EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "config.ini"), profile);
    EXPECT_EQ(std::filesystem::exists(media), mediaListed);
    EXPECT_EQ(ReadFile(media), mediaBefore);
  }
  EXPECT_TRUE(Logged("Erreur( CCore \\ SetMemoVar ) : bUse32BitsSprites"));
  EXPECT_TRUE(Logged("Erreur( CGameCore \\ SetProfileVar ) : sName"));
  EXPECT_TRUE(Logged("Erreur( CGameCore \\ AddMediaEntry )"));

  // The kill left its temporary files: the next start takes them away.
  ASSERT_TRUE(std::filesystem::exists(Folder() / "config.ini.part"));
  Restart();
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  EXPECT_FALSE(std::filesystem::exists(Folder() / "config.ini.part"));
  EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Profile1") / "config.ini.part"));
  EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Profile1") / "Media.ini.part"));
}

// A save killed before its rename (16 kills in 40) left "Save.001.part".
TEST_F(PlayerFiles, WhatAKilledSaveLeftIsRemovedAtTheNextStart) {
  WriteFile(ProfileFolder("Profile1") / "Save.001.part", "cut");
  WriteFile(UserDataFolder() / "Save.tmp.part", "cut");
  WriteFile(ProfileFolder("Profile1") / "Save.001", "kept");
  ASSERT_TRUE(Boot());
  EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Profile1") / "Save.001.part"));
  EXPECT_FALSE(std::filesystem::exists(UserDataFolder() / "Save.tmp.part"));
  EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "Save.001"), "kept");
  EXPECT_TRUE(Logged("left by an interrupted write"));
}

// The gallery's writer glued a new entry onto a last line without its line
// end, and wrote again at every call a line too long to be read back whole.
TEST_F(PlayerFiles, TheGalleryListKeepsOneEntryALine) {
  ASSERT_TRUE(Boot());
  const std::filesystem::path media = ProfileFolder("Profile1") / "Media.ini";
  WriteFile(media, "Picture Jpg\\a.jpg Jpg\\a_t.jpg 1");
  Game().Command("MediaView", "Video Yvm\\b.yvm Jpg\\b_t.jpg 2");
  EXPECT_EQ(ReadFile(media), "Picture Jpg\\a.jpg Jpg\\a_t.jpg 1\nVideo Yvm\\b.yvm Jpg\\b_t.jpg 2\n");

  const std::string tooLong = "Picture Jpg\\" + std::string(260, 'x') + ".jpg Jpg\\t.jpg 3";
  const std::string longest = "Picture Jpg\\" + std::string(253 - 28, 'y') + ".jpg Jpg\\t.jpg 3";
  ASSERT_EQ(longest.size(), 253u);
  for (int call = 0; call < 2; ++call) {
    Game().Command("MediaView", tooLong);
    Game().Command("MediaView", longest);
  }
  EXPECT_EQ(ReadFile(media),
            "Picture Jpg\\a.jpg Jpg\\a_t.jpg 1\nVideo Yvm\\b.yvm Jpg\\b_t.jpg 2\n" + longest + "\n")
      << "the longest line that fits is kept once, a longer one never";
  EXPECT_TRUE(Logged("Erreur( CGameCore \\ AddMediaEntry ) : ligne de " + std::to_string(tooLong.size())));
}

// A gallery list written with CRLF line ends: each line was read with its
// '\r', so an entry already listed was appended again.
TEST_F(PlayerFiles, AGalleryListWithCrlfLineEndsTakesNoEntryTwice) {
  ASSERT_TRUE(Boot());
  const std::filesystem::path media = ProfileFolder("Profile1") / "Media.ini";
  const std::string listed = "Picture Jpg\\a.jpg Jpg\\a_t.jpg 1\r\nVideo Yvm\\b.yvm Jpg\\b_t.jpg 2\r\n";
  WriteFile(media, listed);
  Game().Command("MediaView", "Picture Jpg\\a.jpg Jpg\\a_t.jpg 1");
  Game().Command("MediaView", "Video Yvm\\b.yvm Jpg\\b_t.jpg 2");
  EXPECT_EQ(ReadFile(media), listed);
}

// A second copy would write the same settings, profiles and saves; it is
// refused before it touches anything, the running copy's log included.
TEST_F(PlayerFiles, ASecondCopyIsRefusedWithAClearMessage) {
  plat::CInstanceLock::Outcome outcome;
  std::string reason;
  auto running = plat::CInstanceLock::Acquire(UserDataFolder() / "instance.lock", outcome, reason);
  ASSERT_NE(running, nullptr) << reason;
  WriteFile(Folder() / "report.log", "the running copy's log\n");
  const std::string config = ReadFile(Folder() / "config.ini");

  const std::string shown = ShownAtAFailedStart();
  EXPECT_NE(shown.find("another copy of the game is running (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find((UserDataFolder() / "instance.lock").string()), std::string::npos) << shown;
  EXPECT_EQ(ReadFile(Folder() / "report.log"), "the running copy's log\n");
  EXPECT_EQ(ReadFile(Folder() / "config.ini"), config);
  EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Profile1")));

  running.reset();
  Restart();
  EXPECT_TRUE(Boot()) << Game().GetCreateError();
}

// config.ini as a link used to be read through, and rewritten over the file
// it points to; now the start names the reason instead of a missing folder.
TEST_F(PlayerFiles, AConfigIniThatIsALinkIsRefusedWithItsReason) {
  std::filesystem::rename(Folder() / "config.ini", Folder() / "shared.ini");
  std::filesystem::create_symlink(Folder() / "shared.ini", Folder() / "config.ini");
  const std::string shared = ReadFile(Folder() / "shared.ini");
  const std::string shown = ShownAtAFailedStart();
  EXPECT_NE(shown.find("config.ini cannot be read: is a symbolic link, not a file"), std::string::npos) << shown;
  EXPECT_EQ(ReadFile(Folder() / "shared.ini"), shared);
}

}  // namespace
}  // namespace gameboot
