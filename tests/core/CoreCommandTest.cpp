/*
 * Drives the core's command queue and its stack of modules, with fakes that write what happens to
 * them into Calls(). The Queue methods only store a command; RunCommands carries the commands out
 * in order, including those added meanwhile, until none is left or a video starts. A test
 * therefore queues, runs, and then compares the calls, the levels, the running module and the
 * commands still waiting. Tests that depend on configuration write the file first and then make a
 * new core, because the fixture's core already exists.
 */
#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "display/InputDispatch.h"
#include "script/ScriptManager.h"

namespace coretest {
namespace {

using CoreCommandTest = CoreTest;
using Strings = std::vector<std::string>;

// Loads queued by a module's Init arrive while the queue runs.
class QueueingModule : public FakeModule {
 public:
  QueueingModule() : FakeModule("queuing") {}
  bool Init() override {
    // This runs inside RunCommands, so the command goes to the end of a queue that is being worked
    // through: the load of b, queued earlier, still comes first.
    GetCore()->QueueLoadLevel("late.lvl");
    return FakeModule::Init();
  }
};

TEST_F(CoreCommandTest, CommandsRunInOrderAndThoseQueuedMeanwhileRunInTheSamePass) {
  Core().QueueLoadLevel("a.lvl");
  // The core takes over the module and deletes it when it is stopped, or when the core goes while
  // the module is still queued.
  Core().QueueStartPuzzle(new QueueingModule);
  Core().QueueLoadLevel("b.lvl");
  EXPECT_EQ(Core().GetLevelCount(), 0u) << "nothing runs before the frame";
  Core().RunCommands();
  EXPECT_EQ(Calls(), (Strings{"load a", "queuing:init", "load b", "load late"}));
  EXPECT_NE(Core().FindLevel("a"), nullptr);
  EXPECT_NE(Core().FindLevel("b"), nullptr);
  EXPECT_NE(Core().FindLevel("late"), nullptr);
  EXPECT_EQ(Core().GetQueuedCommandCount(), 0u);
}

// Only the start of a video breaks off a pass. The second pass runs the two loads although no end
// of the video has been queued.
TEST_F(CoreCommandTest, AVideoThatStartsEndsThePassAndTheRestRunsLater) {
  Core().QueuePlayVideo("movies/intro.zvf", -1, -1, -1, -1, "");
  Core().QueueLoadLevel("a.lvl");
  Core().QueueLoadLevel("b.lvl");
  Core().RunCommands();
  EXPECT_TRUE(Core().IsVideoPlaying());
  EXPECT_EQ(Core().GetLevelCount(), 0u);
  EXPECT_EQ(Core().GetQueuedCommandCount(), 2u) << "resumes after the video command";
  Core().RunCommands();
  EXPECT_EQ(Core().GetLevelCount(), 2u);
  EXPECT_EQ(Core().GetQueuedCommandCount(), 0u);
}

// Ending the pass depends on the video really playing, not on the command having run, so the load
// behind a failed open is done in the same pass.
TEST_F(CoreCommandTest, AFailedVideoDoesNotEndThePass) {
  FakeVideoItem::s_openResult = false;
  Core().QueuePlayVideo("missing.zvf", 0, 0, 320, 200, "");
  Core().QueueLoadLevel("a.lvl");
  Core().RunCommands();
  EXPECT_FALSE(Core().IsVideoPlaying());
  EXPECT_EQ(Core().GetVideoItem(), nullptr) << "no item left behind";
  EXPECT_TRUE(Logged("Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !"));
  EXPECT_EQ(Core().GetLevelCount(), 1u);
}

// Without a factory there is no object to open, which is logged as a failed allocation, unlike the
// failed open, which is logged as a failed creation.
TEST_F(CoreCommandTest, VideoWithoutAnItemFactoryIsReportedAndTheQueueGoesOn) {
  CVideoItem::SetFactory(nullptr);
  Core().QueuePlayVideo("a.zvf", 0, 0, 320, 200, "");
  Core().QueueLoadLevel("a.lvl");
  Core().RunCommands();
  EXPECT_FALSE(Core().IsVideoPlaying());
  EXPECT_TRUE(Logged("Erreur( CCore \\ PlayVideo ) : Erreur allocation objet video. !"));
  EXPECT_EQ(Core().GetLevelCount(), 1u);
}

TEST_F(CoreCommandTest, VideoPlaysFullScreenUpperCasedAndEndsWithItsCommand) {
  // Resolution 2 is 1024x768. The size of the full-screen video and the mouse position 512, 384 at
  // the end both follow from it.
  WriteConfig("[OPTION]\nbScreenResolution=2\n");
  MakeCore().ReadDisplayOptions();
  auto* main = new FakeInterface("main");
  main->SetSubtitles(true);
  main->SetHandle(42);
  Core().SetMainInterface(main);

  Core().QueuePlayVideo("movies/intro.zvf", -1, -1, -1, -1, "sub/intro.txt");
  Core().RunCommands();
  // The order matters: the interface's dialogue stops before the file is opened, and the subtitles
  // are loaded before playing starts. The four -1 values become the full screen size, and both
  // file names arrive in upper case.
  EXPECT_EQ(Calls(), (Strings{"core:videoStart", "main:stopDialogue", "video:open MOVIES/INTRO.ZVF 1024x768",
                              "video:subtitles SUB/INTRO.TXT", "video:play"}));
  EXPECT_EQ(Core().GetVideoItem()->GetScriptHandle(), 42) << "events go to the interface's script";

  Calls().clear();
  Core().QueuePlayVideo("other.zvf", -1, -1, -1, -1, "");
  Core().RunCommands();
  EXPECT_TRUE(Logged("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !"));
  // The start hook is called before the check for a running video, so it shows up even though the
  // request is refused.
  EXPECT_EQ(Calls(), Strings{"core:videoStart"}) << "a second video changes nothing";

  Calls().clear();
  Core().QueueVideoEnd();
  Core().RunCommands();
  EXPECT_FALSE(Core().IsVideoPlaying());
  EXPECT_EQ(Core().GetVideoItem(), nullptr);
  EXPECT_EQ(Calls(), (Strings{"video:stop", "video:delete", "core:videoEnd"}));
  EXPECT_EQ(Core().GetScriptManager()->GetEventCount(), 1u) << "the item's script hears \"End\"";
  EXPECT_EQ(MousePosition.x, 512) << "the mouse is put back at the centre of the screen";
  EXPECT_EQ(MousePosition.y, 384);
}

TEST_F(CoreCommandTest, AVideoOverACurrentLevelSavesItsState) {
  Core().QueueLoadLevel("a.lvl");
  Core().QueueSetStateLevel("a", "decor", "scene", "");
  Core().RunCommands();
  Calls().clear();
  Core().QueuePlayVideo("a.zvf", -1, -1, -1, -1, "");
  Core().RunCommands();
  // Entry 0 is the core's video start hook, so the save comes directly after it.
  EXPECT_EQ(Calls()[1], "a:saveWarpState");
  EXPECT_TRUE(Core().IsRestoreWarpStatePending());
  Core().QueueVideoEnd();
  Core().RunCommands();
  EXPECT_FALSE(Core().IsRestoreWarpStatePending()) << "the level was never unloaded";
}

TEST_F(CoreCommandTest, StoppingTheLastModuleRebuildsTheLevelFromTheScriptGlobals) {
  CScriptManager& scripts = *Core().GetScriptManager();
  ASSERT_TRUE(scripts.Create(nullptr));
  const std::pair<const char*, const char*> globals[] = {
      {"CurLevelFile", "a.lvl"}, {"CurLevel", "a"}, {"CurDecor", "hall"}, {"CurScene", "door"}};
  for (const auto& [name, text] : globals) {
    ScriptValue value;
    value.type = ScriptValue::String;
    value.text = text;
    scripts.SetValueWithName(name, value);
  }
  Core().QueueLoadLevel("a.lvl");
  Core().QueueSetStateLevel("a", "hall", "door", "");
  Core().QueuePlayVideo("a.zvf", -1, -1, -1, -1, "");  // saves the level and marks it for restoring
  Core().RunCommands();
  // The video started in the previous pass, so these commands need a pass of their own; by its end
  // the module runs and no level is left to return to.
  Core().QueueDestroyAllLevels();
  Core().QueueStartPuzzle(new FakeModule("A"));
  Core().RunCommands();
  EXPECT_EQ(Core().GetLevelCount(), 0u);

  Calls().clear();
  Core().StopPuzzle();
  Core().RunCommands();
  EXPECT_EQ(Calls(), (Strings{"A:delete", "load a"}));
  EXPECT_TRUE(Core().IsLevelCurrent());
  EXPECT_EQ(Core().GetPendingDecor(), "hall");
  EXPECT_EQ(Core().GetPendingScene(), "door");
  EXPECT_FALSE(Core().IsRestoreWarpStatePending());
}

// A start command carries the module's handle as text, so the handle has to come back from it in
// all 64 bits. With 2^32 + 1, a cut to 32 bits would give 1 and find the module called low instead
// of high.
TEST_F(CoreCommandTest, ModuleHandlesThatNeedAll64BitsSurviveTheQueue) {
  constexpr uint64_t k32 = uint64_t{1} << 32;
  const struct {
    uint64_t first;
    const char* why;
  } cases[] = {
      {k32 - 1, "the largest 32-bit handle"},
      {k32, "cut to 32 bits it would be 0"},
      {k32 + 1, "cut to 32 bits it would name the module of handle 1"},
      {uint64_t{1} << 63, "the top bit set"},
      {UINT64_MAX, "the largest handle; the next one wraps to 0"},
  };
  for (const auto& c : cases) {
    MakeCore();
    Calls().clear();
    auto* low = new FakeModule("low");
    Core().QueueStartPuzzle(low);  // handle 1
    Core().SetNextModuleHandleForTests(c.first);
    auto* high = new FakeModule("high");
    Core().QueueStartPuzzle(high);
    // This module gets the handle after c.first, which is 0 when c.first is UINT64_MAX; 0 must
    // therefore work as a handle like any other.
    Core().QueueStartPuzzle(new FakeModule("next"));
    Core().RunCommands();
    EXPECT_EQ(Calls(), (Strings{"low:init", "high:init", "next:init"})) << c.why;
    // A waiting module takes two places on the stack, so two of them make 4.
    EXPECT_EQ(Core().GetModuleStackSize(), 4u) << c.why << ": low and high wait under next";
    Core().StopPuzzle();
    Core().RunCommands();
    EXPECT_EQ(Core().GetRunningModule(), high) << c.why;
  }
}

TEST_F(CoreCommandTest, AStartCommandThatNamesNoQueuedModuleStartsNone) {
  // The module waits under handle 0, the value a careless parse gives a bad text.
  const struct {
    Strings arguments;
    const char* why;
  } cases[] = {
      {{}, "no argument at all"},
      {{""}, "an empty text"},
      {{"0x"}, "characters after the digits"},
      {{" 0"}, "a space before the digits"},
      {{"-0"}, "a sign"},
      {{"4294967296"}, "2^32, 0 when cut to 32 bits"},
      {{"18446744073709551616"}, "2^64, too large for 64 bits"},
  };
  for (const auto& c : cases) {
    MakeCore();
    Calls().clear();
    Core().SetNextModuleHandleForTests(0);
    // The bad command is first in the queue, and by the time it runs the module is already waiting
    // under handle 0. If the text were read as 0, the module would start in the first pass;
    // instead that pass ends at the video with no module running and one command left, the
    // module's own.
    Core().Queue(CCoreCommand::kStartModule, c.arguments);
    // The video ends the pass before the module's own command runs.
    Core().QueuePlayVideo("a.zvf", 0, 0, 320, 200, "");
    auto* module = new FakeModule("m");
    Core().QueueStartPuzzle(module);
    Core().RunCommands();
    EXPECT_EQ(Core().GetRunningModule(), nullptr) << c.why;
    EXPECT_EQ(Core().GetQueuedCommandCount(), 1u) << c.why;
    Core().RunCommands();
    EXPECT_EQ(Core().GetRunningModule(), module) << c.why << ": its own command still starts it";
  }
}

// Levels, the current one and the pending switch, in one line.
std::string DescribeLevels(TestCore& core) {
  std::string text = std::to_string(core.GetLevelCount()) + " levels";
  if (core.IsLevelCurrent()) text += ", current " + std::string(core.GetCurLevelName());
  // The names are quoted so that a pending switch with empty names, switch to '' '' '', differs
  // from no pending switch at all.
  if (core.IsSwitchPending()) {
    text += ", switch to '" + core.GetPendingDecor() + "' '" + core.GetPendingScene() + "' '" +
            core.GetPendingView() + "'";
  }
  return text;
}

TEST_F(CoreCommandTest, CommandsGivenTooFewArgumentsReadTheMissingOnesAsEmpty) {
  using Setup = void (*)(TestCore&);
  const Setup nothing = [](TestCore&) {};
  const Setup levelA = [](TestCore& core) {
    core.QueueLoadLevel("a.lvl");
    core.QueueSetStateLevel("a", "d", "s", "v");
    core.RunCommands();
    // Without this the switch from the setup would still be pending and would show in the line
    // that DescribeLevels builds.
    core.MainLoop();  // performs the switch
  };
  // Subtitles are on here so that only the missing file name can be the reason why none are
  // loaded.
  const Setup subtitlesOn = [](TestCore& core) {
    auto* main = new FakeInterface("main");
    main->SetSubtitles(true);
    core.SetMainInterface(main);
  };
  // One row holds the state to begin from, the command with its arguments, and the three expected
  // results: calls, log line and levels.
  const struct {
    const char* why;
    Setup setup;
    int code;
    Strings arguments;
    Strings calls;
    const char* logged;  // empty: nothing
    const char* levels;
  } cases[] = {
      {"a video with no argument: no name, no size", nothing, CCoreCommand::kPlayVideo, {},
       {"core:videoStart", "video:open  0x0", "video:play"}, "", "0 levels"},
      {"a video without its subtitle file loads none", subtitlesOn, CCoreCommand::kPlayVideo,
       {"a.zvf", "1", "2", "320", "200"},
       {"core:videoStart", "main:stopDialogue", "video:open A.ZVF 320x200", "video:play"}, "",
       "0 levels"},
      {"a load without a file", nothing, CCoreCommand::kLoadLevel, {}, {},
       "Erreur( CCore \\ LoadLevel ) : Erreur lecture level . !", "0 levels"},
      {"a selection without a level", levelA, CCoreCommand::kSelectLevel, {}, {},
       "Erreur( CCore \\ SetCurLevel ) : Erreur Level  introuvable !", "1 levels, current a"},
      {"a selection of the level alone", levelA, CCoreCommand::kSelectLevel, {"a"}, {}, "",
       "1 levels, current a, switch to '' '' ''"},
      {"a selection of level and decor", levelA, CCoreCommand::kSelectLevel, {"a", "hall"}, {},
       "", "1 levels, current a, switch to 'hall' '' ''"},
      {"a destruction without a name", levelA, CCoreCommand::kDestroyLevel, {}, {},
       "Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !", "1 levels, current a"},
  };
  for (const auto& c : cases) {
    MakeCore();
    c.setup(Core());
    // The setup loads levels and may log, so both records are emptied to leave only what the
    // command under test does.
    Calls().clear();
    LogLines().clear();
    Core().Queue(c.code, c.arguments);
    Core().RunCommands();
    EXPECT_EQ(Calls(), c.calls) << c.why;
    if (*c.logged != '\0') {
      EXPECT_TRUE(Logged(c.logged)) << c.why;
    } else {
      // The message is built only when the check fails, that is when there is at least one line,
      // so front() is not called on an empty list.
      EXPECT_TRUE(LogLines().empty()) << c.why << ": logged " << LogLines().front();
    }
    EXPECT_EQ(DescribeLevels(Core()), c.levels) << c.why;
    EXPECT_EQ(Core().GetQueuedCommandCount(), 0u) << c.why;
  }
}

TEST_F(CoreCommandTest, ANullModuleQueuesNothing) {
  EXPECT_FALSE(Core().QueueStartPuzzle(nullptr));
  EXPECT_EQ(Core().GetQueuedCommandCount(), 0u);
}

// Follows what the core keeps for a module while another runs over it. Interface and centre view
// are stored when B starts and put back when B stops, and the centre view from before A comes back
// when A stops. Without bCenterMouse=1 the core would not allow the centre view.
TEST_F(CoreCommandTest, StartingBOverAThenStoppingBRestoresAWithItsInterfaceAndCentreView) {
  WriteConfig("[OPTION]\nbCenterMouse=1\n");
  MakeCore().ReadStartOptions();
  auto* main = new FakeInterface("main");
  Core().SetMainInterface(main);
  FakeInterface interfaceA("ifaceA");

  auto* a = new FakeModule("A");
  Core().CenterView(true);
  Core().QueueStartPuzzle(a);
  Core().RunCommands();
  EXPECT_EQ(Core().GetRunningModule(), a);
  EXPECT_TRUE(Core().IsModuleMode());
  EXPECT_FALSE(Core().GetCenterViewMode()) << "a module starts with the centre view off";

  Core().SetInterface(&interfaceA);  // what A's Init would do
  Core().CenterView(true);           // A turns it on for itself
  auto* b = new FakeModule("B");
  Core().QueueStartPuzzle(b);
  Core().RunCommands();
  EXPECT_EQ(Core().GetRunningModule(), b);
  // A alone waits under B and takes two places; the stack is back to 0 once A runs again.
  EXPECT_EQ(Core().GetModuleStackSize(), 2u);
  EXPECT_FALSE(Core().GetCenterViewMode());

  // The current interface is changed while B runs, so finding interfaceA again afterwards proves
  // that it came from what was stored for A.
  Core().SetInterface(main);
  Core().m_leftButton = true;
  // This only asks for the end: B is still alive for the next check and is deleted when the
  // commands run.
  Core().StopPuzzle();
  EXPECT_TRUE(b->IsEndRequested());
  Core().RunCommands();
  EXPECT_EQ(Core().GetRunningModule(), a);
  EXPECT_EQ(Core().GetCurInterface(), &interfaceA);
  EXPECT_TRUE(Core().GetCenterViewMode()) << "A's own centre view is back";
  EXPECT_TRUE(Core().IsModuleMode());
  EXPECT_FALSE(Core().m_leftButton) << "a click does not leak into A";
  EXPECT_EQ(Core().GetModuleStackSize(), 0u);
  // A is resumed, not started again, so there is no second init for it.
  EXPECT_EQ(Calls(), (Strings{"A:init", "B:init", "B:delete"}));

  Core().StopPuzzle();
  Core().RunCommands();
  EXPECT_EQ(Core().GetRunningModule(), nullptr);
  EXPECT_FALSE(Core().IsModuleMode());
  EXPECT_TRUE(Core().GetCenterViewMode()) << "the mode from before A";
  Core().SetInterface(main);  // what A's End would do; the core deletes a current interface it was handed
}

// The failed module is deleted without a further RunCommands call, and module mode is left again.
TEST_F(CoreCommandTest, AModuleWhoseInitFailsIsStoppedInTheSamePass) {
  Core().QueueStartPuzzle(new FakeModule("broken", false));
  Core().RunCommands();
  EXPECT_EQ(Calls(), (Strings{"broken:init", "broken:delete"}));
  EXPECT_EQ(Core().GetRunningModule(), nullptr);
  EXPECT_FALSE(Core().IsModuleMode());
}

TEST_F(CoreCommandTest, StartingAModuleLeavesMenuModeAndReleasesTheDragCursor) {
  Core().AllocTabCursor();
  FakeSprItem dragged;
  Core().SetDragCursor(&dragged);
  Core().SetMenuMode(true);
  Core().SetForcedCursor(true);
  Core().QueueStartPuzzle(new FakeModule("m"));
  Core().RunCommands();
  EXPECT_FALSE(Core().IsMenuMode());
  Core().Cursor(3, "spr\\a.spr");
  EXPECT_TRUE(Core().SetCursor(3)) << "cursor changes allowed again";
  // The dragged item is a local of this test, so the core must not keep its address after the test
  // returns.
  Core().SetDragCursor(nullptr);
}

TEST_F(CoreCommandTest, DestroyStopsEveryModuleAndDeletesQueuedOnes) {
  Core().QueueStartPuzzle(new FakeModule("A"));
  Core().RunCommands();
  Core().QueueStartPuzzle(new FakeModule("B"));
  Core().RunCommands();
  Core().QueueStartPuzzle(new FakeModule("C"));  // never started
  // Deleting the core takes the running B first, then A from the stack, then C from the queue. C
  // has a delete but no init because its command never ran.
  CCore::SetInstance(nullptr);
  // The fixture's pointer would otherwise still name the deleted core.
  m_core = nullptr;
  EXPECT_EQ(Calls(), (Strings{"A:init", "B:init", "B:delete", "A:delete", "C:delete"}));
}

}  // namespace
}  // namespace coretest
