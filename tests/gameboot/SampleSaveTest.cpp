// Saved games in the sample house: a game saved with objects carried, news
// in the journal, a half-turned Taquin and the sound turned down comes back
// whole after the game is quit and started again; a save that cannot be read
// leaves the game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "game/GameSave.h"
#include "game/Journal.h"
#include "game/Menus.h"
#include "game/Taquin.h"
#include "game/WorkshopStore.h"
#include "math3d/Frame3D.h"
#include "panorama/WarpItem.h"
#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"
#include "scene/Interface.h"
#include "scene/ListBoxItem.h"
#include "scene/ScrollBarItem.h"
#include "scene/SprItem.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "tests/gameboot/SampleHouse.h"
#include "tests/save/SaveBytes.h"

namespace gameboot {
namespace {

const CPoint kCup{360, 380};
const CPoint kNarrowDoor{95, 250};
const CPoint kPanel{320, 210};

// What the player finds again: everything a save must bring back.
struct GameState {
  std::string scene;
  std::vector<std::string> carried;  // the bar, newest first
  std::vector<std::string> listed;   // the main interface's item list
  std::vector<int> news;
  std::string taken, taquin, studyOpen, volume;
  std::array<float, 4> volumes{};
  bool operator==(const GameState&) const = default;
};

class SampleSaves : public SampleHouse {
 protected:
  void Run(const std::string& lua) { ASSERT_EQ(Game().GetScriptManager()->DoString(lua.c_str()), 0) << lua; }

  GameState State() const {
    GameState state;
    state.scene = CurrentScene();
    for (const WorkshopItem& item : workshop::GetHandPile()) state.carried.push_back(item.name);
    CInterface* main = Game().GetMainInterface();
    for (const char* name = main->GetNextItemName(true); name; name = main->GetNextItemName(false)) {
      state.listed.push_back(name);
    }
    for (const JournalEntry& entry : Journal().entries) state.news.push_back(entry.nId);
    state.taken = ScriptValue("TAKEN_OBJECTS");
    state.taquin = ScriptValue("TaquinBoard");
    state.studyOpen = ScriptValue("STUDY_OPEN");
    state.volume = ScriptValue("SOUND_VOLUME");
    for (int channel = 0; channel < 4; ++channel) state.volumes[size_t(channel)] = GetSoundChannelFactor(channel);
    return state;
  }

  // The study with the key used on its door and the cup carried, three
  // turns made on the Taquin and left, and the sound at 40.
  void PlayUntilTheStudy() {
    EnterStudy();
    ClickAt(kNarrowDoor);
    ASSERT_EQ(CurrentScene(), "Kitchen");
    ClickAt(kCup);
    ClickAt(kStudyDoor);
    ASSERT_EQ(CurrentScene(), "Study");
    ClickAt(kPanel);
    ASSERT_EQ(RunningModule(), "Taquin");
    for (const int column : {0, 1, 2}) ClickAt(CPoint(120 + 79 * (column + 1), 40 + 79));
    m_input->PushButton(1, true);
    RunFrames(1);
    m_input->PushButton(1, false);
    RunFrames(2);
    FinishTransition();
    ASSERT_EQ(RunningModule(), "");
    Run("SetSoundVolume(40)");
  }

  // Escape opens the game's menu, which takes the thumbnail; the menu's
  // save page saves as this does.
  void SaveFromTheMenu(int slot) {
    PressKey(kScanEscape);
    RunFrames(2);
    ReleaseKey(kScanEscape);
    FinishTransition();
    ASSERT_EQ(RunningModule(), "Menus");
    Run("saved = SaveGame(" + std::to_string(slot) + ") and 1 or 0");
    ASSERT_EQ(ScriptValue("saved"), "1");
    Run("nMenu = 0 StopPuzzle()");
    RunFrames(2);
    FinishTransition();
  }

  // A new process: the journal and the sound channels as a start finds them.
  void QuitAndStartAgain() {
    Restart();
    Journal().Clear();
    for (int channel = 0; channel < 4; ++channel) SetSoundChannelFactor(channel, 1.0f);
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);
    FinishTransition();
  }

  void Load(int slot) {
    Run("loaded = LoadGame(" + std::to_string(slot) + ")");
    RunFrames(4);
    FinishTransition();
  }

  // Where a slot file's header text ends: its thumbnail's width follows.
  static size_t ThumbnailAt(const std::string& bytes) {
    const size_t date = 12 + uint8_t(bytes[8]);
    return date + 4 + uint8_t(bytes[date]);
  }
  static size_t RecordsAt(const std::string& bytes) {
    const size_t thumbnail = ThumbnailAt(bytes);
    return thumbnail + 8 + size_t(uint8_t(bytes[thumbnail])) * uint8_t(bytes[thumbnail + 4]) * 4;
  }

