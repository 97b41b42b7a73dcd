// The road of a click through the whole engine: a button pressed on the
// headless input reaches the core's button flags, the current scene updates
// its zone under the mouse, the zone asks the scene's script and the core
// switches to the zone's target scene; the cursor follows the zones and the
// decor's ambience plays on the decor's sound manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/InputDispatch.h"
#include "platform/system/Random.h"
#include "platform/sprite/SpriteWriter.h"
#include "scene/Decor.h"
#include "scene/LevelStreamWriter.h"
#include "scene/ZoneItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/JpegMaker.h"
#include "tests/gameboot/HeadlessGame.h"
#include "tests/sound/SoundFixtures.h"

namespace gameboot {
namespace {

// Built from the iterator range, so zero bytes inside a picture or a wave are kept and do not end
// the string.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One 4 by 4 frame, its 16 pixels all `colour`. A failed write is reported by the EXPECT, yet
// whatever is in `file` is still returned.
std::string Cursor(uint32_t colour) {
  plat::SpriteFrame frame;
  frame.image = {4, 4, std::vector<uint32_t>(16, colour)};
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(plat::WriteSpriteFile({frame}, file, error)) << error;
  return Bytes(file);
}

// The corners are x, y, z triples of a square of side 100 with its top at y 100. A `left` of 100
// covers x 100 to 200, so a click at (150, 150) hits it; a `left` of 300 is hit at (350, 150).
LevelItemDesc Zone(const std::string& name, float left, const std::string& target) {
  ZoneDesc zone;
  zone.zone = name;
  zone.points = {left, 100, 0, left + 100, 100, 0, left + 100, 200, 0, left, 200, 0};
  zone.level = "House";
  zone.decor = "Hall";
  zone.scene = target;
  return {name, "CZoneItem", LevelStreamWriter::EncodeZone(zone)};
}

// The picture's path is derived from the scene's name: "Entry" needs Jpg\Entry.jpg among the game
// files.
LevelSceneDesc FixedScene(const std::string& name, const std::string& script, LevelItemDesc zone) {
  LevelSceneDesc scene;
  scene.type = 2;
  scene.name = name;
  scene.script = script;
  scene.items.push_back({name, "CFixedViewItem", LevelStreamWriter::EncodeFixedView({name, "Jpg\\" + name + ".jpg"})});
  scene.items.push_back(std::move(zone));
  return scene;
}

// A scene script that records what its zones report.
std::string SceneScript(const std::string& table) {
  // `heard` is shared by both scenes' scripts, and `heard or ''` keeps the earlier reports when
  // the second script is loaded. Each report is the zone's name, the over flag, the click flag and
  // a semicolon: "ToKitchen10;" means under the mouse but not clicked.
  return table + " = {}\nfunction " + table + ".Initialize() end\nfunction " + table +
         ".UnInitialize() end\nheard = heard or ''\nfunction " + table +
         ".ZoneClicNotify(zone, over, click)\n  heard = heard .. zone .. over .. click .. ';'\n  return 1\nend\n";
}

class ZoneClickGame : public HeadlessGame {
 protected:
  // Lays out the whole game on disk but does not boot it, so each test, or each run of a replay,
  // calls Boot itself.
  void SetUp() override {
    HeadlessGame::SetUp();
    WriteConfig();
    LevelDesc level;
    level.name = "House";
    LevelDecorDesc hall;
    hall.name = "Hall";
    hall.scenes.push_back(FixedScene("Entry", "Scp\\Entry.scp", Zone("ToKitchen", 100, "Kitchen")));
    hall.scenes.push_back(FixedScene("Kitchen", "Scp\\Kitchen.scp", Zone("ToEntry", 300, "Entry")));
    // `back()` is the Kitchen, pushed last, so the bird belongs to that scene alone, while the
    // wind belongs to the decor that both scenes share.
    hall.scenes.back().ambience.push_back({"sfx\\bird.wav", 100, 0, 0, 30, 0});
    hall.ambience.push_back({"sfx\\wind.wav", 100, 0, 0, 100, 0});
    level.decors.push_back(hall);
    AddGameFile("Lvl\\House.lvl", LevelStreamWriter::Write(level));
    AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
    // Slots 8 and 9 are the ones the tests expect from the cursor checks. The level is loaded
    // before SetStateLevel names a scene in it.
    AddGameFile("Scp\\Interface.scp",
                "INTERFACE = {}\n"
                "function INTERFACE.Initialize()\n"
                "  SetCursor(8, 'Spr\\\\Arrow.spr')\n  SetCursor(9, 'Spr\\\\Hand.spr')\n"
                "  LoadLevel('Lvl\\\\House.lvl')\n  SetStateLevel('House', 'Hall', 'Entry', '')\n"
                "end\n"
                "function INTERFACE.UnInitialize() end\n"
                "function INTERFACE.Update(time) return 1 end\n");
    AddGameFile("Scp\\Entry.scp", SceneScript("ENTRY"));
    AddGameFile("Scp\\Kitchen.scp", SceneScript("KITCHEN"));
    AddGameFile("Txt\\TW9.bin", TextTable({{1, "Zones"}}));
    AddGameFile("Spr\\Arrow.spr", Cursor(0xFFFFFFFF));
    AddGameFile("Spr\\Hand.spr", Cursor(0xFFFF0000));
    // A patterned picture here and a flat colour for the Kitchen make the frame hashes of the two
    // scenes differ.
    AddGameFile("Jpg\\Entry.jpg", Bytes(MakeJpeg(64, 48, [](int x, int y) { return Quadrants(x, y, 64, 48); })));
    AddGameFile("Jpg\\Kitchen.jpg", Bytes(MakeJpeg(64, 48, [](int, int) { return 0x808000u; })));
    AddGameFile("Sfx\\Wind.wav", Bytes(PcmWave(Sine(2205, 1, 300, 22050, 6000), 1, 22050)));
    AddGameFile("Sfx\\Bird.wav", Bytes(PcmWave(Sine(2205, 1, 2000, 22050, 6000), 1, 22050)));
    BuildDataFolder();
  }

