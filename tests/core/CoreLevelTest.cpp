/*
 * Drives the core through its command queue and its main loop, and checks how levels are loaded,
 * selected, switched and destroyed, and how the zone sequence and transitions run. Commands are
 * queued first and take effect in RunCommands; selecting a level makes it current at once but
 * leaves a pending switch, which MainLoop carries out afterwards. The results are read from the
 * core's getters, the shared call record and the captured log. Tests clear the record or the log
 * midway so that a check sees only what the last step caused.
 */
#include <gtest/gtest.h>

#include "CoreFakes.h"

namespace coretest {
namespace {

using Strings = std::vector<std::string>;

class CoreLevelTest : public CoreTest {
 protected:
  // Loads the levels and makes the first current, in one pass.
  void LoadAndSelect(const Strings& names) {
    for (const std::string& name : names) Core().QueueLoadLevel(name + ".lvl");
    // Queued after the loads, because the level must exist by the time it is looked up by name.
    // The list must not be empty, since front() needs an element.
    Core().QueueSetStateLevel(names.front(), "decor", "scene", "");
    Core().RunCommands();
    // Drops the load records. The switch to "decor" and "scene" is still pending when this
    // returns.
    Calls().clear();
  }
  FakeLevel* Level(const std::string& name) { return static_cast<FakeLevel*>(Core().FindLevel(name)); }
};

TEST_F(CoreLevelTest, LoadReportsABadFileAndSelectReportsAnUnknownName) {
  Core().QueueLoadLevel("bad");
  // Sets a pending place beforehand as a probe: if the failed selection went on regardless, d1 and
  // v1 would replace d0 and v0.
  Core().RequestStateLevel("d0", "s0", "v0");
  Core().QueueSetStateLevel("nowhere", "d1", "s1", "v1");
  Core().RunCommands();
  EXPECT_EQ(Core().GetLevelCount(), 0u);
  EXPECT_TRUE(Logged("Erreur( CCore \\ LoadLevel ) : Erreur lecture level bad. !"));
  EXPECT_TRUE(Logged("Erreur( CCore \\ SetCurLevel ) : Erreur Level nowhere introuvable !"));
  EXPECT_FALSE(Core().IsLevelCurrent());
  EXPECT_EQ(Core().GetPendingDecor(), "d0") << "the pending switch is untouched";
  EXPECT_EQ(Core().GetPendingView(), "v0");
}

TEST_F(CoreLevelTest, SelectingMakesTheLevelCurrentAndTheSwitchCostsOneFrame) {
  LoadAndSelect({"a"});
  EXPECT_TRUE(Core().IsLevelCurrent());
  EXPECT_STREQ(Core().GetCurLevelName(), "a");
  EXPECT_STREQ(Core().GetCurLevelFileName(), "a.lvl");
  EXPECT_TRUE(Core().IsSwitchPending());

  // Selecting "a" while it is current also makes it the level to deactivate, so two passes are
  // needed: one unactivates it, the next does the switch.
  Core().QueueSetStateLevel("a", "hall", "door", "north");
  Core().RunCommands();
  EXPECT_EQ(Core().MainLoop(), 1) << "the previous current level waits for deactivation";
  EXPECT_EQ(Core().MainLoop(), 1) << "the switch ends its frame";
  // The order matters: the level is unactivated before its new decor is set, and the view comes
  // after both decor and scene. "later" means that the view was not asked for as immediate.
  EXPECT_EQ(Calls(), (Strings{"a:unactivate", "a:decor hall", "a:scene door", "transition:start 20",
                              "a:view north later", "transition:start 1"}));
  EXPECT_FALSE(Core().IsSwitchPending());
  EXPECT_EQ(Core().MainLoop(), 0);
  // The fakes keep their fixed names, so "hall" and "door" show only in the call record.
  EXPECT_STREQ(Core().GetCurDecorName(), "decor");
  EXPECT_STREQ(Core().GetCurSceneName(), "scene");
  const C3DVector camera = Level("a")->decor.scene.camera.GetPosition(CFrame3D::Root());
  EXPECT_EQ(camera.x, 3.0f) << "the camera stands at the decor's warp frame";
  EXPECT_EQ(camera.z, 5.0f);
}

TEST_F(CoreLevelTest, ASwitchRemembersThePlaceItLeaves) {
  LoadAndSelect({"a", "b"});
  EXPECT_EQ(Core().GetLastDecorName(), "") << "no place before the first switch";
  // Repeats until a pass no longer ends the frame, which means that the pending switch has been
  // carried out.
  while (Core().MainLoop() == 1) {
  }
  ASSERT_STREQ(Core().GetCurSceneName(), "scene");
  // With the scene gone but the decor kept, the remembered place must be "decor" with an empty
  // scene name.
  Level("a")->decor.hasScene = false;
  Core().QueueSetStateLevel("b", "decor", "scene", "");
  Core().RunCommands();
  EXPECT_EQ(Core().GetLastDecorName(), "decor") << "a's place, taken before b became current";
  EXPECT_EQ(Core().GetLastSceneName(), "") << "a's decor had no scene";
  while (Core().MainLoop() == 1) {
  }
  // The place left is noted by the request itself: the scene name changes from empty to "scene"
  // without another MainLoop pass.
  Core().RequestStateLevel("decor", "other", "");
  EXPECT_EQ(Core().GetLastSceneName(), "scene") << "a zone's switch within b";
}

TEST_F(CoreLevelTest, APendingViewGoesToTheCurrentLevelOrIsReported) {
  Core().SetPendingView({0, 0, 0, 1}, {1, 2, 3}, 76.0f);
  EXPECT_EQ(Core().MainLoop(), 1);
  EXPECT_TRUE(Logged("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant."));
  LoadAndSelect({"a"});
  // One pass is enough, since no level was current before "a" and so none waits for deactivation.
  Core().MainLoop();  // the switch
  Calls().clear();
  Core().SetPendingView({0, 0, 0, 1}, {1, 2, 3}, 76.0f);
  EXPECT_EQ(Core().MainLoop(), 1);
  EXPECT_EQ(Calls(), (Strings{"transition:start 5", "a:camera 76"}));
  EXPECT_FALSE(Core().IsViewPending());
}

TEST_F(CoreLevelTest, ReloadingTheCurrentLevelReplacesItAndLeavesNoLevelCurrent) {
  LoadAndSelect({"a"});
  // Kept only as a key for Alive(); it must not be followed once the commands have run.
  FakeLevel* old = Level("a");
  Core().QueueLoadLevel("a.lvl");
  Core().RunCommands();
  // The new level is loaded before the old one is deleted. Both exist for a moment, so the new one
  // cannot get the old address and the lookup of the old pointer below is conclusive.
  EXPECT_EQ(Calls(), (Strings{"load a", "a:unactivate", "a:destroyDecors", "a:delete"}));
  EXPECT_FALSE(Core().IsLevelCurrent());
  EXPECT_EQ(Core().GetLevelCount(), 1u);
  EXPECT_NE(Level("a"), nullptr);
  EXPECT_EQ(FakeLevel::Alive().count(old), 0u);
}

TEST_F(CoreLevelTest, ALevelWaitingForDeactivationThatIsDestroyedIsNotTouchedAgain) {
  struct Case {
    const char* why;
    std::function<void(CCore&)> destroy;
  };
  const Case cases[] = {
      {"reloaded under its name", [](CCore& core) { core.QueueLoadLevel("a.lvl"); }},
      {"destroyed by name", [](CCore& core) { core.QueueDestroyLevel("a"); }},
      {"destroyed with all", [](CCore& core) { core.QueueDestroyAllLevels(); }},
  };
  for (const Case& c : cases) {
    MakeCore();
    LoadAndSelect({"a", "b"});
    // Makes "b" current and leaves "a" waiting for deactivation. The destroy command runs in the
    // same RunCommands, before a MainLoop pass could have dealt with "a".
    Core().QueueSetStateLevel("b", "decor", "scene", "");
    c.destroy(Core());
    Core().RunCommands();
    EXPECT_EQ(Core().GetLevelToDeactivate(), nullptr) << c.why;
    // Destroying a level may unactivate it as well, so those records are dropped and only a call
    // made by the following pass counts.
    Calls().clear();
    Core().MainLoop();
    for (const std::string& call : Calls()) {
      EXPECT_NE(call, "a:unactivate") << c.why;
    }
  }
}

TEST_F(CoreLevelTest, DestroyCommandsActOnlyWhileALevelIsCurrent) {
  Core().QueueLoadLevel("a.lvl");
  Core().QueueLoadLevel("b.lvl");
  // Both levels are loaded but neither was selected, so these two commands must leave the count at
  // 2.
  Core().QueueDestroyLevel("a");
  Core().QueueDestroyAllLevels();
  Core().RunCommands();
  EXPECT_EQ(Core().GetLevelCount(), 2u) << "nothing current, nothing destroyed";

  // An unknown name is still reported although no level is current.
  Core().QueueDestroyLevel("zz");
  Core().RunCommands();
  EXPECT_TRUE(Logged("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !"));
}

TEST_F(CoreLevelTest, DestroyingByNameAndAllWhileALevelIsCurrent) {
  LoadAndSelect({"a", "b", "c"});
  Core().QueueDestroyLevel("b");
  Core().RunCommands();
  EXPECT_EQ(Calls(), (Strings{"b:unactivate", "b:destroyDecors", "b:delete"}));
  EXPECT_TRUE(Core().IsLevelCurrent()) << "another level went";

  Core().QueueDestroyLevel("a");
  Core().RunCommands();
  EXPECT_FALSE(Core().IsLevelCurrent()) << "the current one went";
  EXPECT_EQ(Core().GetLevelCount(), 1u);

  // Destroying "a" left no level current, and destroying all acts only while one is, so "c" is
  // selected first in the same queue.
  Core().QueueSetStateLevel("c", "decor", "scene", "");
  Core().QueueDestroyAllLevels();
  Calls().clear();
  Core().RunCommands();
  // Destroying all leaves out the destroyDecors step that destroying by name goes through.
  EXPECT_EQ(Calls(), (Strings{"c:unactivate", "c:delete"}));
  EXPECT_EQ(Core().GetLevelCount(), 0u);
  EXPECT_FALSE(Core().IsLevelCurrent());
}

// A level that notes, as it is deleted, which level the core calls current.
class WatchingLevel : public FakeLevel {
 public:
  using FakeLevel::FakeLevel;
  // Runs before the FakeLevel destructor, so the core is asked while the level is still listed as
  // alive. GetCore() must still give a core at this point.
  ~WatchingLevel() override { CurrentSeen().push_back(GetCore()->GetCurLevel()); }
  static std::vector<const CLevel*>& CurrentSeen() {
    static std::vector<const CLevel*> seen;
    return seen;
  }
  static bool Load(const std::string& file, std::string& name, CLevel*& level) {
    // Without ".lvl" the search gives npos and substr keeps the whole text, so unlike
    // LoadFakeLevel this loader never fails. It also records no load call.
    name = file.substr(0, file.find(".lvl"));
    level = new WatchingLevel(name, file);
    return true;
  }
};

TEST_F(CoreLevelTest, ADeletedLevelIsNoLongerCurrentWhileItGoes) {
  struct Case {
    const char* why;
    std::function<void(CCore&)> destroy;
  };
  const Case cases[] = {
      {"destroyed by name", [](CCore& core) { core.QueueDestroyLevel("a"); }},
      {"destroyed with all", [](CCore& core) { core.QueueDestroyAllLevels(); }},
  };
  // Replaces the loader installed by SetUp; TearDown removes it, and the next SetUp installs the
  // usual one again.
  CLevel::SetLoader(WatchingLevel::Load);
  for (const Case& c : cases) {
    MakeCore();
    LoadAndSelect({"a", "b"});
    // Emptied after the set-up, so that only deletions caused by the destroy command are judged.
    WatchingLevel::CurrentSeen().clear();
    c.destroy(Core());
    Core().RunCommands();
    // Without this check an empty list would let the loop below pass without having compared
    // anything.
    ASSERT_FALSE(WatchingLevel::CurrentSeen().empty()) << c.why;
    for (const CLevel* current : WatchingLevel::CurrentSeen()) EXPECT_EQ(current, nullptr) << c.why;
  }
}

TEST_F(CoreLevelTest, CurrentNamesAndObjectsReportWhatIsMissing) {
  EXPECT_EQ(Core().GetCurLevelName(), nullptr);
  EXPECT_EQ(Core().GetCurSceneName(), nullptr);
  EXPECT_TRUE(Logged("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !"));
  EXPECT_TRUE(Logged("Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !"));
  EXPECT_EQ(Core().GetCurScenePtr(), nullptr);
  EXPECT_FALSE(Core().SetCurDecor("x"));
  EXPECT_TRUE(Logged("Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !"));
  EXPECT_FALSE(Core().SetCurScene("x"));

  LoadAndSelect({"a"});
  FakeLevel* level = Level("a");
  EXPECT_EQ(Core().GetCurDecorName(), nullptr) << "the level is not active yet";
  // Set by hand in place of the MainLoop pass that would make the level active through
  // SetCurDecor.
  level->active = true;
  EXPECT_EQ(Core().GetCurScenePtr(), &level->decor.scene);
  level->decor.active = false;
  // Cleared so that the message looked for next must come from the call in between.
  LogLines().clear();
  EXPECT_EQ(Core().GetCurScenePtr(), nullptr);
  EXPECT_TRUE(Logged("Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !"));
  EXPECT_EQ(Core().GetCurSceneName(), nullptr);
  // An inactive decor still gives its name as long as the level is active; only the lookup of the
  // scene depends on the decor's flag.
  EXPECT_STREQ(Core().GetCurDecorName(), "decor");
}

TEST_F(CoreLevelTest, TheZoneSequenceTurnsSwitchesPlaysAndWaitsForTheMovie) {
  LoadAndSelect({"a"});
  // Uses up the switch left by LoadAndSelect, so that the first frame below goes to the zone
  // sequence.
  Core().MainLoop();
  // Holds the sequence at its waiting step until the test declares the view stable.
  Level("a")->decor.scene.stable = false;
  Core().StartZoneGoto("d2", "s2", "v2", "door.zvf", "toDoor");

  int frames = 0;
  RunFrame(), ++frames;  // turn
  EXPECT_EQ(Calls().back(), "scene:turn toDoor 1");
  RunFrame(), ++frames;  // the view still turns
  RunFrame(), ++frames;
  Level("a")->decor.scene.stable = true;
  RunFrame(), ++frames;  // stable
  RunFrame(), ++frames;  // switch requested
  EXPECT_TRUE(Core().IsSwitchPending());
  // MainLoop returns 1 here, so RunFrame leaves before ZoneGotoStep and the sequence does not
  // advance in this frame.
  RunFrame(), ++frames;  // the switch; the frame ends there
  EXPECT_EQ(Core().GetPendingDecor(), "d2");
  RunFrame(), ++frames;  // the movie is queued
  // The movie queued by the step of the frame before is started by RunCommands, after which
  // RunFrame returns early because a video plays.
  RunFrame(), ++frames;  // and plays
  EXPECT_TRUE(Core().IsVideoPlaying());
  RunFrame(), ++frames;
  EXPECT_TRUE(Core().IsZoneGotoRunning()) << "waits for the movie";
  // Handled by the next RunCommands; once no video plays, RunFrame reaches ZoneGotoStep again and
  // the sequence can finish.
  Core().QueueVideoEnd();
  while (Core().IsZoneGotoRunning() && frames < 20) RunFrame(), ++frames;
  EXPECT_FALSE(Core().IsZoneGotoRunning());
  EXPECT_GE(frames, 6);
}

TEST_F(CoreLevelTest, TheZoneSequenceWithoutASceneTurnsNothingAndGoesOn) {
  const struct {
    const char* why;
    void (*lose)(FakeLevel&);  // null: no level at all
    bool reported;              // the missing scene is logged
  } cases[] = {
      {"no level is current", nullptr, false},
      {"the level is not active", [](FakeLevel& level) { level.active = false; }, false},
      {"the level has no decor", [](FakeLevel& level) { level.hasDecor = false; }, false},
      {"the decor is not active", [](FakeLevel& level) { level.decor.active = false; }, true},
      {"the decor has no scene", [](FakeLevel& level) { level.decor.hasScene = false; }, true},
  };
  for (const auto& c : cases) {
    // A fresh core for each case, so no level, movie or pending place is carried over from the one
    // before.
    MakeCore();
    if (c.lose != nullptr) {
      LoadAndSelect({"a"});
      Core().MainLoop();  // the switch
      Level("a")->decor.scene.stable = false;  // a scene, were it found, would hold the sequence
      c.lose(*Level("a"));
    }
    Calls().clear();
    LogLines().clear();
    Core().StartZoneGoto("d2", "s2", "v2", "door.zvf", "toDoor");
    // Turn, no view to wait for, switch request, the switch's own frame,
    // movie queued, movie playing.
    for (int frame = 0; frame < 6; ++frame) RunFrame();
    EXPECT_TRUE(Core().IsVideoPlaying()) << c.why;
    EXPECT_TRUE(Core().IsZoneGotoRunning()) << c.why << ": waits for the movie";
    Core().QueueVideoEnd();
    // The frame limit makes a sequence that never ends fail the check below instead of looping for
    // ever.
    for (int frame = 0; frame < 3 && Core().IsZoneGotoRunning(); ++frame) RunFrame();
    EXPECT_FALSE(Core().IsZoneGotoRunning()) << c.why;
    for (const std::string& call : Calls()) {
      EXPECT_EQ(call.find(":turn"), std::string::npos) << c.why;
    }
    EXPECT_EQ(Core().GetPendingDecor(), "d2") << c.why;
    // The lookup logs only once it has an active level with a decor and then finds that decor
    // inactive or without a scene; the three earlier gaps stay silent.
    EXPECT_EQ(Logged("GetCurScenePtr"), c.reported) << c.why;
  }
}

TEST_F(CoreLevelTest, TransitionsComeFromTheGameAndEndThroughIt) {
  EXPECT_FALSE(Core().IsTransitionRunning());
  Core().StartTransition(25);
  EXPECT_TRUE(Core().IsTransitionRunning());
  EXPECT_TRUE(Core().SetStateTransition(3));
  Core().EndTransition();
  EXPECT_FALSE(Core().IsTransitionRunning());
  // The state change leaves no text because the fake ignores SetState, so just the start and the
  // end are listed.
  EXPECT_EQ(Calls(), (Strings{"transition:start 25", "transition:end 25"}));
  // A bare CCore, not registered as the instance, shows the behaviour without TestCore's factory:
  // the start request leaves no transition running.
  CCore plain;
  plain.StartTransition(1);
  EXPECT_FALSE(plain.IsTransitionRunning()) << "the base factory makes none";
}

}  // namespace
}  // namespace coretest