  // The workshop opens and closes on a right press.
  void RightPress() {
    m_input->PushButton(1, true);
    RunFrames(2);
    m_input->PushButton(1, false);
    RunFrames(2);
    FinishTransition();
  }

  // A save's bytes with one more record at the end, counted.
  static std::string WithRecord(std::string bytes, const std::string& record) {
    uint32_t count = 0;
    for (int i = 0; i < 4; ++i) count |= uint32_t(uint8_t(bytes[size_t(4 + i)])) << (8 * i);
    bytes.replace(4, 4, savebytes::U32(count + 1));
    return bytes + record;
  }
  // Where the value of the global record `name` of type `tag` starts.
  static size_t ValueAt(const std::string& bytes, int tag, const std::string& name) {
    const size_t at = bytes.find(savebytes::Tag(tag) + savebytes::Text(name), RecordsAt(bytes));
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? bytes.size() : at + 5 + name.size();
  }
  static std::string WithNumber(std::string bytes, const std::string& name, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bytes.replace(ValueAt(bytes, 1, name), 4, savebytes::U32(bits));
    return bytes;
  }
  static std::string TextOf(const std::string& bytes, const std::string& name) {
    const size_t at = ValueAt(bytes, 2, name);
    return bytes.substr(at + 4, uint8_t(bytes[at]));
  }
  static std::string WithText(std::string bytes, const std::string& name, const std::string& value) {
    const size_t at = ValueAt(bytes, 2, name);
    bytes.replace(at, 4 + uint8_t(bytes[at]), savebytes::Text(value));
    return bytes;
  }

  std::filesystem::path SaveFile(int slot) const {
    char name[16];
    std::snprintf(name, sizeof name, "Save.%03d", slot);
    return Folder() / "userdata" / "Users" / "Profile1" / name;
  }
};

TEST_F(SampleSaves, AGameSavedInTheStudyComesBackWholeAfterARestart) {
  PlayUntilTheStudy();
  const GameState saved = State();
  EXPECT_EQ(saved.carried, std::vector<std::string>{"Cup"});
  EXPECT_NE(saved.taquin, "''") << "the Taquin keeps its board";
  SaveFromTheMenu(1);
  ASSERT_TRUE(std::filesystem::exists(SaveFile(1)));

  QuitAndStartAgain();
  EXPECT_EQ(CurrentScene(), "");
  EXPECT_NE(State(), saved);
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1");
  EXPECT_EQ(State(), saved);
  ClickAt(kPanel);
  ASSERT_EQ(RunningModule(), "Taquin");
  const auto* taquin = dynamic_cast<CTaquinInterface*>(Game().GetCurInterface());
  ASSERT_NE(taquin, nullptr);
  EXPECT_EQ("'" + taquin->GetBoard().ToText() + "'", saved.taquin) << "the panel is as half-solved as it was";
}

// A loaded game saved at once (the clock that ages the workshop's objects
// standing still) gives the records it was loaded from.
TEST_F(SampleSaves, SavingLoadingAndSavingAgainWritesTheSameRecords) {
  PlayUntilTheStudy();
  SaveFromTheMenu(1);
  QuitAndStartAgain();
  CSaveManager& saves = *Game().GetSaveManager();
  saves.UpdateSaveList("Profile1");
  ASSERT_TRUE(saves.Load(1));
  ASSERT_TRUE(saves.Save(2, saves.GetSaveName(1)));
  const auto first = plat::ReadWholeFile(SaveFile(1));
  const auto second = plat::ReadWholeFile(SaveFile(2));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->substr(0, 8), second->substr(0, 8)) << "magic, version and record count";
  EXPECT_EQ(first->substr(RecordsAt(*first)), second->substr(RecordsAt(*second)));
  EXPECT_EQ(first->size(), second->size());
}

