#include <gtest/gtest.h>

#include "CoreFakes.h"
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
    GetCore()->QueueLoadLevel("late.lvl");
    return FakeModule::Init();
  }
};

TEST_F(CoreCommandTest, CommandsRunInOrderAndThoseQueuedMeanwhileRunInTheSamePass) {
  Core().QueueLoadLevel("a.lvl");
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
  WriteConfig("[OPTION]\nbScreenResolution=2\n");
  MakeCore().ReadDisplayOptions();
  auto* main = new FakeInterface("main");
  main->subtitles = true;
  main->SetHandle(42);
  Core().SetMainInterface(main);

  Core().QueuePlayVideo("movies/intro.zvf", -1, -1, -1, -1, "sub/intro.txt");
  Core().RunCommands();
  EXPECT_EQ(Calls(), (Strings{"core:videoStart", "main:stopDialogue", "video:open MOVIES/INTRO.ZVF 1024x768",
                              "video:subtitles SUB/INTRO.TXT", "video:play"}));
  EXPECT_EQ(Core().GetVideoItem()->GetScriptHandle(), 42) << "events go to the interface's script";

  Calls().clear();
  Core().QueuePlayVideo("other.zvf", -1, -1, -1, -1, "");
  Core().RunCommands();
  EXPECT_TRUE(Logged("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !"));
  EXPECT_EQ(Calls(), Strings{"core:videoStart"}) << "a second video changes nothing";

  Calls().clear();
  Core().QueueVideoEnd();
  Core().RunCommands();
  EXPECT_FALSE(Core().IsVideoPlaying());
  EXPECT_EQ(Core().GetVideoItem(), nullptr);
  EXPECT_EQ(Calls(), (Strings{"video:stop", "video:delete", "core:videoEnd"}));
  EXPECT_EQ(Core().GetScriptManager()->GetEventCount(), 1u) << "the item's script hears \"End\"";
}

TEST_F(CoreCommandTest, AVideoOverACurrentLevelSavesItsState) {
  Core().QueueLoadLevel("a.lvl");
  Core().QueueSetStateLevel("a", "decor", "scene", "");
  Core().RunCommands();
  Calls().clear();
  Core().QueuePlayVideo("a.zvf", -1, -1, -1, -1, "");
  Core().RunCommands();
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

TEST_F(CoreCommandTest, ANullModuleQueuesNothing) {
  EXPECT_FALSE(Core().QueueStartPuzzle(nullptr));
  EXPECT_EQ(Core().GetQueuedCommandCount(), 0u);
}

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
  EXPECT_EQ(Core().GetModuleStackSize(), 2u);
  EXPECT_FALSE(Core().GetCenterViewMode());

  Core().SetInterface(main);
  Core().m_leftButton = true;
  Core().StopPuzzle();
  EXPECT_TRUE(b->IsEndRequested());
  Core().RunCommands();
  EXPECT_EQ(Core().GetRunningModule(), a);
  EXPECT_EQ(Core().GetCurInterface(), &interfaceA);
  EXPECT_TRUE(Core().GetCenterViewMode()) << "A's own centre view is back";
  EXPECT_TRUE(Core().IsModuleMode());
  EXPECT_FALSE(Core().m_leftButton) << "a click does not leak into A";
  EXPECT_EQ(Core().GetModuleStackSize(), 0u);
  EXPECT_EQ(Calls(), (Strings{"A:init", "B:init", "B:delete"}));

  Core().StopPuzzle();
  Core().RunCommands();
  EXPECT_EQ(Core().GetRunningModule(), nullptr);
  EXPECT_FALSE(Core().IsModuleMode());
  EXPECT_TRUE(Core().GetCenterViewMode()) << "the mode from before A";
}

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
  Core().SetDragCursor(nullptr);
}

TEST_F(CoreCommandTest, DestroyStopsEveryModuleAndDeletesQueuedOnes) {
  Core().QueueStartPuzzle(new FakeModule("A"));
  Core().RunCommands();
  Core().QueueStartPuzzle(new FakeModule("B"));
  Core().RunCommands();
  Core().QueueStartPuzzle(new FakeModule("C"));  // never started
  CCore::SetInstance(nullptr);
  m_core = nullptr;
  EXPECT_EQ(Calls(), (Strings{"A:init", "B:init", "B:delete", "A:delete", "C:delete"}));
}

}  // namespace
}  // namespace coretest
