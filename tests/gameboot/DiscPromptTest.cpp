/*
 * Checks how the game asks for a disc that is not in a drive. DiscGame counts the looks for a disc
 * and lets disc 2 turn up at a chosen one, while the fixture answers and collects the system
 * message boxes. Before the window exists the question is such a box; afterwards the game runs
 * frames of its own until the disc is found.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "HeadlessGame.h"
#include "platform/system/MessageBox.h"

namespace gameboot {
namespace {

// A game core whose disc 2 appears in its drive at the n-th look.
class DiscGame : public CGameCore {
 public:
  DiscGame(int appearsAt, std::filesystem::path folder) : m_appearsAt(appearsAt), m_folder(std::move(folder)) {}
  int FindDiscDrive(int disc) override {
    // Every look counts, whichever disc is asked for. 0 means not found, and from the chosen look
    // on the disc stays found.
    ++looks;
    if (disc != 2 || looks < m_appearsAt) return 0;
    // The drive gets its folder before its number is returned, so the caller can open files on it
    // at once.
    SetDiscFolder(kDrive, m_folder);
    return kDrive;
  }
  void AppearAt(int look) { m_appearsAt = look; }
  static constexpr int kDrive = 5;
  int looks = 0;

 private:
  int m_appearsAt;
  std::filesystem::path m_folder;
};

class DiscPromptTest : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    WriteConfig();
    AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
    AddGameFile("Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n");
    plat::SetMessageBoxResponder([this](std::string_view text, std::string_view, plat::MessageButtons buttons) {
      boxes.emplace_back(text);
      EXPECT_EQ(buttons, plat::MessageButtons::OkCancel);
      return boxAnswer;
    });
  }
  void TearDown() override {
    // The responder holds this fixture's address, so it must go before the fixture does.
    plat::SetMessageBoxResponder({});
    HeadlessGame::TearDown();
  }

  std::vector<std::string> boxes;
  plat::MessageAnswer boxAnswer = plat::MessageAnswer::Ok;
};

const std::map<uint32_t, std::string> kTexts = {{1300, "Disc game"}, {4986, "Insert disc 2"}};

TEST_F(DiscPromptTest, BeforeTheWindowCancelEndsTheGame) {
  AddDiscFile("Txt\\TW9.bin", TextTable(kTexts));
  BuildDataFolder();
  boxAnswer = plat::MessageAnswer::Cancel;
  // Look 1000 is out of reach here: the disc stays missing and Cancel has to end the wait.
  auto* game = new DiscGame(1000, DiscFolder());
  EXPECT_FALSE(Boot(game));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_NE(Game().GetCreateError().find("Txt\\TW9.bin"), std::string::npos);
  EXPECT_EQ(Game().GetWindow(), nullptr);
}

TEST_F(DiscPromptTest, BeforeTheWindowOkLooksForTheDiscAgain) {
  AddDiscFile("Txt\\TW9.bin", TextTable(kTexts));
  BuildDataFolder();
  auto* game = new DiscGame(3, DiscFolder());
  ASSERT_TRUE(Boot(game)) << Game().GetCreateError();
  // Looks one and two fail and each brings a box; look three finds the disc.
  EXPECT_EQ(boxes.size(), 2u) << "asked until the disc was there";
  EXPECT_EQ(game->GetAppTitle(), "Disc game");
}

TEST_F(DiscPromptTest, InTheWindowFramesRunUntilTheDiscIsFound) {
  AddGameFile("Txt\\TW9.bin", TextTable(kTexts));
  AddDiscFile("Scp\\Disc2.scp", "DISC = 2\n");
  BuildDataFolder();
  auto* game = new DiscGame(1000, DiscFolder());
  ASSERT_TRUE(Boot(game));
  RunFrames(2);
  const uint64_t frames = game->GetFrameCount();
  const int flips = FlipCount();
  // The disc turns up at the sixth look: one before the prompt, five after its frames.
  game->looks = 0;
  game->AppearAt(6);
  int handle = -1;
  ASSERT_TRUE(game->GetFileManager().Open(handle, "Scp\\Disc2.scp", "rb"));
  char bytes[16] = {};
  // The file holds nine bytes; the zeroed buffer ends the text for the comparison below.
  EXPECT_EQ(game->GetFileManager().Read(handle, bytes, sizeof bytes), 9);
  game->GetFileManager().Close(handle);
  EXPECT_EQ(std::string(bytes), "DISC = 2\n");
  EXPECT_EQ(game->GetFrameCount(), frames + 5) << "the prompt's own frames";
  EXPECT_EQ(FlipCount(), flips + 6) << "the black screen, then each frame";
  EXPECT_TRUE(boxes.empty()) << "no system box once the window exists";
  EXPECT_FALSE(game->IsDiscPromptRunning());
}

TEST_F(DiscPromptTest, DevelopmentModeNeverAsksForADisc) {
  WriteConfig("DEVMODE=1\n");
  CGameCore game;
  // The core is only constructed, never booted: the setting in the config is enough for the
  // refusal.
  EXPECT_FALSE(game.RequestDisc(1));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace gameboot
