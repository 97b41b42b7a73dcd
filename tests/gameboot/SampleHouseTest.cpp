// The sample game's house: Return on the title screen loads the level, the
// mouse goes through the input task to the zones of the fixed-view scenes,
// and a click on a door runs the scene's script and moves the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Core.h"
#include "game/LevelNames.h"
#include "display/InputDispatch.h"
#include "render3d/Mesh3D.h"
#include "render3d/Renderer3D.h"
#include "render3d/Scene3D.h"
#include "scene/Decor.h"
#include "scene/DissolveTransition.h"
#include "scene/TgaItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

// Inside the hall's door to the kitchen and the kitchen's door to the hall
// (screen pixels of the 640x480 screen), and outside both.
const CPoint kKitchenDoor{500, 250};
const CPoint kHallDoor{100, 250};
const CPoint kWall{320, 40};
// The kitchen's ambience names the sound by its file, in lower case.
const char* const kKitchenClock = "sfx\\click.wav";

TEST_F(SampleHouse, ReturnOnTheTitleScreenEntersTheHall) {
  EnterHouse();
  EXPECT_EQ(CurrentLevel(), "Sample");
  EXPECT_EQ(CurrentDecor(), "House");
  EXPECT_EQ(ScriptValue("SCENE_PATH"), "'Hall;'");
  EXPECT_EQ(ScriptValue("GetCurSceneName()"), "'Hall'");
}

// Pressed and released between two frames, as a quick tap often is.
TEST_F(SampleHouse, AReturnTappedWithinOneFrameEntersTheHall) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  PressKey(kScanReturn);
  ReleaseKey(kScanReturn);
  RunFrames(4);
  FinishTransition();
  EXPECT_EQ(CurrentScene(), "Hall");
}

TEST_F(SampleHouse, AClickOnADoorRunsTheScriptAndMovesToTheOtherRoom) {
  EnterHouse();
  MoveMouseTo(kKitchenDoor);
  EXPECT_EQ(ScriptValue("HOVERED"), "'KitchenDoor'") << "the hall's script hears the hover";
  EXPECT_EQ(CurrentScene(), "Hall") << "hovering moves nothing";
  Click();
  EXPECT_EQ(CurrentScene(), "Kitchen");
  EXPECT_EQ(ScriptValue("DOOR_PLAYS"), "1") << "the script played the door";
  EXPECT_EQ(ScriptValue("GetLastSceneName()"), "'Hall'");

  MoveMouseTo(kWall);
  Click();
  EXPECT_EQ(CurrentScene(), "Kitchen") << "a click on no zone moves nothing";
  MoveMouseTo(kHallDoor);
  Click();
  EXPECT_EQ(CurrentScene(), "Hall");
  EXPECT_EQ(ScriptValue("SCENE_PATH"), "'Hall;Kitchen;Hall;'");
  EXPECT_EQ(ScriptValue("DOOR_PLAYS"), "2");
}

// Over a door the cursor is the door cursor (slot 9) and the script hears
// the hover; off it, the fixed view puts back the arrow (slot 8).
// A mask picture the sample game lacks is drawn as its checkerboard, over
// the hall in every frame until a script destroys it.
TEST_F(SampleHouse, AScriptsMaskIsPaintedOverTheSceneEveryFrameUntilItIsDestroyed) {
  EnterHouse();
  RunFrames(1);
  const uint64_t hall = FrameHash();
  Game().GetScriptManager()->DoString("CreateMask('Tga\\\\NoMask.tga')");
  ASSERT_NE(Game().GetMask(), nullptr);
  EXPECT_EQ(Game().GetMask()->GetName(), "Mask");
  RunFrames(1);
  const uint64_t masked = FrameHash();
  EXPECT_NE(masked, hall);
  RunFrames(1);
  EXPECT_EQ(FrameHash(), masked) << "painted again in the next frame";
  Game().GetScriptManager()->DoString("DestroyMask()");
  EXPECT_EQ(Game().GetMask(), nullptr);
  RunFrames(1);
  EXPECT_EQ(FrameHash(), hall);
}

