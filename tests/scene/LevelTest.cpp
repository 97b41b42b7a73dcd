/*
 * Takes levels through their whole life: a text is parsed, written as stream bytes, put where the
 * engine finds its files, and loaded either by CLevel::Load or by the core's queued command.
 * Except in the test of the engine's own kinds, the items made are RecordingItem objects, which
 * add what happens to them to one shared list, Seen(). Tests clear that list right before the step
 * they study and compare it afterwards, so the order of updates, drawing and deletion can be read
 * off. Loading makes records only; items appear when a scene becomes current, which needs an
 * active decor, so level, decor and scene are set in that order.
 */
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "core/Core.h"
#include "math3d/Frame3D.h"
#include "render3d/DbScene.h"
#include "scene/Decor.h"
#include "scene/LevelStream.h"
#include "scene/LevelStreamText.h"
#include "scene/Scene.h"
#include "scene/WarpScene.h"
#include "tests/scene/SceneItemFixture.h"

namespace {

// What the test items saw, in order: "update a", "paint b", "delete c".
std::vector<std::string>& Seen() {
  // Made at first use and kept until the program ends, so entries would carry over from one test
  // to the next if SetUp did not clear them.
  static std::vector<std::string> seen;
  return seen;
}

// An item of any kind code; its stream data is two strings, its name and
// its kind code in decimal (the text form writes it as a fixed view's).
class RecordingItem : public CSceneItem {
 public:
  explicit RecordingItem(int kind) : CSceneItem(kind) {}
  // The name can still be read here, because the base class part of the object is destroyed after
  // this body has run.
  ~RecordingItem() override { Seen().push_back("delete " + m_name); }
  void Release() override {}
  void OnPaint() override { Seen().push_back("paint " + m_name); }
  int Update(int ms) override {
    // The entry includes the hover key as it stands at that moment, so the list also shows whether
    // the key was empty when the item's turn came.
    Seen().push_back("update " + m_name + (GetCore()->GetHoverKey().empty() ? "" : " after " + GetCore()->GetHoverKey()));
    // The first item claims the hover key, as a zone under the mouse does.
    if (GetCore()->GetHoverKey().empty()) GetCore()->GetHoverKey() = "ZCN" + m_name;
    return CItem::Update(ms);
  }
  bool HitTest(float, float) override { return false; }
  void Refresh() override {}
};

struct RecordingData {
  std::string name;
  std::string kind;
};

bool LoadRecording(int handle, void** data) {
  // Handed over through *data before reading, so the caller holds the record even if one of the
  // strings turns out to be cut.
  auto* record = new RecordingData;
  *data = record;
  // The name has to be read before the kind, in the order in which a fixed view's name and picture
  // are written. A failed first read skips the second.
  return LevelStream::ReadString(handle, record->name) && LevelStream::ReadString(handle, record->kind);
}

CItem* CreateRecording(void* data, void*) {
  const auto* record = static_cast<RecordingData*>(data);
  // The word "none" lets a test ask for a creater that makes nothing. Other text must be a decimal
  // number, since std::stoi throws when it finds no digits.
  if (record->kind == "none") return nullptr;
  auto* item = new RecordingItem(std::stoi(record->kind));
  item->Init(record->name, 0, 0, 0, 0);
  return item;
}

void DestroyRecording(void* data, void*) { delete static_cast<RecordingData*>(data); }

// An item line of the test kind: `fixedview` writes the two strings it reads.
std::string Item(const std::string& name, int kind) {
  // Item("a", 18) writes the picture "18", which CreateRecording turns back into an item of kind
  // code 18.
  return "    fixedview \"" + name + "\" picture \"" + std::to_string(kind) + "\"\n";
}

class LevelTest : public scenetest::SceneItemFixture {
 protected:
  void SetUp() override {
    SceneItemFixture::SetUp();
    // The test kind takes the fixed view's name: the text form writes it.
    CItem::ClearLoaders();
    // The registry refuses a kind name it already holds, so this works reliably only after the
    // loaders have been cleared.
    CItem::AddLoader("CFixedViewItem", LoadRecording, CreateRecording, DestroyRecording, 8);
    Seen().clear();
  }
  // The levels free their items' data through the registry, which the
  // fixture empties.
  void TearDown() override {
    core->DestroyLevels();
    SceneItemFixture::TearDown();
  }

