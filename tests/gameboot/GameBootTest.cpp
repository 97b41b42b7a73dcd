/*
 * Boots whole games without a real display and checks their start, their frames, their clock and
 * their end. Most tests boot the sample game, run a counted number of frames at a fixed step and
 * compare frame counts, flips, script values and the log. Others replay or record input through
 * the input recorder, or start from broken data and read the message the player is shown. Boot
 * comes before any use of the running game, and once the game has exited its core is deleted, so
 * Game() is not to be used after that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "HeadlessGame.h"
#include "base/Processor.h"
#include "base/ScanCodes.h"
#include "base/Task.h"
#include "core/InputRecorder.h"
#include "display/KeyTable.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Time.h"
#include "scene/SprItem.h"
#include "script/ScriptManager.h"

namespace gameboot {
namespace {


// A file that cannot be opened gives an empty string, so the caller's search or size check fails,
// not the read.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SampleGame, BootsToItsTitleScreenAndQuitsThroughItsPauseMenu) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  // Taken before the first frame, as the picture the title has to differ from.
  const uint64_t blank = FrameHash();
  RunFrames(5);
  EXPECT_EQ(Game().GetFrameCount(), 5u);
  EXPECT_EQ(FlipCount(), 5);
  EXPECT_NE(FrameHash(), blank) << "the title text is drawn";
  EXPECT_EQ(m_display->Shape().title, "The Sample Adventure");

  // The road: profile made and selected, menu built, the game's menu left
  // out (the global script names the title as the first screen), the
  // scripts' first states reached.
  EXPECT_TRUE(std::filesystem::exists(ProfileFolder("Profile1") / "config.ini"));
  EXPECT_EQ(Game().GetProfileName(), "Profile1");
  EXPECT_FALSE(Logged("Menu indisponible"));
  ASSERT_NE(Game().GetMenu(), nullptr);
  EXPECT_FALSE(Logged("Erreur")) << "nothing went wrong on the way";
  EXPECT_EQ(Game().GetQueuedCommandCount(), 0u) << "no null module is queued";
  EXPECT_EQ(ModuleStackSize(), 0u);
  EXPECT_EQ(RunningModule(), "");
  EXPECT_EQ(CurrentLevel(), "");
  EXPECT_EQ(ScriptValue("GAME_STATE"), "'started'");
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'");
  EXPECT_EQ(ScriptValue("INTERFACE.frames"), "5");
  EXPECT_TRUE(Game().IsGameStarted());

  // The title dissolves in from the start-up screen; the scripts hear of
  // input once it has (no event goes out while a transition runs).
  RunFrames(1, 0.35);
  // The key only reaches the scripts in the frames that follow, which is why the menu is checked
  // after three more.
  PressKey(kScanEscape);
  RunFrames(3);
  EXPECT_TRUE(Game().IsMenuMode()) << "Escape pauses on the menu";
  ClickAt(0.5f, 0.772f);  // Quit
  ASSERT_TRUE(Exited());
  EXPECT_EQ(*ExitCode(), 0);
  EXPECT_EQ(CCore::PeekInstance(), nullptr) << "the exit hook deleted the game";
}

TEST_F(SampleGame, ASecondCreateIsRefusedAndChangesNothing) {
  ASSERT_TRUE(Boot());
  // Kept to show that the refused call did not rebuild the interface: the same object must still
  // be there afterwards.
  CInterface* main = Game().GetMainInterface();
  EXPECT_FALSE(Game().Create(CCoreCreateParams{}));
  EXPECT_TRUE(Logged("qu'une fois"));
  EXPECT_TRUE(Game().IsCreated());
  EXPECT_EQ(Game().GetMainInterface(), main);
  RunFrames(1);
  EXPECT_EQ(Game().GetFrameCount(), 1u);
}

// Samples of 733.96 MHz: the stored rate is rounded at six tenths.
TEST_F(SampleGame, TheCoreKeepsTheProcessorSpeedItMeasuredAtItsCreation) {
  // Static, because the sampler is a lambda without captures and could not reach a local counter.
  static int samples = 0;
  SetCpuSampler([] {
    ++samples;
    // 44037600 / 60000 is 733.96; its fraction is above six tenths, so the core stores 734.
    return CpuSample{44037600u, 60000u};
  });
  auto* game = new CGameCore;
  // Constructing the core measures nothing yet, so the sampler set above is in place in time for
  // the creation in Boot.
  EXPECT_EQ(game->GetCpuSpeedMhz(), 0);
  ASSERT_TRUE(Boot(game));
  // Read before the frames run, so that a later measurement would show as a difference.
  const int measured = samples;
  RunFrames(3);
  EXPECT_EQ(Game().GetCpuSpeedMhz(), 734);
  EXPECT_EQ(measured, 3) << "three samples that agree";
  EXPECT_EQ(samples, measured) << "measured once";
}

// The cursors' looping flags, set at the start, at a new game and after a
// display reset: the door (slot 9) loops, every other slot up to 14 plays
// once. Before each step the flags are turned the wrong way, so that only
// the step itself can set them right.
TEST_F(SampleGame, TheDoorCursorAloneLoopsAfterTheStartANewGameAndADisplayReset) {
  ASSERT_TRUE(Boot());
  // Null for an empty slot and for an item that is not a sprite; both loops below pass over those.
  const auto slotSprite = [this](int slot) { return dynamic_cast<CSprItem*>(Game().GetCursorSlotItem(slot)); };
  struct Step {
    const char* when;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"after the start", [] {}},
      {"after a new game", [this] { Game().GetScriptManager()->DoString("ReInitGame()"); }},
      {"after a display reset",
       [this] {
         // The reset is only queued here; it takes a frame to carry it out.
         Game().QueueResetDisplay();
         RunFrames(1);
       }},
  };
  for (const Step& step : steps) {
    step.run();
    int filled = 0;
    for (int slot = 0; slot < CCore::kDragCursor; ++slot) {
      CSprItem* sprite = slotSprite(slot);
      if (sprite == nullptr) continue;
      ++filled;
      EXPECT_EQ(sprite->looping, slot == 9) << step.when << ", slot " << slot;
    }
    // Without this count the loop above would pass on a game whose cursor slots are all empty.
    EXPECT_EQ(filled, 7) << step.when << ": the sample game fills slots 8 to 14";
    for (int slot = 0; slot < CCore::kDragCursor; ++slot) {
      // Turns every flag the wrong way for the next step: the door stops looping and the others
      // loop.
      if (CSprItem* sprite = slotSprite(slot)) sprite->looping = slot != 9;
    }
  }
}

// Lua 4.0's exit, routed through the engine's quit: the exit hook tears the
// game down as a quit from the menu does, and the program ends with the code.
TEST_F(SampleGame, AScriptsExitEndsTheGameThroughItsOwnQuit) {
  ASSERT_TRUE(Boot());
  RunFrames(2);
  EXPECT_EQ(ScriptValue("type(os)"), "'nil'") << "5.1's own way out is not there";
  // The call only asks for the exit: the rest of the chunk still runs, so AFTER is set, and the
  // game ends in the next frame.
  Game().GetScriptManager()->DoString("exit(3) AFTER = 'went on'");
  EXPECT_EQ(ScriptValue("AFTER"), "'went on'");
  EXPECT_FALSE(Exited());
  RunFrames(1);
  ASSERT_TRUE(Exited());
  EXPECT_EQ(*ExitCode(), 3);
  EXPECT_TRUE(Logged("Quit asked by the game's script."));
  EXPECT_EQ(CCore::PeekInstance(), nullptr) << "the exit hook deleted the game";
}

TEST_F(SampleGame, AProfilesDisplaySettingsTakeEffectAtTheNextFrame) {
  ASSERT_TRUE(Boot());
  EXPECT_EQ(m_display->OpenCount(), 1) << "the reset that ends the creation keeps the window";
  RunFrames(1);
  EXPECT_EQ(m_display->Shape().width, 640);
  // Storing the setting changes nothing on screen. The SetProfile command takes it up, and the
  // frame after that opens the display at the new size.
  Game().SetProfileVar("Profile1", "nResolution", "1");
  Game().Command("SetProfile", "Profile1");
  RunFrames(1);
  EXPECT_EQ(m_display->Shape().width, 800);
  EXPECT_EQ(Game().GetScreenWidth(), 800);
  EXPECT_EQ(m_display->Shape().title, "The Sample Adventure");
  const uint64_t frames = Game().GetFrameCount();
  RunFrames(2);
  EXPECT_EQ(Game().GetFrameCount(), frames + 2) << "the game goes on in the new window";
}

TEST_F(SampleGame, GameTimeAdvancesOnlyWhileTheApplicationIsActive) {
  ASSERT_TRUE(Boot());
  RunFrames(60);
  // Sixty frames make about one second, so a frame is near 16.7 ms and the tolerance of 20 ms is a
  // little more than one frame.
  EXPECT_NEAR(GameTime(), 1000, 20);
  Deactivate();
  // One pass after the deactivation, so that the time and the counts read below are those of a
  // game already at rest.
  RunFrames(1);
  const int atDeactivation = GameTime();
  const uint64_t frames = Game().GetFrameCount();
  const int flips = FlipCount();
  RunFrames(300);  // five seconds away
  EXPECT_EQ(Game().GetFrameCount(), frames) << "no frame runs while inactive";
  EXPECT_EQ(FlipCount(), flips);
  Activate();
  RunFrames(2);
  // Two frames of about 16.7 ms are 33 ms. Had the time away counted, the clock would be some 5000
  // ms further.
  EXPECT_NEAR(GameTime(), atDeactivation + 33, 20) << "the five seconds away are not game time";
  // The script's Update was handed the same time that the core reports.
  EXPECT_EQ(ScriptValue("INTERFACE.time"), std::to_string(GameTime()));
}

TEST_F(SampleGame, SkippedFlipsSuppressExactlyThatManyFlips) {
  ASSERT_TRUE(Boot());
  RunFrames(1);
  Game().SetSkippedFlips(3);
  RunFrames(5);
  EXPECT_EQ(Game().GetFrameCount(), 6u);
  // One flip before the call, then five frames less the three skipped: 1 + 2 = 3, while all six
  // frames are counted.
  EXPECT_EQ(FlipCount(), 3);
}

TEST_F(SampleGame, AltF4EndsTheGameAndF4AloneDoesNothing) {
  ASSERT_TRUE(Boot());
  PressKey(kScanF4);
  ReleaseKey(kScanF4);
  // The first frame activates the window; a tap is seen down by one frame
  // and up by the next.
  RunFrames(3);
  EXPECT_FALSE(Exited());
  PressKey(kScanLeftAlt);
  PressKey(kScanF4);
  // F4 is up again before any frame runs, so the tap has to be kept for the next frame to see; Alt
  // stays down throughout.
  ReleaseKey(kScanF4);
  RunFrames(2);
  ASSERT_TRUE(Exited());
  EXPECT_EQ(*ExitCode(), 0);
}

TEST_F(SampleGame, ASecondStartKeepsTheProfileAndItsCount) {
  ASSERT_TRUE(Boot());
  const std::filesystem::path profile = ProfileFolder("Profile1") / "config.ini";
  EXPECT_NE(ReadFile(profile).find("sName=Player 1"), std::string::npos);
  // A value that this test alone sets: finding it after the second start shows that the profile
  // was read and kept, not made anew.
  Game().SetProfileVar("Profile1", "nWarpSpeed", "4");
  Restart();
  ASSERT_TRUE(Boot());
  EXPECT_NE(ReadFile(profile).find("nWarpSpeed=4"), std::string::npos);
  // A second start that made another profile would have raised this count.
  EXPECT_NE(ReadFile(Folder() / "config.ini").find("nProfiles=1"), std::string::npos);
  EXPECT_EQ(Game().GetProfileName(), "Profile1");
}

// ---- A replayed input sequence ----

// Writes a sequence: Escape down at `escapeMs`, then (optionally) the end event.
std::string Sequence(uint32_t escapeMs, bool withEnd) {
  std::vector<CInputRecorder::Event> events;
  events.push_back({CInputRecorder::kMouse, 1, 0, 5, 7, 100});
  events.push_back({CInputRecorder::kMouse, 0, 0, 0, 0, 200});
  events.push_back({CInputRecorder::kKey, 1, 0, 1, 0, escapeMs});  // key id 1: Escape
  // An event with nothing but default values is the end event.
  if (withEnd) events.push_back({});
  // The length is given because the bytes hold zeros, at which a plain C string would stop.
  return std::string(reinterpret_cast<const char*>(events.data()), events.size() * sizeof events[0]);
}

class ReplayedGame : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    WriteConfig();
  }

  void MakeGame(const std::string& sequence) {
    AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
    AddGameFile("Scp\\Interface.scp",
                "INTERFACE = {}\nfunction INTERFACE.Initialize() end\nfunction INTERFACE.UnInitialize() end\n"
                "function INTERFACE.Update(time) return 1 end\n"
                "function INTERFACE.ActionNotify(item, event) if event == 'Esc' then ExitGame() end return 1 end\n");
    AddGameFile("Txt\\TW9.bin", TextTable({{1300, "Replay"}}));
    AddGameFile("scp\\sequence.rec", sequence);
    BuildDataFolder();
  }

  // Boots, replays the sequence through the script function and runs until
  // the end: the frame and the presented picture at which it ended.
  std::pair<uint64_t, uint64_t> ReplayToTheEnd() {
    if (!Boot()) {
      ADD_FAILURE() << Game().GetCreateError();
      return {};
    }
    Game().GetScriptManager()->DoString("PlaySequence('scp/sequence.rec')");
    uint64_t frames = 0;
    uint64_t hash = 0;
    // The limit of 200 passes keeps a replay that never ends the game from running forever; the
    // callers then fail on Exited.
    for (int pass = 0; pass < 200 && !Exited(); ++pass) {
      // Read before the frame, because the frame that ends the game also deletes the core. For the
      // same reason the picture is only hashed while the game still runs.
      frames = Game().GetFrameCount();
      RunFrames(1);
      if (!Exited()) hash = FrameHash();
    }
    return {frames, hash};
  }
};

TEST_F(ReplayedGame, TheSameSequenceGivesTheSameFramesTwice) {
  MakeGame(Sequence(500, true));
  const auto first = ReplayToTheEnd();
  ASSERT_TRUE(Exited()) << "the replayed Escape ended the game";
  Restart();
  const auto second = ReplayToTheEnd();
  ASSERT_TRUE(Exited());
  // Compares the frame count and the last picture together.
  EXPECT_EQ(first, second);
  // 500 ms at about 16.7 ms a frame are 30 frames.
  EXPECT_NEAR(double(first.first), 30.0, 1.0) << "Escape came at 500 ms";
}

TEST_F(ReplayedGame, ASequenceWithoutItsEndStopsAtItsLastEvent) {
  // Only the two mouse events are left, at 100 and 200 ms. Escape and the end event are both gone,
  // so the recorder has to stop for want of data.
  MakeGame(Sequence(100000, false).substr(0, 2 * sizeof(CInputRecorder::Event)));
  ASSERT_TRUE(Boot());
  CInputRecorder& recorder = *Game().GetInputRecorder();
  recorder.PlaySequence("scp/sequence.rec");
  ASSERT_TRUE(recorder.IsPlaying());
  // Twenty frames are about 333 ms, past the last event at 200.
  RunFrames(20);
  EXPECT_FALSE(recorder.IsPlaying());
  EXPECT_EQ(recorder.GetEvents().size(), 2u);
}

TEST_F(ReplayedGame, ARecordingHoldsEachChangeWithItsTimeAndEndsWithTheEndEvent) {
  MakeGame(Sequence(500, true));
  ASSERT_TRUE(Boot());
  RunFrames(1);  // the window's activation takes the devices
  CInputRecorder& recorder = *Game().GetInputRecorder();
  recorder.StartRecording(false);
  const uint8_t scanA = 0x1E;
  PressKey(scanA);
  // Three frames of 100 ms: the first sees the key go down, at 100 ms, and the other two see no
  // change and so record nothing.
  RunFrames(3, 0.1);
  ReleaseKey(scanA);
  m_input->PushButton(0, true);
  // The fourth frame sees the release and the button together, at 400 ms.
  RunFrames(1, 0.1);
  const std::filesystem::path file = Folder() / "sequence.rec";
  recorder.WriteSequence(file.c_str());
  const std::string bytes = ReadFile(file);
  // Key down, key up, mouse button and the end event, which WriteSequence adds.
  ASSERT_EQ(bytes.size(), 4 * sizeof(CInputRecorder::Event));
  std::vector<CInputRecorder::Event> events(4);
  // Copied instead of cast, since a string's bytes need not be aligned for an event.
  std::memcpy(events.data(), bytes.data(), bytes.size());
  // The recorder stores the game's key id and not the scan code, so the expected value goes
  // through the same table.
  const uint8_t keyA = KeyTables().scanCodeToKey[scanA];
  EXPECT_EQ(events[0].type, CInputRecorder::kKey);
  EXPECT_EQ(events[0].code, keyA);
  EXPECT_EQ(events[0].a, 1);
  EXPECT_EQ(events[0].time, 100u);
  EXPECT_EQ(events[1].code, keyA);
  EXPECT_EQ(events[1].a, 0);
  EXPECT_EQ(events[1].time, 400u);
  EXPECT_EQ(events[2].type, CInputRecorder::kMouse);
  EXPECT_EQ(events[2].code, 1);
  EXPECT_EQ(events[3].type, CInputRecorder::kEnd);
  EXPECT_FALSE(recorder.IsRecording());
}

// ---- A game that cannot start ----

// Runs `start` with its message boxes answered OK; the text of the last one.
template <typename Start>
std::string ShownWhile(Start start) {
  // Stays empty when no box is shown.
  std::string shown;
  plat::SetMessageBoxResponder([&](std::string_view text, std::string_view, plat::MessageButtons) {
    shown = text;
    return plat::MessageAnswer::Ok;
  });
  start();
  // The responder refers to the local above, so it has to be taken out before this function
  // returns.
  plat::SetMessageBoxResponder({});
  return shown;
}

struct BrokenData {
  const char* name;
  const char* file;      // replaced ("" content) or removed (nullptr content)
  const char* content;
  // Takes the list file away once the data folder is built.
  bool removeList;
  const char* expected;  // in the message
};

class BrokenGame : public HeadlessGame, public ::testing::WithParamInterface<BrokenData> {};

TEST_P(BrokenGame, EndsWithAClearMessageAndAFailureCode) {
  const BrokenData& data = GetParam();
  WriteConfig();
  const std::map<std::string, std::string> files = {
      {"Scp\\Global.scp", "GAME_STATE = 'started'\n"},
      {"Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n"},
      {"Txt\\TW9.bin", TextTable({{1300, "Broken"}})}};
  for (const auto& [name, bytes] : files) {
    // Files other than the broken one are written whole, so the failure can only come from the one
    // under test.
    if (name != data.file) {
      AddGameFile(name, bytes);
    } else if (data.content != nullptr) {
      AddGameFile(name, data.content);
    }
  }
  BuildDataFolder();
  // The list file is there only after BuildDataFolder, so it is removed or damaged here and not
  // with the files above.
  if (data.removeList) std::filesystem::remove(DataFolder() / "cmn" / "cmn" / "INS" / "Install.ins");
  // This case is picked out by its name: renaming it in the list at the end of the file would
  // leave the data whole and the start would succeed.
  if (std::string(data.name) == "MalformedList") {
    // Appended, so the good lines stay; the added one opens a quote and never closes it.
    std::ofstream(DataFolder() / "cmn" / "cmn" / "INS" / "Install.ins", std::ios::app) << "AddFile(\"x\n";
  }
  std::optional<int> code;
  const std::string shown = ShownWhile([&] { code = RunStartHook(); });
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  EXPECT_NE(shown.find("The game cannot start"), std::string::npos) << shown;
  EXPECT_NE(shown.find(data.expected), std::string::npos) << shown;
  // A failed start leaves no core behind either.
  EXPECT_EQ(CCore::PeekInstance(), nullptr);
}

struct DataFolderCase {
  const char* why;
  const char* install;  // the [INSTALL] section's lines; "%s" is a folder that is not the game's
  const char* expected;
};

// The player is told which folder is at fault, where it is named, and what
// is wrong with it, in plain words.
TEST_F(HeadlessGame, AWrongOrMissingDataFolderIsNamedInTheStartFailure) {
  const std::filesystem::path notTheGames = Folder() / "empty";
  std::filesystem::create_directories(notTheGames);
  const std::string missing = (Folder() / "nowhere").string();
  const DataFolderCase cases[] = {
      {"a folder that does not exist", "PATH=%m\n", "does not exist"},
      {"a folder without the game", "PATH=%s\n", "holds no usable list file INS\\Install.ins"},
      {"no folder named", "", "needs PATH=<the data folder> in its [INSTALL] section"},
  };
  for (const DataFolderCase& c : cases) {
    std::string install = c.install;
    std::string folder;
    // The two characters from the % on are replaced by a folder: "PATH=%m" gets the one that does
    // not exist, "PATH=%s" the one that is there but empty. The case without a % names no folder.
    if (const size_t at = install.find('%'); at != std::string::npos) {
      folder = install[at + 1] == 'm' ? missing : notTheGames.string();
      install.replace(at, 2, folder);
    }
    // Opening the stream empties the file, so nothing of the case before is left in the config.
    std::ofstream(Folder() / "config.ini") << "[INSTALL]\n" << install << "[OPTION]\nLOG=1\n";
    std::optional<int> code;
    const std::string shown = ShownWhile([&] { code = RunStartHook(); });
    ASSERT_TRUE(code.has_value()) << c.why;
    EXPECT_EQ(*code, 1) << c.why;
    EXPECT_NE(shown.find(c.expected), std::string::npos) << c.why << ": " << shown;
    EXPECT_NE(shown.find((Folder() / "config.ini").string()), std::string::npos) << c.why << ": " << shown;
    // With no folder named there is no path to look for in the message.
    if (!folder.empty()) {
      EXPECT_NE(shown.find("\"" + folder + "\""), std::string::npos) << c.why << ": " << shown;
    }
    EXPECT_EQ(shown.find("Erreur"), std::string::npos) << c.why << ": the player reads no log line: " << shown;
  }
}

// /sys refuses new files even to root, as a read-only game folder would.
TEST_F(HeadlessGame, AGameFolderThatCannotBeWrittenIsWarnedOf) {
  struct Case {
    std::filesystem::path folder;
    bool warned;
  };
  const Case cases[] = {{Folder(), false}, {"/sys", true}};
  for (const Case& c : cases) {
    // Only the writable folder can be given a config; in /sys the start has to do without.
    if (!c.warned) WriteConfig("bIntro=0\n");
    plat::SetExecutableDirForTests(c.folder);
    ::testing::internal::CaptureStderr();
    // Used here only to have any message box answered, so that the start does not wait on one; the
    // text is dropped.
    ShownWhile([&] { RunStartHook(); });
    const std::string written = ::testing::internal::GetCapturedStderr();
    const std::string warning = "the game folder \"" + c.folder.string() + "\" cannot be written";
    EXPECT_EQ(written.find(warning) != std::string::npos, c.warned) << c.folder << ": " << written;
  }
  // Points the game back to the test's folder, so that nothing afterwards works on /sys.
  plat::SetExecutableDirForTests(Folder());
}

// One row for each way the data can be broken. The row's name also becomes the test's name, so it
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Data, BrokenGame,
    ::testing::Values(
        BrokenData{"NoListFile", "", "", true, "INS\\Install.ins: no list file"},
        BrokenData{"MalformedList", "", "", false, "malformed line"},
        BrokenData{"NoTextTable", "Txt\\TW9.bin", nullptr, false, "Txt\\TW9.bin: missing or damaged"},
        BrokenData{"DamagedTextTable", "Txt\\TW9.bin", "\x05\x00\x00\x00\x01", false, "Txt\\TW9.bin: missing or damaged"},
        BrokenData{"NoGlobalScript", "Scp\\Global.scp", nullptr, false, "Scp\\Global.scp cannot be run"},
        BrokenData{"DamagedGlobalScript", "Scp\\Global.scp", "GAME_STATE = = 1", false, "Scp\\Global.scp cannot be run"},
        BrokenData{"NoInterfaceScript", "Scp\\Interface.scp", nullptr, false, "Scp\\Interface.scp cannot be run"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gameboot