TEST_F(SampleSaves, ASaveThatCannotBeReadLeavesTheGameAsItWas) {
  PlayUntilTheStudy();
  SaveFromTheMenu(1);
  const auto bytes = plat::ReadWholeFile(SaveFile(1));
  ASSERT_TRUE(bytes);
  ClickAt(kNarrowDoor);
  ASSERT_EQ(CurrentScene(), "Kitchen");
  // Unlike the save: a record applied before the failure would show.
  Run("SetSoundVolume(70) SupInventoryItem('Cup')");
  const GameState before = State();
  // Cut inside its last section, and the thumbnail made impossibly large.
  std::string huge = *bytes;
  huge.replace(ThumbnailAt(huge) + 4, 4, std::string("\xff\xff\xff\x7f", 4));
  for (const std::string& broken : {bytes->substr(0, bytes->size() - 5), huge}) {
    ASSERT_TRUE(plat::WriteFileAtomically(SaveFile(1), broken));
    Load(1);
    EXPECT_EQ(ScriptValue("loaded"), "nil");
    EXPECT_EQ(State(), before) << "the inventory, the journal and the workshop are as they were";
    EXPECT_TRUE(Logged("Erreur( CSaveManager \\ Load )"));
  }
}

// A load reads the whole file before it applies any of it: cut at any byte,
// the file is refused and the globals, the inventory, the journal, the
// workshop and its combination table are as they were.
TEST_F(SampleSaves, ASaveCutAtAnyByteLeavesTheGameAsItWas) {
  PlayUntilTheStudy();
  // Of the recipes only one of the script's: every byte is one load.
  CCombiTable& table = *workshop::GetCombiTable();
  const std::string empty = std::string(16, '\0') + savebytes::U32(uint32_t(CCombiTable::NextId()));
  CByteReader emptyTable(empty);
  ASSERT_TRUE(table.Load(emptyTable));
  table.AddCombi("Combi1");
  table.AddCombiComponent("Combi1", "Cup");
  table.AddCombiResult("Combi1", "Key");
  int slotA, slotB;
  table.BeginCombination({"Cup", 1, 0}, {"Key", 2, 0}, slotA, slotB);
  CSaveManager& saves = *Game().GetSaveManager();
  ASSERT_TRUE(saves.Save(CSaveManager::kTemporarySlot, nullptr));
  const auto bytes = plat::ReadWholeFile(plat::UserDataDir() / "Save.tmp");
  ASSERT_TRUE(bytes);

  ClickAt(kNarrowDoor);
  ASSERT_EQ(CurrentScene(), "Kitchen");
  Run("SetSoundVolume(70) SupInventoryItem('Cup')");
  table.BeginDecomposition({"Key", 3, 0});
  const auto workshopAndTable = [] {
    CByteWriter out;
    workshop::SaveWorkshopState(out, 0);
    return out.Take();
  };
  const GameState before = State();
  const std::string workshopBefore = workshopAndTable();
  const int32_t nextId = CCombiTable::NextId();
  for (size_t cut = 0; cut < bytes->size(); ++cut) {
    ASSERT_FALSE(saves.LoadBytes(std::string_view(*bytes).substr(0, cut), false, "cut")) << "cut at " << cut;
    ASSERT_EQ(State(), before) << "cut at " << cut;
    ASSERT_EQ(workshopAndTable(), workshopBefore) << "cut at " << cut;
    ASSERT_EQ(CCombiTable::NextId(), nextId) << "cut at " << cut;
  }
  EXPECT_TRUE(Logged("Erreur( CSaveManager \\ Load ) : cut : "));
  ASSERT_TRUE(saves.LoadBytes(*bytes, false, "whole"));
  EXPECT_NE(State(), before);
  EXPECT_NE(workshopAndTable(), workshopBefore);
}

TEST_F(SampleSaves, AnInterruptedSaveKeepsThePreviousOne) {
  PlayUntilTheStudy();
  SaveFromTheMenu(1);
  const auto previous = plat::ReadWholeFile(SaveFile(1));
  ClickAt(kNarrowDoor);
  for (const auto fault : {plat::WriteFault::KilledBeforeRename, plat::WriteFault::DiskFull}) {
    plat::SetWriteFaultForTests(fault);
    PressKey(kScanEscape);
    RunFrames(2);
    ReleaseKey(kScanEscape);
    FinishTransition();
    Run("saved = SaveGame(1) and 1 or 0");
    plat::SetWriteFaultForTests(plat::WriteFault::None);
    EXPECT_EQ(ScriptValue("saved"), "0");
    EXPECT_TRUE(Logged("Erreur( CSaveManager \\ Save )"));
    EXPECT_EQ(plat::ReadWholeFile(SaveFile(1)), previous);
    Run("nMenu = 0 StopPuzzle()");
    RunFrames(2);
    FinishTransition();
  }
  QuitAndStartAgain();
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1") << "the old save still loads";
  EXPECT_EQ(CurrentScene(), "Study");
}