  // A failed ASSERT in here leaves just this function; the test that called it carries on and
  // would then miss the file.
  void WriteLevel(const std::string& file, const std::string& text) {
    LevelDesc level;
    std::string error;
    ASSERT_TRUE(LevelStreamText::Parse(text, level, error)) << error;
    Put(file, LevelStreamWriter::Write(level));
  }
  // Checks the result against what the test expects and, on success, that the reported name is the
  // level's own. The returned unique_ptr owns the level, so tests that use this helper keep it
  // apart from the core's levels.
  std::unique_ptr<CLevel> Load(const std::string& file, bool expected = true) {
    std::string name;
    CLevel* level = nullptr;
    EXPECT_EQ(CLevel::Load(file, name, level), expected) << file;
    if (expected) {
      EXPECT_EQ(name, level != nullptr ? level->GetName() : "");
    }
    return std::unique_ptr<CLevel>(level);
  }
  // Loads the level through the core's commands and makes it current.
  CLevel* LoadIntoCore(const std::string& file, const std::string& name) {
    // Queueing alone loads nothing; the level exists once RunCommands has worked through the
    // queue. It is then chosen by the name in its stream, not by its file name, and it stays owned
    // by the core, which frees it in TearDown.
    core->QueueLoadLevel(file);
    core->RunCommands();
    EXPECT_TRUE(core->SetCurLevel(name));
    return core->GetCurLevel();
  }
};

// The codes given to Item matter in the order test below: pano (17) is last in the stream but is
// updated and drawn first, and back (19) is updated but not drawn. Hall names no type and loads as
// a plain scene. Garden has no scenes, which makes it a decor to switch to.
const std::string kTwoScenes =
    "level \"Sample\"\n"
    "decor \"House\"\n"
    "  scene \"Hall\" volume -5\n" +
    Item("a", 18) + Item("back", 19) + Item("b", 12) + Item("pano", 17) +
    "  end\n"
    "  scene \"Kitchen\" type 1\n" +
    Item("c", 18) +
    "  end\n"
    "  scene \"Warp_7\" type 3\n"
    "  end\n"
    "end\n"
    "decor \"Garden\"\n"
    "end\n";

TEST_F(LevelTest, LoadsDecorsScenesAndItemRecordsInStreamOrder) {
  WriteLevel("LEVEL.LVL", kTwoScenes);
  const auto level = Load("LEVEL.LVL");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetFileName(), "LEVEL.LVL");
  CDecor* house = level->FindDecor("House");
  ASSERT_NE(house, nullptr);
  EXPECT_NE(level->FindDecor("Garden"), nullptr);
  CScene* hall = house->FindScene("Hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->GetRecordCount(), 4u);
  EXPECT_EQ(hall->GetPriority(), 0.0f) << "a negative volume is stored as 0";
  EXPECT_EQ(dynamic_cast<CWarpScene*>(hall), nullptr) << "type 2 is a plain scene";
  CScene* kitchen = house->FindScene("Kitchen");
  ASSERT_NE(kitchen, nullptr);
  EXPECT_NE(dynamic_cast<CWarpScene*>(kitchen), nullptr) << "type 1: a panorama scene without ambience";
  EXPECT_EQ(kitchen->GetRecordCount(), 1u) << "the next scene follows its last item record";
  EXPECT_NE(dynamic_cast<CWarpScene*>(house->FindScene("Warp_7")), nullptr);
  EXPECT_TRUE(Seen().empty()) << "loading makes no item";
  EXPECT_FALSE(level->IsActive());
}

// Parts the stream names that are not there are logged and left out; the
// rest of the level loads.
TEST_F(LevelTest, MissingPartsAreLoggedAndSkipped) {
  // Two things go missing in one level. The scene whose script does not exist is dropped, yet its
  // item must still be read past for "Plain" to be found. The unknown kind's five data bytes are
  // stepped over in the same way, so "kept" ends up as the one record of its scene.
  WriteLevel("LEVEL.LVL",
             "level \"L\"\n"
             "decor \"D\"\n"
             "  db \"nowhere\"\n"
             "  scene \"Scripted\" script \"Scp\\Missing.scp\"\n" +
                 Item("lost", 12) +
                 "  end\n"
                 "  scene \"Plain\"\n"
                 "    item \"Odd\" kind \"CUnknownItem\" data \"0102030405\"\n" +
                 Item("kept", 12) +
                 "  end\n"
                 "end\n");
  const auto level = Load("LEVEL.LVL");
  ASSERT_NE(level, nullptr);
  CDecor* decor = level->FindDecor("D");
  ASSERT_NE(decor, nullptr);
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !"));
  CFrame3D frame;
  EXPECT_FALSE(decor->GetFrame("warp000", frame)) << "a decor without its .db has no frames";
  EXPECT_EQ(decor->FindScene("Scripted"), nullptr);
  EXPECT_TRUE(log.Contains("Erreur( CScene \\ Create ):Erreur création scéne !"));
  CScene* plain = decor->FindScene("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetRecordCount(), 1u);
  EXPECT_TRUE(log.Contains("Erreur( CItem \\ Create ) : Erreur loader item CUnknownItem introuvable !"));
  EXPECT_TRUE(log.Contains("Erreur( CSceneLoader \\ Create ):Erreur lecture item !"));
}

TEST_F(LevelTest, DamagedStreamsFailWithoutRunningOnTheirCounts) {
  LevelDesc good;
  std::string error;
  ASSERT_TRUE(LevelStreamText::Parse(kTwoScenes, good, error));
  const std::string bytes = LevelStreamWriter::Write(good);
  struct Case {
    std::string bytes;
    bool loads;
    const char* why;
  };
  // The file ends with Garden's .db name, which is empty and so consists of a four-byte length;
  // taking away 3 bytes leaves one of them. A level with no decors at all is valid, so the loader
  // must tell a count of 0 from a failure.
  const Case cases[] = {
      {bytes.substr(0, bytes.size() - 3), false, "the last decor's .db name cut short"},
      {bytes.substr(0, 40), false, "cut inside the first scene"},
      {std::string("\x01\x00\x00\x00L\xff\xff\xff\xff", 9), false, "four billion decors in no bytes"},
      {std::string("\x01\x00\x00\x00L\x00\x00\x00\x00", 9), true, "no decors"},
      {std::string("\x01\x00\x00\x00L\x01\x00\x00\x00\x01\x00\x00\x00" "D\xff\xff\xff\xff", 18), false,
       "four billion scenes in no bytes"},
      {std::string("\x01\x00\x00\x00L\x01\x00\x00\x00\x01\x00\x00\x00" "D\x01\x00\x00\x00"
                   "\x02\x00\x00\x00\x01\x00\x00\x00S\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff",
                   38),
       false, "four billion items, then the stream ends"},
  };
  for (const Case& c : cases) {
    Put("BAD.LVL", c.bytes);
    const auto level = Load("BAD.LVL", c.loads);
    EXPECT_EQ(level != nullptr, c.loads) << c.why;
  }
}

TEST_F(LevelTest, DuplicateNamesFailTheLevel) {
  // The text form and the writer take both levels, which WriteLevel asserts, so the refusal comes
  // from the loader. Scenes are looked up by name in their decor and decors by name in their
  // level, so a second one of the same name could not be told apart.
  WriteLevel("SCENES.LVL", "level \"L\"\ndecor \"D\"\n scene \"S\"\n end\n scene \"S\"\n end\nend\n");
  EXPECT_EQ(Load("SCENES.LVL", false), nullptr);
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ AddScene ) : Erreur scene S existant !"));
  WriteLevel("DECORS.LVL", "level \"L\"\ndecor \"D\"\nend\ndecor \"D\"\nend\n");
  EXPECT_EQ(Load("DECORS.LVL", false), nullptr);
}

// Frames and cameras of the decor's .db; a .db of a version the engine does
// not know is logged and the decor loads without frames.
TEST_F(LevelTest, DecorFramesComeFromItsDbFile) {
  CDbScene db;
  // The entries are stored under their name and carry it as well, so the two have to agree.
  db.hierarchy["warp007"].name = "warp007";
  db.hierarchy["warp007"].position = C3DVector(1, 2, 3);
  db.cameras["Hall"].name = "Hall";
  std::string bytes = db.Write();
  Put("db/house.db", bytes);
  // The good copy has been put away already, so this change reaches only future.db.
  bytes[4] = 12;  // the version word follows the header word
  Put("db/future.db", bytes);
  WriteLevel("LEVEL.LVL", "level \"L\"\ndecor \"D\"\n db \"house\"\nend\ndecor \"F\"\n db \"future\"\nend\n");
  const auto level = Load("LEVEL.LVL");
  ASSERT_NE(level, nullptr);
  CDecor* known = level->FindDecor("D");
  CDecor* future = level->FindDecor("F");
  ASSERT_NE(known, nullptr);
  ASSERT_NE(future, nullptr);
  CFrame3D frame;
  ASSERT_TRUE(known->GetFrame("warp007", frame));
  // The position is asked for relative to the root frame; x and z then match the 1 and 3 stored
  // above.
  const C3DVector position = frame.GetPosition(CFrame3D::Root());
  EXPECT_EQ(position.x, 1);
  EXPECT_EQ(position.z, 3);
  EXPECT_EQ(known->GetCameras().size(), 1u);
  EXPECT_FALSE(future->GetFrame("warp007", frame));
  EXPECT_TRUE(log.Contains("probleme de chargement de db"));
}

TEST_F(LevelTest, CurrentWarpFrameFollowsTheSceneNumber) {
  CDbScene db;
  for (const char* name : {"warp000", "warp012"}) {
    db.hierarchy[name].name = name;
    // The character at index 6 is the last digit, so warp012 is placed at x = 12 and warp000 at x
    // = 0.5. The two frames can then be told apart by their position.
    db.hierarchy[name].position = C3DVector(name[6] == '2' ? 12.0f : 0.5f, 0, 0);
  }
  Put("db/d.db", db.Write());
  WriteLevel("LEVEL.LVL", "level \"L\"\ndecor \"D\"\n db \"d\"\n scene \"Warp_12\" type 3\n end\n"
                          " scene \"Hall\"\n end\nend\n");
  CLevel* level = LoadIntoCore("LEVEL.LVL", "L");
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->SetCurDecor("D"));
  CDecor* decor = level->GetCurDecor();
  ASSERT_NE(decor, nullptr);
  // Warp_12 leads to the frame warp012, its number padded to three digits. Hall has no number in
  // its name and gets warp000, hence 0.5.
  for (const auto& [scene, x] : {std::pair{"Warp_12", 12.0f}, std::pair{"Hall", 0.5f}}) {
    ASSERT_TRUE(level->SetCurScene(scene));
    CFrame3D frame;
    EXPECT_TRUE(decor->GetCurWarpFrame(frame)) << scene;
    EXPECT_EQ(frame.GetPosition(CFrame3D::Root()).x, x) << scene;
  }
}