  // Runs no frame itself; callers run some before they look at the cursor or the zone's reports.
  void MoveMouse(int x, int y) {
    Game().GetScriptManager()->DoString(("SetMousePos(" + std::to_string(x) + ", " + std::to_string(y) + ")").c_str());
  }
  // The frame before the press lets the zone find the mouse over it first; the frames after the
  // release leave time for the scene switch and its transition.
  void Click(int x, int y) {
    MoveMouse(x, y);
    RunFrames(1);
    m_input->PushButton(0, true);
    RunFrames(1);
    m_input->PushButton(0, false);
    RunFrames(5);
    FinishTransition();
  }
  // Reading empties the record, so each call returns only what was reported since the last one.
  // The text comes back in the quotes ScriptValue puts around a string.
  std::string Heard() {
    const std::string heard = ScriptValue("heard");
    Game().GetScriptManager()->DoString("heard = ''");
    return heard;
  }
};

TEST_F(ZoneClickGame, AClickOnAZoneRunsItsScriptAndTheCoreSwitchesScene) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(10);
  FinishTransition();
  ASSERT_EQ(CurrentScene(), "Entry");
  MoveMouse(20, 20);
  RunFrames(2);
  EXPECT_EQ(Game().GetCurCursorSlot(), 8) << "the fixed view's neutral cursor";
  // Drops the reports made while starting, so that the exact comparisons below begin from an empty
  // record.
  Heard();

  MoveMouse(150, 150);
  RunFrames(2);
  EXPECT_EQ(Game().GetCurCursorSlot(), 9) << "the zone cursor on hover";
  // Compared whole, so the number and the order of the reports are pinned too: over, off, over
  // again, none with a click.
  EXPECT_EQ(Heard(), "'ToKitchen10;ToKitchen00;ToKitchen10;'");
  MoveMouse(20, 20);
  RunFrames(2);
  EXPECT_EQ(Game().GetCurCursorSlot(), 8) << "and back on leave";
  EXPECT_EQ(Heard(), "'ToKitchen00;'");

  Click(150, 150);
  EXPECT_EQ(CurrentScene(), "Kitchen");
  // Searched rather than compared whole, because Click also runs frames in which the mouse merely
  // hovers.
  EXPECT_NE(Heard().find("ToKitchen11;"), std::string::npos);

  CDecor* decor = Game().GetCurDecorPtr();
  ASSERT_NE(decor, nullptr);
  ASSERT_NE(decor->GetSoundManager(), nullptr);
  EXPECT_TRUE(decor->GetSoundManager()->IsSndPlaying("sfx\\wind.wav")) << "the decor's ambience loops";