// The way the panorama's camera looks, as an angle about the vertical.
float Yaw() {
  const C3DVector forward =
      RotateVector(CWarpItem::ViewCamera().Frame().GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
  return std::atan2(forward.x, forward.z);
}

TEST_F(SampleSaves, APanoramaComesBackLookingTheWayThePlayerLooked) {
  EnterPanoramaRoom();
  MoveMouseTo({639, 240});
  RunFrames(40);
  MoveMouseTo({320, 240});
  RunFrames(5);
  const float turned = Yaw();
  ASSERT_GT(std::fabs(turned), 0.5f);
  SaveFromTheMenu(1);
  QuitAndStartAgain();
  Load(1);
  EXPECT_EQ(CurrentScene(), "Warp_1");
  EXPECT_NEAR(Yaw(), turned, 1e-3f);
}

// The bar held only the key: the save names the workshop's objects in the
// inventory list, which must load before the workshop is first opened.
TEST_F(SampleSaves, ASaveLoadsRightAfterAStartFromTheTitleAndFromTheHouse) {
  EnterKitchen();
  ClickAt(kKey);
  const GameState saved = State();
  ASSERT_EQ(saved.carried, std::vector<std::string>{"Key"});
  SaveFromTheMenu(1);
  QuitAndStartAgain();
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1") << "from the title";
  EXPECT_EQ(State(), saved);
  QuitAndStartAgain();
  EnterFromTheTitle();
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1") << "from the house";
  EXPECT_EQ(State(), saved);
  EXPECT_FALSE(Logged("CSaveManager")) << "no load failed";
}

TEST_F(SampleSaves, OpeningTheWorkshopAgainListsItsObjectsOnce) {
  EnterKitchen();
  const std::vector<std::string> listed = State().listed;
  EXPECT_EQ(listed.size(), 7u) << "the workshop's seven objects";
  for (int opening = 0; opening < 3; ++opening) {
    RightPress();
    ASSERT_EQ(RunningModule(), "Atelier");
    RightPress();
    ASSERT_EQ(RunningModule(), "");
    EXPECT_EQ(State().listed, listed) << "after opening " << opening + 1;
  }
}

// Records the game never registered, or of another type than it registered,
// refuse the whole save before anything of it applies.
TEST_F(SampleSaves, ASaveNamingAnUnregisteredGlobalOrAnotherTypeIsRefusedWhole) {
  PlayUntilTheStudy();
  SaveFromTheMenu(1);
  const auto bytes = plat::ReadWholeFile(SaveFile(1));
  ASSERT_TRUE(bytes);
  ClickAt(kNarrowDoor);
  Run("SetSoundVolume(70) SupInventoryItem('Cup')");
  const GameState before = State();
  using savebytes::Tag;
  using savebytes::Text;
  const std::string records[] = {
      Tag(2) + Text("SetSoundVolume") + Text("loud"),  // a function of the game's
      Tag(1) + Text("GAME_STATE") + savebytes::U32(0),  // a global never registered
      Tag(2) + Text("SOUND_VOLUME") + Text("loud"),     // registered as a number
      Tag(3) + Text("STUDY_OPEN") + Tag(1),             // registered as a number
  };
  for (const std::string& record : records) {
    ASSERT_TRUE(plat::WriteFileAtomically(SaveFile(1), WithRecord(*bytes, record)));
    Load(1);
    EXPECT_EQ(ScriptValue("loaded"), "nil") << record;
    EXPECT_EQ(State(), before) << record;
    EXPECT_EQ(ScriptValue("type(SetSoundVolume)"), "'function'");
    EXPECT_EQ(ScriptValue("GAME_STATE"), "'started'");
  }
  ASSERT_TRUE(plat::WriteFileAtomically(SaveFile(1), *bytes));
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1") << "the save as written";
}

// A save naming a place the house lacks (one byte of a name changed is
// enough) used to load and leave the game without a scene: from the title
// no scene and no menu, in the house the room before. It is refused before
// anything of it applies, wherever it is loaded from.
TEST_F(SampleSaves, ASaveNamingAPlaceTheHouseLacksIsRefusedWhole) {
  EnterKitchen();
  ClickAt(kKey);
  SaveFromTheMenu(1);
  const auto bytes = plat::ReadWholeFile(SaveFile(1));
  ASSERT_TRUE(bytes);
  const std::pair<const char*, const char*> places[] = {
      {"CurLevel", "Sampme"}, {"CurDecor", "Hovse"}, {"CurScene", "Kitcien"}, {"CurScene", ""}, {"CurDecor", "house"},
  };
  const auto refuses = [&](const char* where) {
    const GameState before = State();
    for (const auto& [name, value] : places) {
      ASSERT_TRUE(plat::WriteFileAtomically(SaveFile(1), WithText(*bytes, name, value)));
      Load(1);
      EXPECT_EQ(ScriptValue("loaded"), "nil") << where << ": " << name << " " << value;
      EXPECT_EQ(State(), before) << where << ": " << name << " " << value;
    }
  };
  ClickAt({192, 240});  // back into the hall
  ASSERT_EQ(CurrentScene(), "Hall");
  Run("SetSoundVolume(70) SupInventoryItem('Key')");
  refuses("in the house");
  QuitAndStartAgain();
  refuses("from the title");
  EXPECT_EQ(CurrentScene(), "");
  ASSERT_TRUE(plat::WriteFileAtomically(SaveFile(1), *bytes));
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1") << "the save as written";
  EXPECT_EQ(CurrentScene(), "Kitchen");
}

// A panorama's view from the save: values no camera can take are refused
// with the save; a field of view of 0 (a fixed room's) loads, and the
// panorama keeps a view it can draw.
TEST_F(SampleSaves, APanoramaSavesViewIsCheckedBeforeItApplies) {
  EnterKitchen();
  SaveFromTheMenu(2);
  const auto kitchen = plat::ReadWholeFile(SaveFile(2));
  ASSERT_TRUE(kitchen);
  ClickAt({192, 240});  // the kitchen's left door, back into the hall
  ClickAt({100, 250});
  ASSERT_EQ(CurrentScene(), "Warp_1");
  SaveFromTheMenu(1);
  const auto panorama = plat::ReadWholeFile(SaveFile(1));
  ASSERT_TRUE(panorama);
  Load(2);
  ASSERT_EQ(CurrentScene(), "Kitchen");
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::pair<const char*, float> refused[] = {
      {"CurViewFOV", nan},          {"CurViewFOV", inf},          {"CurViewFOV", 1e-40f},
      {"CurViewFOV", -1.0f},        {"CurViewFOV", 3.5f},         {"CurViewQuaternion0", nan},
      {"CurViewQuaternion3", 1e30f}, {"CurViewTranslation1", inf}, {"CurViewTranslation2", -1e30f},
  };
  for (const auto& [name, value] : refused) {
    ASSERT_TRUE(plat::WriteFileAtomically(SaveFile(1), WithNumber(*panorama, name, value)));
    Load(1);
    EXPECT_EQ(ScriptValue("loaded"), "nil") << name << " " << value;
    EXPECT_EQ(CurrentScene(), "Kitchen");
  }
  // A fixed room's save edited to name the panorama: its field of view is 0.
  std::string edited = *kitchen;
  for (const char* name : {"CurDecor", "CurScene"}) edited = WithText(edited, name, TextOf(*panorama, name));
  for (const std::string& bytes : {WithNumber(*panorama, "CurViewFOV", 0.0f), edited}) {
    ASSERT_TRUE(plat::WriteFileAtomically(SaveFile(1), bytes));
    Load(1);
    EXPECT_EQ(ScriptValue("loaded"), "1");
    RunFrames(3);
    EXPECT_EQ(CurrentScene(), "Warp_1");
    EXPECT_TRUE(std::isfinite(Yaw()));
    EXPECT_GE(CWarpItem::ViewCamera().FieldOfView(), 0.1f) << "a field of view the projection can take";
  }
}

// New game after playing: the bar, the journal, the workshop and the
// house's progress as the game's start makes them.
TEST_F(SampleSaves, NewGameStartsFromTheGamesStartState) {
  PlayUntilTheStudy();
  RightPress();
  ASSERT_EQ(RunningModule(), "Atelier");
  RightPress();
  ASSERT_FALSE(workshop::GetHandPile().empty());
  ASSERT_FALSE(Journal().entries.empty());
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  FinishTransition();
  ASSERT_EQ(RunningModule(), "Menus");
  Run("MENUSINTERFACE.ActionNotify('NewGame', 'Clic', '', 0)");
  RunFrames(4);
  FinishTransition();
  EXPECT_EQ(RunningModule(), "");
  EXPECT_EQ(CurrentScene(), "Hall");
  const GameState state = State();
  EXPECT_TRUE(state.carried.empty()) << "the bar";
  EXPECT_EQ(state.news, std::vector<int>{700}) << "the journal: the hall's news alone, as at the game's start";
  EXPECT_EQ(state.listed.size(), 7u) << "the workshop's objects, once";
  EXPECT_EQ(state.taken, "''");
  EXPECT_EQ(ScriptValue("WORKSHOP_STOCKED"), "0");
  for (const auto& page : workshop::GetWorkshopState().pages) EXPECT_TRUE(page.empty()) << "the workshop";
  EXPECT_FALSE(Logged("error:")) << "the scripts ran without a fault";
  RightPress();
  ASSERT_EQ(RunningModule(), "Atelier");
  EXPECT_EQ(workshop::GetHandPile().size(), 4u) << "the first opening stocks the hands again";
}

// The player's steps: a save, New game, a load of that save, a save after
// New game; each loads in this process and after a restart, and the one made
// after New game carries the game's globals as the first one does.
TEST_F(SampleSaves, SavesMadeBeforeAndAfterNewGameLoadThenAndAfterARestart) {
  // What the saves bring back; the sound channels still fade after the menu.
  const auto progress = [this] {
    GameState state = State();
    state.volumes = {};
    return state;
  };
  EnterKitchen();
  ClickAt(kKey);
  SaveFromTheMenu(1);
  const GameState kitchen = progress();
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  FinishTransition();
  Run("MENUSINTERFACE.ActionNotify('NewGame', 'Clic', '', 0)");
  RunFrames(4);
  FinishTransition();
  ASSERT_EQ(CurrentScene(), "Hall");
  EXPECT_FALSE(Logged("Erreur add variable")) << "New game registers each save global once";
  SaveFromTheMenu(2);
  const GameState hall = progress();
  const auto afterNewGame = plat::ReadWholeFile(SaveFile(2));
  ASSERT_TRUE(afterNewGame);
  for (const char* global : {"CurDecor", "CurScene", "STUDY_OPEN", "TAKEN_OBJECTS", "TaquinBoard"}) {
    EXPECT_NE(afterNewGame->find(savebytes::Text(global), RecordsAt(*afterNewGame)), std::string::npos) << global;
  }
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1") << "a save made before New game";
  EXPECT_EQ(progress(), kitchen);

  QuitAndStartAgain();
  Load(2);
  EXPECT_EQ(ScriptValue("loaded"), "1") << "the save made after New game";
  EXPECT_EQ(progress(), hall);
  Load(1);
  EXPECT_EQ(ScriptValue("loaded"), "1");
  EXPECT_EQ(progress(), kitchen);
  EXPECT_FALSE(Logged("CSaveManager")) << "no save or load failed";
}

// A save written while the game has registered nothing would load as a game
// without place or progress: the script functions refuse to write it.
TEST_F(SampleSaves, NoSaveIsWrittenWithoutTheRegisteredGlobals) {
  EnterHouse();
  Game().GetSaveManager()->ClearVariables();
  EXPECT_EQ(ScriptValue("UpdateTextSav('Profile1')"), "0");
  EXPECT_EQ(ScriptValue("SaveGameSav(1, 'x')"), "-1");
  EXPECT_EQ(ScriptValue("QuickSaveSav()"), "-1");
  EXPECT_FALSE(std::filesystem::exists(SaveFile(1)));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "userdata" / "Save.tmp"));
  EXPECT_TRUE(Logged("Erreur ( CScriptFunction \\ SaveGameSav ) : aucune variable enregistrée !"));
}