TEST_F(LevelTest, ActivationMakesItemsAndDeactivationDeletesThem) {
  WriteLevel("LEVEL.LVL", kTwoScenes);
  CLevel* level = LoadIntoCore("LEVEL.LVL", "Sample");
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(level->SetCurScene("Hall")) << "no active decor yet";
  EXPECT_FALSE(level->SetCurDecor("Cellar"));
  ASSERT_TRUE(level->SetCurDecor("House"));
  CDecor* house = level->GetCurDecor();
  ASSERT_NE(house, nullptr);
  ASSERT_NE(house->GetSoundManager(), nullptr) << "an active decor has its own sound manager";
  EXPECT_FALSE(house->ActiveCurScene()) << "no scene is current yet";
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ ActiveCurScene ) : Erreur iterateur de scene invalide !"));
  EXPECT_FALSE(level->SetView("North", false));
  // Plants a sound name that no item uses, so that making Hall current has something to drop.
  house->GetSoundNames()["stale"] = "stale";
  ASSERT_TRUE(level->SetCurScene("Hall"));
  CScene* hall = house->GetCurScene();
  ASSERT_NE(hall, nullptr);
  EXPECT_TRUE(hall->IsActive());
  ASSERT_NE(hall->GetViewItem(), nullptr);
  EXPECT_EQ(hall->GetViewItem()->GetName(), "pano") << "the last view item made is the scene's";
  EXPECT_NE(hall->FindItemPtr("b"), nullptr);
  EXPECT_EQ(hall->FindItemPtr("B"), nullptr) << "names are exact";
  EXPECT_TRUE(house->GetSoundNames().empty()) << "sounds no item of the scene uses are dropped";
  EXPECT_STREQ(core->GetCurSceneName(), "Hall");

  Seen().clear();
  // Changing the scene deletes the items of the old one in stream order and clears its view item,
  // but the scene object stays, so the pointer hall can still be used below.
  ASSERT_TRUE(level->SetCurScene("Kitchen"));
  EXPECT_EQ(Seen(), (std::vector<std::string>{"delete a", "delete back", "delete b", "delete pano"}));
  EXPECT_FALSE(hall->IsActive());
  EXPECT_EQ(hall->GetViewItem(), nullptr);

  Seen().clear();
  // Choosing the scene that is already current is no empty step: its items are deleted and made
  // anew. The list shows only the deletion because RecordingItem does not log its construction.
  ASSERT_TRUE(level->SetCurScene("Kitchen")) << "the current scene is made again";
  EXPECT_EQ(Seen(), (std::vector<std::string>{"delete c"}));
  ASSERT_NE(house->GetCurScene(), nullptr);
  EXPECT_NE(house->GetCurScene()->FindItemPtr("c"), nullptr);

  EXPECT_FALSE(level->SetCurScene("Attic"));
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ SetCurScene ) : Erreur scene Attic inexistant !"));
  // Unlike a scene, a decor chosen again is left alone. The checks after this also show that the
  // failed change to "Attic" did not disturb the scene that was current.
  EXPECT_TRUE(level->SetCurDecor("House")) << "the current decor stays as it is";
  ASSERT_NE(house->GetCurScene(), nullptr);
  EXPECT_TRUE(house->GetCurScene()->IsActive());

  Seen().clear();
  // Leaving the decor takes its scene's items and its sound manager with it. The decor object
  // itself remains in the level, so house may still be asked.
  ASSERT_TRUE(level->SetCurDecor("Garden"));
  EXPECT_EQ(Seen(), (std::vector<std::string>{"delete c"}));
  EXPECT_EQ(house->GetSoundManager(), nullptr) << "an inactive decor has no sound manager";
  level->UnActivate();
  EXPECT_FALSE(level->IsActive());
  EXPECT_EQ(level->GetCurDecor(), nullptr);
}

