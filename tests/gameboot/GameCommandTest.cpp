/*
 * Boots the sample game headless for each test and drives its core through Command, the way
 * scripts do, and through the profile functions. A command's effect is read back from the core,
 * the script state, the presented frame or the files in the game's folders. Some commands act at
 * once, while others, such as making a module, wait in a queue for the next frame, so a test runs
 * frames before it looks. Tables of cases pair each argument with its expected result and set the
 * opposite or a neutral value first, so a command that did nothing would fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "game/MainInterface.h"
#include "panorama/WarpItem.h"
#include "scene/Interface.h"
#include "script/ScriptManager.h"

namespace gameboot {
namespace {

// A file that cannot be opened gives an empty string, so a missing file fails the comparisons
// below instead of stopping the test.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tells a null answer from an answered text: "" becomes "=", and a text "null" would become
// "=null". The answer is copied at once, so a later command that reuses its buffer cannot change
// it.
std::string Answer(CGameCore& game, const std::string& command, const std::string& argument) {
  const char* answer = game.Command(command, argument);
  return answer != nullptr ? std::string("=") + answer : "null";
}

using PlayerProfile = SampleGame;

TEST_F(PlayerProfile, NamesThatAreNoPlainFolderNameAreRefused) {
  ASSERT_TRUE(Boot());
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "..\\..\\x", "../x", "C:x", "a\nb", "tab\there", "del\x7f"}) {
    // PrintToString escapes the control characters, which keeps names such as "a\nb" on one
    // readable line in a failure report.
    SCOPED_TRACE(::testing::PrintToString(std::string(name)));
    EXPECT_FALSE(Game().CreateProfile(name));
    Game().SetProfile(name);
    EXPECT_EQ(Game().GetProfileName(), "Profile1") << "the current profile stays";
    EXPECT_FALSE(Game().SetProfileVar(name, "k", "v") && std::filesystem::exists(Folder() / "k"));
  }
  // A blank inside the name is allowed. The player's name comes from the profile's number, not
  // from its folder, and the count of 2 shows that none of the refused names above was counted.
  EXPECT_TRUE(Game().CreateProfile("Second one"));
  EXPECT_TRUE(std::filesystem::exists(ProfileFolder("Second one") / "config.ini"));
  EXPECT_NE(ReadFile(ProfileFolder("Second one") / "config.ini").find("sName=Player 2"), std::string::npos);
  EXPECT_NE(ReadFile(Folder() / "config.ini").find("nProfiles=2"), std::string::npos);
  EXPECT_FALSE(Game().CreateProfile("Second one")) << "an existing profile is kept";
}

// The search reads the players' folder when it starts: a profile made
// afterwards waits for the next search.
TEST_F(PlayerProfile, TheSearchGivesEveryEntryOfThePlayersFolderOnceWithoutItsExtension) {
  ASSERT_TRUE(Boot());
  CGameCore& game = Game();
  // Made out of alphabetical order, so the expected list shows the search's own order and not that
  // of creation.
  ASSERT_TRUE(game.CreateProfile("Zoe"));
  ASSERT_TRUE(game.CreateProfile("Anna"));
  std::ofstream(UserDataFolder() / "Users" / "notes.txt") << "x";
  const auto search = [&game] {
    std::vector<std::string> names;
    std::string name = "untouched";
    for (bool found = game.FindFirstProfile(name); found; found = game.FindNextProfile(name)) names.push_back(name);
    // Asked once more after the loop has already seen the end.
    EXPECT_FALSE(game.FindNextProfile(name)) << "the end stays the end";
    return names;
  };
  // Capitals sort before small letters, which puts "notes" after "Zoe". It also shows that a plain
  // file is listed like a profile's folder.
  const std::vector<std::string> expected = {"Anna", "Profile1", "Zoe", "notes"};
  EXPECT_EQ(search(), expected);
  ASSERT_TRUE(game.CreateProfile("Bob"));
  std::string first;
  ASSERT_TRUE(game.FindFirstProfile(first));
  EXPECT_EQ(first, "Anna");
  std::string second;
  ASSERT_TRUE(game.FindNextProfile(second));
  EXPECT_EQ(second, "Bob") << "a new search sees the new profile";

  std::filesystem::remove_all(UserDataFolder() / "Users");
  // A failed search must leave the caller's string alone, which only a non-empty start value can
  // show.
  std::string none = "untouched";
  EXPECT_FALSE(game.FindFirstProfile(none)) << "no players' folder: nothing found";
  EXPECT_EQ(none, "untouched");
}

TEST_F(PlayerProfile, ValuesReachScriptsCutToTheirBufferAndMissingKeysKeepTheSettings) {
  ASSERT_TRUE(Boot());
  CGameCore& game = Game();
  EXPECT_EQ(Answer(game, "GetProfile", ""), "=Profile1");
  EXPECT_EQ(Answer(game, "getprofile", ""), "null") << "GetProfile is compared exactly";
  EXPECT_EQ(Answer(game, "SetProfileVar", "sName Anna Maria"), "null");
  EXPECT_EQ(Answer(game, "GetProfileVar", "sName"), "=Anna") << "one blank-free word is the value";
  const std::string longValue(300, 'x');
  // 300 characters exceed both limits: a script gets the first 39, while the core's own getter
  // below gives 259.
  game.SetProfileVar("Profile1", "sLong", longValue);
  EXPECT_EQ(Answer(game, "GetProfileVar", "sLong"), "=" + std::string(39, 'x'));
  // Must directly follow the query for sLong, because the expected answer is what that query left
  // behind.
  EXPECT_EQ(Answer(game, "GetProfileVar", "sMissing"), "=" + std::string(39, 'x'))
      << "a missing key leaves the buffer as it was";
  std::string value;
  EXPECT_TRUE(game.GetProfileVar("Profile1", "sLong", value));
  EXPECT_EQ(value.size(), 259u);

  // A profile lacking the display keys keeps the global settings.
  game.SetMemoVar("bScreenResolution", "2");
  ASSERT_TRUE(game.CreateProfile("Bare"));
  // Opening the stream empties the file CreateProfile wrote, leaving bUse32 as its one key. The
  // temporary closes at the end of the statement, so SetProfile reads the finished file.
  std::ofstream(ProfileFolder("Bare") / "config.ini") << "[OPTIONS]\nbUse32=1\n";
  game.SetProfile("Bare");
  std::string resolution, use32;
  game.GetMemoVar("bScreenResolution", resolution);
  game.GetMemoVar("bUse32BitsScreen", use32);
  EXPECT_EQ(resolution, "2");
  EXPECT_EQ(use32, "1");
}

TEST_F(PlayerProfile, AMediaLineIsWrittenOnceAndNeverSplit) {
  ASSERT_TRUE(Boot());
  EXPECT_EQ(Answer(Game(), "MediaView", "vid intro.avi Intro 3"), "=1");
  EXPECT_EQ(Answer(Game(), "MediaView", "vid intro.avi Intro 3"), "=1");
  // A text with a line break is answered "1" like the others, so only the file's content shows
  // that it was not written.
  EXPECT_EQ(Answer(Game(), "MediaView", "a\nb"), "=1");
  EXPECT_EQ(ReadFile(ProfileFolder("Profile1") / "Media.ini"), "vid intro.avi Intro 3\n");
}

using GameCommand = SampleGame;

TEST_F(GameCommand, TheColourFilterTakesItsComponentsHeldToAByte) {
  ASSERT_TRUE(Boot());
  CGameCore& game = Game();
  EXPECT_EQ(Answer(game, "IsColorFilterEnabled", ""), "=0");
  EXPECT_EQ(Answer(game, "enablecolorfilter", ""), "null");
  EXPECT_EQ(Answer(game, "IsColorFilterEnabled", ""), "=1");
  // The colour is packed as alpha, red, green, blue: A=128 gives 80, R=300 is held to FF, G=-1
  // also ends at FF and not at 0, and B=10 gives 0A.
  game.Command("SetColorFilter", "R=300 G=-1 B=10 A=128");
  EXPECT_EQ(game.GetColorFilterColour(), 0x80FFFF0Au);
  // Components missing from the argument count as 0; the earlier colour is not kept.
  game.Command("SetColorFilter", "");
  EXPECT_EQ(game.GetColorFilterColour(), 0u);
  EXPECT_EQ(Answer(game, "NoSuchCommand", "x"), "null");
}

// Red at its full in every pixel of the presented frame, as the filter
// adding pure red leaves it.
bool IsAllRed(const plat::FrameImage& frame) {
  // 0xF8 is the top five bits of red, so a pixel that lost its low bits still passes. An empty
  // frame has to be ruled out first, since all_of is true for no pixels.
  return !frame.pixels.empty() && std::all_of(frame.pixels.begin(), frame.pixels.end(),
                                                [](uint32_t rgb) { return (rgb >> 16 & 0xFF) >= 0xF8; });
}

TEST_F(GameCommand, TheColourFilterTintsEachFrameUntilItIsDisabled) {
  ASSERT_TRUE(Boot());
  CGameCore& game = Game();
  game.Command("SetColorFilter", "R=255 G=0 B=0 A=255");
  struct Case {
    const char* command;
    bool enabled;
  };
  // The order matters: each row starts from the state the row before left, including a disable
  // while already disabled. The colour is set once above and must survive the switching.
  const Case cases[] = {{"EnableColorFilter", true},  {"DisableColorFilter", false}, {"enablecolorfilter", true},
                        {"DISABLECOLORFILTER", false}, {"DisableColorFilter", false}, {"EnableColorFilter", true},
                        {"disableColorFilter", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Answer(game, c.command, ""), "null");
    EXPECT_EQ(Answer(game, "IsColorFilterEnabled", ""), c.enabled ? "=1" : "=0") << c.command;
    // The filter shows only in a newly presented frame, so one has to run before the picture is
    // checked.
    RunFrames(1);
    EXPECT_EQ(IsAllRed(m_display->LastFrame()), c.enabled) << c.command;
  }
}

// "0" to "4" set the speeds of the table at once; anything else leaves the
// speed; the profile keeps its own.
TEST_F(GameCommand, SetSpeedSetsThePanoramasSpeedByItsFirstCharacter) {
  ASSERT_TRUE(Boot());
  // Differs from every speed in the table, so a refused argument is seen to leave it.
  constexpr float kBefore = 7.0f;
  struct Case {
    const char *command, *argument;
    float speed;
  };
  // "42" counts as '4' and gives 2.25. '/' and '5' are the characters just outside '0' to '4', and
  // the blank in " 3" is not skipped.
  const Case cases[] = {{"SetSpeed", "0", 0.25f}, {"SetSpeed", "1", 0.5f},     {"SetSpeed", "2", 1.0f},
                        {"SetSpeed", "3", 1.5f},  {"SetSpeed", "4", 2.25f},    {"setspeed", "42", 2.25f},
                        {"SETSPEED", "1x", 0.5f}, {"SetSpeed", "5", kBefore},  {"SetSpeed", "", kBefore},
                        {"SetSpeed", "x", kBefore}, {"SetSpeed", "-1", kBefore}, {"SetSpeed", " 3", kBefore},
                        {"SetSpeed", "/", kBefore}};
  std::string profileSpeed;
  ASSERT_TRUE(Game().GetProfileVar("Profile1", "nWarpSpeed", profileSpeed));
  for (const Case& c : cases) {
    CWarpItem::SetSpeed(kBefore);
    EXPECT_EQ(Answer(Game(), c.command, c.argument), "null");
    EXPECT_EQ(CWarpItem::GetSpeed(), c.speed) << c.command << " '" << c.argument << "'";
  }
  std::string after;
  Game().GetProfileVar("Profile1", "nWarpSpeed", after);
  EXPECT_EQ(after, profileSpeed);
  // The speed belongs to the class and not to a game, so it would carry over into later tests.
  CWarpItem::SetSpeed(1.0f);
}

// The main interface's subtitles are on when the argument's first character
// is '1', whichever interface is current.
TEST_F(GameCommand, ShowSubtitlesTakesItsFlagByTheFirstCharacter) {
  ASSERT_TRUE(Boot());
  auto* main = GameMainInterface(Game());
  ASSERT_NE(main, nullptr);
  struct Case {
    const char *command, *argument;
    bool on;
  };
  const Case cases[] = {{"ShowSubtitles", "1", true},   {"ShowSubtitles", "0", false},  {"showsubtitles", "10", true},
                        {"SHOWSUBTITLES", "", false},   {"ShowSubtitles", "yes", false}, {"ShowSubtitles", " 1", false},
                        {"ShowSubtitles", "1 0", true}, {"ShowSubtitles", "2", false}};
  for (const Case& c : cases) {
    // Starting from the opposite flag makes "0" and the other refused arguments prove that they
    // switch the subtitles off, not just leave them.
    main->SetSubtitles(!c.on);
    EXPECT_EQ(Answer(Game(), c.command, c.argument), "null");
    EXPECT_EQ(main->AreSubtitlesOn(), c.on) << c.command << " '" << c.argument << "'";
  }
}

// The current interface keeps the flag, and the core centres the view by it
// where the configuration lets it.
TEST_F(GameCommand, SetCenterViewSetsTheCurrentInterfacesFlagAndTheCores) {
  for (const bool allowed : {true, false}) {
    // Written before Boot so that the new game starts with it; the Restart at the loop's end makes
    // way for the second pass.
    WriteConfig(std::string("bIntro=0\nbCenterMouse=") + (allowed ? "1" : "0") + "\n");
    ASSERT_TRUE(Boot());
    CInterface* current = Game().GetCurInterface();
    ASSERT_NE(current, nullptr);
    struct Case {
      const char *command, *argument;
      bool on;
    };
    const Case cases[] = {{"SetCenterView", "1", true},  {"SetCenterView", "0", false}, {"setcenterview", "12", true},
                          {"SETCENTERVIEW", "", false},  {"SetCenterView", "yes", false},
                          {"SetCenterView", " 1", false}};
    for (const Case& c : cases) {
      current->SetCenterView(!c.on);
      Game().CenterView(!c.on);
      EXPECT_EQ(Answer(Game(), c.command, c.argument), "null");
      EXPECT_EQ(current->IsCenterView(), c.on) << c.command << " '" << c.argument << "'";
      // With bCenterMouse=0 the argument "1" still sets the interface's flag, but the core's mode
      // stays false.
      EXPECT_EQ(Game().GetCenterViewMode(), allowed && c.on) << c.command << " '" << c.argument << "' " << allowed;
    }
    Restart();
  }
}

TEST_F(GameCommand, TheWorkshopIsMadeInAnyCaseAndAnUnknownModuleIsRefused) {
  ASSERT_TRUE(Boot());
  RunFrames(1);
  ASSERT_EQ(Game().GetQueuedCommandCount(), 0u);
  for (const char* name : {"Atelier", "ATELIER", "atelier", "aTELIER"}) {
    EXPECT_NE(Game().CreatePuzzle(name), nullptr) << name;
    // CreatePuzzle only queues the module; the next frame starts it, under the name "Atelier"
    // whatever case was asked for.
    EXPECT_EQ(Game().GetQueuedCommandCount(), 1u) << name;
    RunFrames(1);
    EXPECT_EQ(RunningModule(), "Atelier") << name;
    // Ends the module and its transition, so the next name starts with nothing running and an
    // empty queue.
    Game().StopPuzzleIm();
    FinishTransition();
  }
  EXPECT_EQ(Game().CreatePuzzle("Unknown"), nullptr);
  EXPECT_EQ(Game().GetQueuedCommandCount(), 0u) << "nothing null is queued";
  RunFrames(2);
  EXPECT_EQ(RunningModule(), "");
}

TEST_F(GameCommand, IncludeRunsAScriptOfTheGameInTheScriptsState) {
  ASSERT_TRUE(Boot());
  Game().Command("include", "Scp\\Global.scp");
  // Spoils the value the script sets, so that finding 'started' again proves the second include
  // ran the file anew.
  Game().GetScriptManager()->DoString("GAME_STATE = 'changed'");
  Game().Command("include", "Scp\\Global.scp");
  EXPECT_EQ(ScriptValue("GAME_STATE"), "'started'");
  Game().Command("include", "Scp\\Missing.scp");
  EXPECT_EQ(ScriptValue("GAME_STATE"), "'started'");
}

using InputLatch = SampleGame;

TEST_F(InputLatch, HoldingTheButtonAsksForOneSkipAndANewClickForAnother) {
  ASSERT_TRUE(Boot());
  // The mouse flags stand still while the opening dissolve runs.
  RunFrames(2, 0.4);
  std::string asked;
  // 1 presses, 0 releases and -1 leaves the button as it is. Each call runs one frame and then
  // asks once, adding one character to the record.
  const auto frame = [&](int button) {
    if (button >= 0) m_input->PushButton(0, button == 1);
    RunFrames(1);
    asked += Game().IsSkipRequested("", 1) ? 'S' : '.';
  };
  frame(1);   // pressed: one skip
  frame(-1);  // held
  frame(-1);
  frame(0);   // released
  frame(-1);
  frame(1);   // a new click
  // One character per frame: the press, two held, the release, one idle, then the new press.
  EXPECT_EQ(asked, "S....S");
  frame(-1);
  EXPECT_FALSE(Game().m_leftButton) << "the held click that asked acts on nothing else";
}

}  // namespace
}  // namespace gameboot