// Nothing limits the objects in the workshop's hands, so a save of any pile
// loads back: the writer and the reader agree on every size.
TEST_F(SampleSaves, AWorkshopPileOfAnySizeSavesAndLoadsBack) {
  EnterHouse();
  RightPress();
  ASSERT_EQ(RunningModule(), "Atelier");
  RightPress();
  int slot = 0;
  for (const size_t objects : {size_t(500), size_t(501), size_t(5000)}) {
    auto& pile = workshop::GetWorkshopState().handPile;
    pile.clear();
    for (size_t i = 0; i < objects; ++i) pile.push_back({i % 2 ? "Osier" : "Couteau", int32_t(i), 0});
    SaveFromTheMenu(++slot);
    pile.clear();
    Load(slot);
    EXPECT_EQ(ScriptValue("loaded"), "1") << objects << " objects";
    ASSERT_EQ(workshop::GetHandPile().size(), objects);
    EXPECT_EQ(workshop::GetHandPile().back().name, objects % 2 ? "Couteau" : "Osier");
  }
  EXPECT_FALSE(Logged("CSaveManager")) << "no save or load failed";
}

TEST_F(SampleSaves, TheMenusSavePageSavesOnItsFirstLineAndTheLoadPageLoads) {
  EnterKitchen();
  ClickAt(kKey);
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  FinishTransition();
  const auto page = [this](const char* name) {
    Run(std::string("ShowMenuPage('") + name + "')");
    RunFrames(3);
    FinishTransition();
    RunFrames(40);  // past the opening, as the player's clicks are
  };
  page("save");
  EXPECT_EQ(ScriptValue("GetLstPos('LST_Saves')"), "0") << "the first line, a new save, is chosen";
  Run("MENUSINTERFACE.Act()");
  RunFrames(3);
  FinishTransition();
  EXPECT_TRUE(std::filesystem::exists(SaveFile(1)));
  EXPECT_EQ(RunningModule(), "Menus") << "the page again, the new save listed";
  EXPECT_EQ(ScriptValue("getn(MENUSINTERFACE.saves)"), "1");
  ClickAt(kNarrowDoor);
  page("load");
  EXPECT_TRUE(Game().GetSaveManager()->IsThumbnailShown()) << "the first save's thumbnail";
  Run("MENUSINTERFACE.Act()");
  RunFrames(4);
  FinishTransition();
  EXPECT_EQ(RunningModule(), "");
  EXPECT_EQ(CurrentScene(), "Kitchen");
  EXPECT_FALSE(Logged("CSaveManager")) << "no save or load failed";
  EXPECT_FALSE(Logged("CSprItem")) << "the list's scroll bar has its sprites";
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  FinishTransition();
  RunFrames(40);
  auto* menu = dynamic_cast<CMenuInterface*>(Game().GetCurInterface());
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->FindMenuWidget("NewGame"), nullptr) << "the menu opens again on its main page, not on the load page";
  EXPECT_EQ(menu->FindMenuWidget("Act"), nullptr);
}