TEST_F(LevelTest, ScenesUpdateAndDrawInTheirFixedOrder) {
  WriteLevel("LEVEL.LVL", kTwoScenes);
  CLevel* level = LoadIntoCore("LEVEL.LVL", "Sample");
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->SetCurDecor("House"));
  ASSERT_TRUE(level->SetCurScene("Hall"));
  CDecor* house = level->GetCurDecor();
  ASSERT_NE(house, nullptr);
  ASSERT_NE(house->GetCurScene(), nullptr);
  // A key is set beforehand so that the entries show when it is cleared: pano still sees ZCNold,
  // while a finds no key and claims its own.
  core->GetHoverKey() = "ZCNold";
  Seen().clear();
  house->Update(1000);
  // The panorama first, then the hover key is cleared and the others go in
  // stream order; the first of them takes the key, which becomes the last.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"update pano after ZCNold", "update a", "update back after ZCNa",
                                              "update b after ZCNa"}));
  EXPECT_EQ(core->GetLastHoverKey(), "ZCNa");
  Seen().clear();
  // Drawing leaves out "back", although it was updated a moment ago. The others keep the order of
  // the update, with the panorama at the back.
  house->GetCurScene()->Draw();
  EXPECT_EQ(Seen(), (std::vector<std::string>{"paint pano", "paint a", "paint b"}));

  ASSERT_TRUE(level->SetCurScene("Warp_7"));
  ASSERT_NE(house->GetCurScene(), nullptr);
  Seen().clear();
  house->GetCurScene()->Draw();
  EXPECT_TRUE(Seen().empty()) << "a panorama scene of type 3 draws nothing";
}