// The game's table names its one level; the title has no level.
TEST_F(SampleHouse, GetLevelNameGivesTheCurrentLevelsDisplayName) {
  ASSERT_TRUE(Boot());
  RunFrames(2);
  EXPECT_EQ(ScriptValue("GetLevelName()"), "nil") << "no level is current";
  FinishTransition();
  EnterFromTheTitle();
  EXPECT_EQ(CurrentLevel(), "Sample");
  EXPECT_EQ(ScriptValue("GetLevelName()"), "'The House'");
  EXPECT_EQ(LevelNameText("Sample"), LevelNameText("sAMPLE")) << "compared without regard to case";
  EXPECT_EQ(LevelNameText("Attic"), -1) << "a level the game does not name";
  EXPECT_EQ(LevelNameText(""), -1);
}

TEST_F(SampleHouse, TheCursorAndTheScriptFollowTheDoor) {
  EnterHouse();
  MoveMouseTo(kWall);
  EXPECT_EQ(Game().GetCurCursorSlot(), 8);
  MoveMouseTo(kKitchenDoor);
  EXPECT_EQ(ScriptValue("HOVERED"), "'KitchenDoor'");
  EXPECT_EQ(Game().GetCurCursorSlot(), 9);
  EXPECT_EQ(Game().GetCurCursor(), Game().FindCursor("Spr\\C_Door.spr"));
  MoveMouseTo(kWall);
  EXPECT_EQ(ScriptValue("HOVERED"), "nil");
  EXPECT_EQ(Game().GetCurCursorSlot(), 8);
}

// The player's place goes into the script globals and comes back from them.
TEST_F(SampleHouse, TheWarpStateBringsThePlayerBack) {
  EnterHouse();
  EXPECT_EQ(ScriptValue("GetLastDecorName()"), "''") << "the title screen had no decor";
  ASSERT_EQ(Game().GetScriptManager()->DoString("CurViewFOV = 7"), 0);
  EXPECT_EQ(ScriptValue("SaveWarpState()"), "0");
  EXPECT_EQ(ScriptValue("CurLevelFile"), "'Lvl\\Sample640.lvl'");
  EXPECT_EQ(ScriptValue("CurScene"), "'Hall'");
  EXPECT_EQ(ScriptValue("CurViewFOV"), "7") << "a fixed view has no camera to keep";
  MoveMouseTo(kKitchenDoor);
  Click();
  ASSERT_EQ(CurrentScene(), "Kitchen");
  EXPECT_EQ(ScriptValue("RestaureWarpState()"), "0");
  RunFrames(4);
  EXPECT_EQ(CurrentScene(), "Hall");
  EXPECT_EQ(ScriptValue("IsSmoothChangingView()"), "0");
  EXPECT_EQ(ScriptValue("DestroyAllLevelIm()"), "-1");
  EXPECT_EQ(ScriptValue("SetCameraView('North', 1)"), "0") << "a plain scene takes any view and turns nothing";
  EXPECT_EQ(ScriptValue("DestroyAllLevel()"), "0");
  RunFrames(2);
  EXPECT_EQ(CurrentLevel(), "");
  EXPECT_EQ(ScriptValue("GetCurSceneName()"), "nil");
}

// A change of room dissolves from the old room to the new one in 350 ms of
// game time: the hall first, then a mix, then the kitchen.
TEST_F(SampleHouse, ARoomChangeDissolvesFromTheOldRoomToTheNewOne) {
  EnterHouse();
  MoveMouseTo(kKitchenDoor);
  const uint64_t hall = FrameHash();
  m_input->PushButton(0, true);
  for (int frame = 0; frame < 10 && CurrentScene() == "Hall"; ++frame) RunFrames(1);
  m_input->PushButton(0, false);
  ASSERT_EQ(CurrentScene(), "Kitchen");
  auto* dissolve = dynamic_cast<CDissolveTransition*>(Game().GetTransition());
  ASSERT_NE(dissolve, nullptr) << "the switch started a dissolve";
  EXPECT_EQ(dissolve->GetDuration(), 350);

  RunFrames(1);
  EXPECT_EQ(dissolve->GetProgress(), 0.0f);
  EXPECT_EQ(FrameHash(), hall) << "the first frame after the switch shows the hall";
  RunFrames(1, 0.175);
  const uint64_t mix = FrameHash();
  EXPECT_NE(mix, hall);
  RunFrames(1, 0.2);
  EXPECT_FALSE(Game().IsTransitionRunning()) << "done after its 350 ms";
  EXPECT_NE(FrameHash(), hall);
  EXPECT_NE(FrameHash(), mix);
}