// The save page lists the newest save first, under its line for a new one,
// in as many lines as its frame holds; the chosen line reads on the frame,
// and the scroll bar stands at the frame's right edge, as high as it.
TEST_F(SampleSaves, TheSaveListShowsTheNewestFirstInAFrameItsLinesAndScrollBarFill) {
  EnterKitchen();
  // Saves made in the same second have the same time: these are told apart.
  Run("GetSaveTime = function() return 'older' end");
  SaveFromTheMenu(1);
  Run("GetSaveTime = function() return 'newer' end");
  SaveFromTheMenu(2);
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  FinishTransition();
  Run("ShowMenuPage('save')");
  RunFrames(3);
  FinishTransition();
  RunFrames(40);
  auto* list = dynamic_cast<CListBoxItem*>(Game().FindItem("LST_Saves"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetLineText(1), "newer") << "the newest save under the new one";
  EXPECT_EQ(list->GetLineText(2), "older");
  Run("SetLstPos('LST_Saves', 1) slot = MENUSINTERFACE.ChosenSlot()");
  EXPECT_EQ(ScriptValue("slot"), "2") << "its line saves over it";

  const int height = Game().GetScreenHeight();
  const int lineHeight = int(0.035f * float(height));
  CScrollBarItem* bar = list->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  const int barLeft = int(bar->GetUpButton()->GetX() * float(Game().GetScreenWidth()));
  const int barTop = int(bar->GetUpButton()->GetY() * float(height));
  const int barBottom = int((bar->GetDownButton()->GetY() + bar->GetDownButton()->GetHeight()) * float(height));
  const int linesTop = int((list->GetY() + 0.0912646651f) * float(height));
  EXPECT_GE(linesTop + list->GetPageSize() * lineHeight, barBottom - 2 * lineHeight)
      << "the lines run down to the bar's foot: the frame holds no more";
  const auto& frame = m_display->LastFrame();
  const auto pixel = [&](int x, int y) { return frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] & 0xFFFFFFu; };
  const uint32_t paper = pixel(barLeft - 10, barBottom - 4);
  EXPECT_EQ(pixel(barLeft - 10, barTop + 4), paper) << "the frame stands beside the whole bar";
  EXPECT_NE(pixel(barLeft + 30, barTop + 4), paper) << "and ends at it";
  // The chosen line's red against the paper, as the contrast of their
  // relative luminances.
  const auto luminance = [](uint32_t rgb) {
    double sum = 0;
    const double weights[] = {0.0722, 0.7152, 0.2126};
    for (int c = 0; c < 3; ++c) {
      const double v = double((rgb >> (8 * c)) & 0xFF) / 255.0;
      sum += weights[c] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  EXPECT_GT((luminance(paper) + 0.05) / (luminance(0xC4544Bu) + 0.05), 3.5) << std::hex << paper;
}

// The thumbnail is the screen as the menu found it, a quarter of it each
// way; it is written with the save, read back by a selection and drawn at
// its own size where asked, or stretched over a whole surface at x = 0.
TEST_F(SampleSaves, AThumbnailGoesWithTheSaveAndIsDrawnFromIt) {
  EnterKitchen();
  ClickAt(kKey);
  SaveFromTheMenu(1);
  QuitAndStartAgain();
  CSaveManager& saves = *Game().GetSaveManager();
  EXPECT_EQ(saves.GetThumbnailWidth(), 160);
  EXPECT_EQ(saves.GetThumbnailHeight(), 120);
  saves.UpdateSaveList("Profile1");
  ASSERT_TRUE(saves.SelectSave(1));
  const savefile::SaveThumbnail& shown = saves.GetShownThumbnail();
  ASSERT_EQ(shown.pixels.size(), 160u * 120u);
  const auto file = plat::ReadWholeFile(SaveFile(1));
  ASSERT_TRUE(file);
  const size_t first = ThumbnailAt(*file) + 8;
  EXPECT_EQ(uint32_t(uint8_t((*file)[first])) | uint32_t(uint8_t((*file)[first + 1])) << 8 |
                uint32_t(uint8_t((*file)[first + 2])) << 16,
            shown.pixels[0] & 0xFFFFFFu);
  EXPECT_GT(std::count_if(shown.pixels.begin(), shown.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }),
            160 * 120 / 2)
      << "the kitchen, not a black screen";
  std::vector<uint32_t> pixels(200 * 150, 0);
  CMemorySurface target(200, 150, CPixelFormat(PIXEL_A8R8G8B8), pixels.data());
  saves.DrawThumbnail(30, 20, &target);
  EXPECT_EQ(pixels[20 * 200 + 30] & 0xFFFFFFu, shown.pixels[0] & 0xFFFFFFu);
  EXPECT_EQ(pixels[(20 + 119) * 200 + 30 + 159] & 0xFFFFFFu, shown.pixels.back() & 0xFFFFFFu);
  EXPECT_EQ(pixels[0], 0u) << "nothing outside its place";
  saves.DrawThumbnail(0, 0, &target);
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, shown.pixels[0] & 0xFFFFFFu) << "stretched over the whole surface";
}

