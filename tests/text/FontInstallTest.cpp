// Fonts installed while the game runs: copied into the user's font folder,
// loaded into the font library's cache and, under a face name, chosen for
// the fonts asked for by it.
#include "text/FontInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/system/Paths.h"
#include "platform/text/FontFiles.h"
#include "tests/TestFolder.h"

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf";

// XDG_DATA_HOME pointed at a folder of the test for its time.
class FontInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string before setenv runs, because the pointer getenv returns may
    // stop being good once the environment changes. An unset variable leaves m_old empty.
    if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old;
    setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
  }
  void TearDown() override {
    // An empty m_old means the variable did not exist before the test, so it is removed rather
    // than set to an empty string.
    if (m_old) {
      setenv("XDG_DATA_HOME", m_old->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  std::string Copy(const char* name) const { return (m_folder / "data" / "fonts" / name).string(); }

  TestFolder m_folder{"fonts"};
  std::optional<std::string> m_old;
};

TEST_F(FontInstall, TheFilesArgumentsAreCheckedFirst) {
  EXPECT_FALSE(InstallFontFile(nullptr, false, nullptr));
  EXPECT_FALSE(InstallFontFile(kFontFile, true, nullptr)) << "a value to add needs its name";
  EXPECT_FALSE(RemoveFontFile(nullptr, "Face"));
  EXPECT_FALSE(std::filesystem::exists(Copy("LiberationSerif-Bold.ttf")));
}

TEST_F(FontInstall, AFileThatIsNoFontIsCopiedButNotInstalled) {
  const auto text = m_folder.Write("Notes.ttf", "not a font");
  EXPECT_FALSE(InstallFontFile(text.c_str(), true, "Notes"));
  EXPECT_TRUE(std::filesystem::exists(Copy("Notes.ttf")));
  // Compared with the copy's path only: whichever other file is chosen for the name will pass.
  EXPECT_NE(plat::ChooseFontFile("Notes", 0, false, false).path, Copy("Notes.ttf"));
  // This succeeds although the install failed, because the copy it left behind is still there to
  // delete.
  EXPECT_TRUE(RemoveFontFile(text.c_str(), nullptr));
}

TEST_F(FontInstall, AnInstalledFontIsCopiedLoadedAndChosenByItsNameUntilRemoved) {
  ASSERT_TRUE(InstallFontFile(kFontFile, true, "Game Serif"));
  EXPECT_EQ(plat::UserFontDir(), m_folder / "data" / "fonts");
  ASSERT_TRUE(std::filesystem::is_regular_file(Copy("LiberationSerif-Bold.ttf")));
  const plat::FontFileChoice chosen = plat::ChooseFontFile("Game Serif", 0, true, false);
  EXPECT_EQ(chosen.path, Copy("LiberationSerif-Bold.ttf"));
  EXPECT_TRUE(chosen.syntheticBold) << "the file's own style is not known: the asked one is made up";
  EXPECT_NE(plat::ChooseFontFile("Arial", 0, false, false).path, chosen.path) << "other names as before";
  EXPECT_NE(plat::LoadFontFile(chosen.path), nullptr);

  // This path names another folder than the one installed from and separates it with a backslash,
  // so the call finds the copy only by what follows the last separator.
  EXPECT_TRUE(RemoveFontFile("fonts\\LiberationSerif-Bold.ttf", "Game Serif")) << "only the file's name counts";
  EXPECT_FALSE(std::filesystem::exists(Copy("LiberationSerif-Bold.ttf")));
  EXPECT_NE(plat::ChooseFontFile("Game Serif", 0, false, false).path, chosen.path);
  // The call above already deleted the copy, so the same request now fails.
  EXPECT_FALSE(RemoveFontFile(kFontFile, "Game Serif")) << "nothing left to delete";
}

TEST_F(FontInstall, WithoutAValueTheFontIsLoadedButNamedByNothing) {
  ASSERT_TRUE(InstallFontFile(kFontFile, false, "Game Serif"));
  // The name was passed here too, but the false second argument keeps it from being tied to the
  // file.
  EXPECT_NE(plat::ChooseFontFile("Game Serif", 0, false, false).path, Copy("LiberationSerif-Bold.ttf"));
  EXPECT_TRUE(RemoveFontFile(kFontFile, nullptr));
}

}  // namespace
