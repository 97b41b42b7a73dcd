// The road of a click through the whole engine: a button pressed on the
// headless input reaches the core's button flags, the current scene updates
// its zone under the mouse, the zone asks the scene's script and the core
// switches to the zone's target scene; the cursor follows the zones and the
// decor's ambience plays on the decor's sound manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/InputDispatch.h"
#include "platform/sprite/SpriteWriter.h"
#include "scene/Decor.h"
#include "scene/LevelStreamWriter.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/JpegMaker.h"
#include "tests/gameboot/HeadlessGame.h"
#include "tests/sound/SoundFixtures.h"

namespace gameboot {
namespace {

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Cursor(uint32_t colour) {
  plat::SpriteFrame frame;
  frame.image = {4, 4, std::vector<uint32_t>(16, colour)};
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(plat::WriteSpriteFile({frame}, file, error)) << error;
  return Bytes(file);
}

LevelItemDesc Zone(const std::string& name, float left, const std::string& target) {
  ZoneDesc zone;
  zone.zone = name;
  zone.points = {left, 100, 0, left + 100, 100, 0, left + 100, 200, 0, left, 200, 0};
  zone.level = "House";
  zone.decor = "Hall";
  zone.scene = target;
  return {name, "CZoneItem", LevelStreamWriter::EncodeZone(zone)};
}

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
  return table + " = {}\nfunction " + table + ".Initialize() end\nfunction " + table +
         ".UnInitialize() end\nheard = heard or ''\nfunction " + table +
         ".ZoneClicNotify(zone, over, click)\n  heard = heard .. zone .. over .. click .. ';'\n  return 1\nend\n";
}

class ZoneClickGame : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    WriteConfig();
    LevelDesc level;
    level.name = "House";
    LevelDecorDesc hall;
    hall.name = "Hall";
    hall.scenes.push_back(FixedScene("Entry", "Scp\\Entry.scp", Zone("ToKitchen", 100, "Kitchen")));
    hall.scenes.push_back(FixedScene("Kitchen", "Scp\\Kitchen.scp", Zone("ToEntry", 300, "Entry")));
    hall.ambience.push_back({"sfx\\wind.wav", 100, 0, 0, 100, 0});
    level.decors.push_back(hall);
    AddGameFile("Lvl\\House.lvl", LevelStreamWriter::Write(level));
    AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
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
    for (const char* name : {"Jpg\\Entry.jpg", "Jpg\\Kitchen.jpg"}) {
      AddGameFile(name, Bytes(MakeJpeg(64, 48, [](int x, int y) { return Quadrants(x, y, 64, 48); })));
    }
    AddGameFile("Sfx\\Wind.wav", Bytes(PcmWave(Sine(2205, 1, 300, 22050, 6000), 1, 22050)));
    BuildDataFolder();
  }

  void MoveMouse(int x, int y) {
    Game().GetScriptManager()->DoString(("SetMousePos(" + std::to_string(x) + ", " + std::to_string(y) + ")").c_str());
  }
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
  Heard();

  MoveMouse(150, 150);
  RunFrames(2);
  EXPECT_EQ(Game().GetCurCursorSlot(), 9) << "the zone cursor on hover";
  EXPECT_EQ(Heard(), "'ToKitchen10;ToKitchen00;ToKitchen10;'");
  MoveMouse(20, 20);
  RunFrames(2);
  EXPECT_EQ(Game().GetCurCursorSlot(), 8) << "and back on leave";
  EXPECT_EQ(Heard(), "'ToKitchen00;'");

  MoveMouse(150, 150);
  RunFrames(1);
  m_input->PushButton(0, true);
  RunFrames(1);
  m_input->PushButton(0, false);
  RunFrames(5);
  FinishTransition();
  EXPECT_EQ(CurrentScene(), "Kitchen");
  EXPECT_NE(Heard().find("ToKitchen11;"), std::string::npos);

  CDecor* decor = Game().GetCurDecorPtr();
  ASSERT_NE(decor, nullptr);
  ASSERT_NE(decor->GetSoundManager(), nullptr);
  EXPECT_TRUE(decor->GetSoundManager()->IsSndPlaying("sfx\\wind.wav")) << "the decor's ambience loops";

  MoveMouse(350, 150);
  RunFrames(1);
  m_input->PushButton(0, true);
  RunFrames(1);
  m_input->PushButton(0, false);
  RunFrames(5);
  EXPECT_EQ(CurrentScene(), "Entry") << "the kitchen's zone leads back";
}

}  // namespace
}  // namespace gameboot