TEST_F(SampleSaves, TheScriptFunctionsAnswerAsTheSaveManagerDoes) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  Run("aTable = {} aNumber = 3");
  struct Case {
    const char* call;
    const char* result;
    const char* why;
  };
  const Case cases[] = {
      {"AddVariableSav('aNumber')", "0", "a number global"},
      {"AddVariableSav('aNumber')", "-1", "a name registered already"},
      {"AddVariableSav('aTable')", "-1", "a table has no type a save can carry"},
      {"AddVariableSav('Inventory')", "-1", "the sample registered the inventory at its start"},
      {"UpdateTextSav('Profile1')", "0", "the list of the profile's saves"},
      {"GetTextSav(0)", "''", "entry 0 is the quick save, without a name"},
      {"GetTextSav(1)", "nil", "no save yet"},
      {"IsEmptySav(0)", "1", "no Save.000"},
      {"QuickSaveSav()", "0", "the quick save writes the temporary save"},
      {"QuickLoadSav()", "-1", "the quick load reads Save.000, which is missing"},
      {"RestaureGameSav(-1)", "0", "the temporary save reads back"},
      {"SaveGameSav(1, 'First')", "0", "a new numbered save"},
      {"UpdateTextSav('Profile1')", "0", "listed after a refresh"},
      {"GetTextSav(1)", "'First'", "named as given"},
      {"IsEmptySav(1)", "0", "its header reads"},
      {"SelectGameSav(1)", "0", "its thumbnail shown"},
      {"SelectGameSav(9)", "0", "out of range hides it, no failure"},
      {"UpdateGameSav()", "0", "the screen taken as the next thumbnail"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptValue(c.call), c.result) << c.call << ": " << c.why;
  EXPECT_TRUE(Logged("aTable\nErreur ( CScriptFunction \\ AddVariableSav ) : type invalide !"));
  EXPECT_TRUE(std::filesystem::exists(Folder() / "userdata" / "Save.tmp"));
  EXPECT_EQ(ScriptValue("strlen(GetSaveTime())"), "16") << "dd/mm/yyyy hh:mm";
  Game().SetSaveManager(nullptr);
  EXPECT_EQ(ScriptValue("SaveGameSav(1, 'x')"), "-1");
  EXPECT_EQ(ScriptValue("GetTextSav(0)"), "nil");
  EXPECT_EQ(ScriptValue("AddVariableSav('aNumber')"), "-1");
  EXPECT_TRUE(Logged("Erreur ( CScriptFunction \\ AddVariableSav ) : pointeur de sauvegarde invalide !"));
}

}  // namespace
}  // namespace gameboot