// The same input, replayed by a fresh game, walks the same rooms, presents
// the same frames and hears the kitchen's clock at the same moments: the
// ambience draws its chances from the generator the game seeds.
TEST_F(SampleHouse, TheSameInputGivesTheSamePathFramesAndSoundTwice) {
  struct Walk {
    std::vector<std::string> path;
    std::vector<uint64_t> frames;
    std::vector<int> clock;  // frames in which the kitchen's clock sounds
    std::vector<int16_t> sound;
  };
  auto walk = [this] {
    Walk walk;
    EnterHouse();
    for (CPoint door : {kKitchenDoor, kHallDoor, kWall, kKitchenDoor}) {
      MoveMouseTo(door);
      Click();
      walk.path.push_back(CurrentScene());
      walk.frames.push_back(FrameHash());
    }
    TakeSound();
    CSoundManagerEx* kitchen = Game().GetCurDecorPtr()->GetSoundManager();
    for (int frame = 0; frame < 300; ++frame) {  // five seconds in the kitchen
      RunFrames(1);
      if (kitchen->IsSndPlaying(kKitchenClock)) walk.clock.push_back(frame);
    }
    walk.sound = TakeSound();
    return walk;
  };
  const Walk first = walk();
  Restart();
  MousePosition = {0, 0};
  const Walk second = walk();
  EXPECT_EQ(first.path, (std::vector<std::string>{"Kitchen", "Hall", "Hall", "Kitchen"}));
  EXPECT_NE(first.frames[0], first.frames[1]) << "the kitchen and the hall show their own pictures";
  EXPECT_FALSE(first.clock.empty());
  EXPECT_LT(first.clock.size(), 300u) << "the clock sounds by chance, not all the time";
  EXPECT_EQ(first.clock, second.clock);
  EXPECT_EQ(first.path, second.path);
  EXPECT_EQ(first.frames, second.frames);
  EXPECT_TRUE(first.sound == second.sound);
}

// The house's decor loads its 3D room (made at build time by dbtool from a
// generated OBJ file) into the renderer; the dining room draws it.
TEST_F(SampleHouse, TheHousesRoomIsLoadedAsA3DScene) {
  EnterHouse();
  const CScene3D* room = GetCore()->GetRenderer()->FindScene("House");
  ASSERT_NE(room, nullptr);
  std::vector<std::string> meshes;
  for (const CSceneNode& node : room->meshNodes) {
    if (node.mesh != nullptr) meshes.push_back(node.mesh->name);
  }
  EXPECT_EQ(meshes, (std::vector<std::string>{"Leg1", "Leg2", "Leg3", "Leg4", "Pane", "Room", "Table", "Vase"}));
  const CMesh3D& vase = *room->meshNodes.back().mesh;
  EXPECT_EQ(vase.faceCount, 14u);
  ASSERT_EQ(vase.materials.size(), 1u);
  ASSERT_NE(vase.materials[0], nullptr);
  EXPECT_EQ(vase.materials[0]->name, "Glaze");
  // The pane's see-through texture makes it drawn blended, after the rest.
  const CMaterial* glass = GetCore()->GetRenderer()->FindMaterial("Glass");
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->flags & MATERIAL_TINTED, MATERIAL_TINTED);
  EXPECT_NE(glass->texture, nullptr);
  const CMaterial* floor = GetCore()->GetRenderer()->FindMaterial("Floor");
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(floor->textureEntry, nullptr);
  CDirectDrawSurface& boards = floor->textureEntry->surface;
  ASSERT_TRUE(boards.IsCreated());
  CSurfaceLock lock(boards, SURFACE_LOCK_READ);
  // The stand-in checkerboard starts with a white pixel, the boards with a
  // dark seam.
  EXPECT_NE(*reinterpret_cast<const uint16_t*>(boards.Row(0)), 0xFFFF);
}

}  // namespace
}  // namespace gameboot