TEST_F(LevelTest, ACreaterThatMakesNothingStopsTheItemsAfterIt) {
  // The picture "none" makes CreateRecording return null for the middle item, with a working one
  // on either side of it.
  WriteLevel("LEVEL.LVL", "level \"L\"\ndecor \"D\"\n scene \"S\"\n" + Item("first", 12) +
                              "    fixedview \"broken\" picture \"none\"\n" + Item("after", 12) + " end\nend\n");
  CLevel* level = LoadIntoCore("LEVEL.LVL", "L");
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->SetCurDecor("D"));
  // The change of scene still succeeds: the scene becomes current with the items made before the
  // failure.
  ASSERT_TRUE(level->SetCurScene("S"));
  ASSERT_NE(level->GetCurDecor(), nullptr);
  CScene* scene = level->GetCurDecor()->GetCurScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_NE(scene->FindItemPtr("first"), nullptr);
  EXPECT_EQ(scene->FindItemPtr("after"), nullptr);
  Seen().clear();
  // The item that could not be made is met again here, in the update, and is logged by name
  // instead of being called.
  scene->Update(10);
  EXPECT_TRUE(log.Contains("Erreur( CScene \\ Update ):Erreur pointeur d'item broken invalide !"));
}

// The engine's own kinds, as levtool writes them: a zone needs the scene's
// view made before it, so a zone placed first makes nothing.
TEST_F(LevelTest, ZonesAreMadeAfterTheirSceneView) {
  // The test kind holds the name CFixedViewItem, so it has to go before the core can register its
  // own loader under that name.
  CItem::ClearLoaders();
  ASSERT_TRUE(core->InitialisalizeLoader());
  const std::string zone = "    zone \"Door\" points 0 0 0 10 0 0 10 10 0 0 10 0 level \"L\" decor \"D\" scene \"S\"\n";
  const std::string view = "    fixedview \"Back\" picture \"Pic\\Back.jpg\"\n";
  // Both scenes have the same two lines and differ only in their order, so the outcome can depend
  // on nothing else.
  WriteLevel("LEVEL.LVL", "level \"L\"\ndecor \"D\"\n scene \"Good\"\n" + view + zone + " end\n scene \"Bad\"\n" + zone +
                              view + " end\nend\n");
  CLevel* level = LoadIntoCore("LEVEL.LVL", "L");
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->SetCurDecor("D"));
  ASSERT_TRUE(level->SetCurScene("Good"));
  ASSERT_NE(level->GetCurDecor(), nullptr);
  CScene* good = level->GetCurDecor()->GetCurScene();
  ASSERT_NE(good, nullptr);
  ASSERT_NE(good->GetViewItem(), nullptr);
  ASSERT_NE(good->FindItemPtr("Door"), nullptr);
  EXPECT_EQ(good->FindItemPtr("Door")->GetKind(), kItemZone);
  // This succeeds as well, although the first item could not be made, so what went wrong shows in
  // the missing items and in the log.
  ASSERT_TRUE(level->SetCurScene("Bad"));
  CScene* bad = level->GetCurDecor()->GetCurScene();
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->FindItemPtr("Door"), nullptr);
  EXPECT_EQ(bad->GetViewItem(), nullptr) << "the creation stopped at the zone";
  EXPECT_TRUE(log.Contains("Erreur pointeur de warp invalide"));
}

}  // namespace