  Click(350, 150);
  EXPECT_EQ(CurrentScene(), "Entry") << "the kitchen's zone leads back";
}

TEST_F(ZoneClickGame, TheGameCommandSwitchesTheNeutralCursorForZonesLeadingNowhere) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(10);
  // The zone is created directly from load data, outside the level, with only its name and a
  // target decor of "UNKNOW".
  ZoneLoadData nowhere;
  nowhere.zoneName = "Wall";
  nowhere.targetDecor = "UNKNOW";
  std::unique_ptr<CItem> zone(CZoneItem::Creater(&nowhere, Game().GetCurScenePtr()));
  ASSERT_NE(zone, nullptr);
  const auto& wall = static_cast<const CZoneItem&>(*zone);
  EXPECT_EQ(wall.GetCursor(), 9);
  Game().Command("SetHandleIsolatedZone", "1");
  // The same zone object answers differently after the command, so the setting takes effect on
  // zones that already exist.
  EXPECT_EQ(wall.GetCursor(), 8);
  Game().Command("SETHANDLEISOLATEDZONE", "0");
  EXPECT_EQ(wall.GetCursor(), 9);
}

// What a run showed: the scene and the picture of every frame, and the frames
// at which the kitchen's bird started to sing.
struct GameRun {
  std::vector<std::string> scenes;
  std::vector<uint64_t> pictures;
  std::vector<int> birdStarts;
  // Compares all three lists, so two equal runs agree in the scene and the picture of every
  // recorded frame.
  bool operator==(const GameRun&) const = default;
};

class ReplayedZoneClicks : public ZoneClickGame {
 protected:
  // The same clicks, with the game's generator seeded once the level runs.
  GameRun Play(uint32_t seed) {
    GameRun run;
    if (!Boot()) {
      // ASSERT macros need a function returning void, so the failure is added by hand and an empty
      // run is returned.
      ADD_FAILURE() << Game().GetCreateError();
      return run;
    }
    RunFrames(10);
    FinishTransition();
    // Seeded after the start has settled and just before the click into the Kitchen, so random
    // draws made while booting cannot shift the sequence.
    plat::SharedRandom().Seed(seed);
    Click(150, 150);
    bool singing = false;
    for (int frame = 0; frame < 240; ++frame) {
      // The frames run inside Click are not recorded; the entry for frame 200 is taken after the
      // way back has been clicked.
      if (frame == 200) Click(350, 150);
      RunFrames(1);
      run.scenes.push_back(CurrentScene());
      run.pictures.push_back(FrameHash());
      CDecor* decor = Game().GetCurDecorPtr();
      const bool now = decor != nullptr && decor->GetSoundManager() != nullptr &&
                       decor->GetSoundManager()->HasSound("sfx\\bird.wav") &&
                       decor->GetSoundManager()->IsSndPlaying("sfx\\bird.wav");
      // Only the change from silent to playing counts: a song heard in frames 4 to 6 is recorded
      // once, as 4.
      if (now && !singing) run.birdStarts.push_back(frame);
      singing = now;
    }
    Restart();
    return run;
  }
};

TEST_F(ReplayedZoneClicks, TheSameClicksAndSeedGiveTheSameScenesPicturesAndAmbienceTwice) {
  const GameRun first = Play(7);
  const GameRun second = Play(7);
  const GameRun other = Play(12345);
  EXPECT_EQ(first, second);
  // Being an ASSERT, it also stops the test on an empty run, before `front()` and `back()` are
  // called on its lists.
  ASSERT_GE(first.birdStarts.size(), 5u) << "a 30% chance each frame it is silent";
  EXPECT_NE(first.birdStarts, other.birdStarts) << "the generator decides when the bird sings";
  EXPECT_EQ(first.scenes.front(), "Kitchen");
  EXPECT_EQ(first.scenes.back(), "Entry");
  EXPECT_NE(first.pictures.front(), first.pictures.back()) << "each scene shows its own picture";
  // The return click falls in frame 200, so starts up to frame 205 are tolerated and none from 206
  // to 239.
  EXPECT_LT(first.birdStarts.back(), 206) << "the kitchen's ambience stops when the scene is left";
}

}  // namespace
}  // namespace gameboot
