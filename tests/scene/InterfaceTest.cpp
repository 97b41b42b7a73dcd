/*
 * Drives an interface frame by frame and compares the text that its script and its Notify override
 * append to one Lua global, LOG. Frame sets the mouse and buttons and then updates the interface;
 * TakeLog returns the record and empties it, so each expectation covers just the frames since the
 * previous one. A widget event writes the script's entry first and the "N" entry after it, which
 * makes the order of calls part of the compared string. Tests that make an interface current lend
 * the core a plain pointer and take it back before the interface is destroyed. The last test adds
 * a small level, decor and scene to put a second script in front of the interface's own.
 */
#include "scene/Interface.h"

#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"
#include "files/TextTableWriter.h"
#include "scene/Decor.h"
#include "scene/Level.h"
#include "scene/Scene.h"
#include "scene/ZoneItem.h"
#include "sound/SoundManagerEx.h"

namespace widgettest {
namespace {

using InterfaceTest = InterfaceFixture;

// Each row is one frame, and the hover and button state carries over from the row before, so rows
// can't be reordered. In "B:Clic:Door:2;N3;" the script heard widget B, event Clic, item Door and
// text 2 for the right button (1 is the left), then Notify got kind 3.
TEST_F(InterfaceTest, TheMouseGivesWidgetEventsToTheScriptThenToNotifyInOrder) {
  AddWidget("A", 0.1f, 0.1f, 0.2f, 0.2f, "Key");
  AddWidget("B", 0.5f, 0.1f, 0.2f, 0.2f, "Door");
  struct Step {
    float x, y;
    bool left, right;
    const char* heard;
    const char* why;
  } steps[] = {
      {0.15f, 0.15f, false, false, "A:Enter:Key:0;N1;", "the mouse arrives on A"},
      {0.16f, 0.15f, false, false, "", "moving inside A says nothing"},
      {0.55f, 0.15f, false, false, "A:Leave:Key:0;N2;B:Enter:Door:0;N1;", "A leaves before B enters, in one frame"},
      {0.55f, 0.15f, true, false, "B:Clic:Door:1;N3;", "left press"},
      {0.55f, 0.15f, true, false, "", "held: no new event"},
      {0.55f, 0.15f, false, false, "B:Release:Door:1;N4;", "left release"},
      {0.55f, 0.15f, false, true, "B:Clic:Door:2;N3;", "right press"},
      {0.55f, 0.15f, false, false, "B:Release:Door:2;N4;", "right release"},
      {0.9f, 0.9f, false, false, "B:Leave:Door:0;N2;Root:Enter::0;N1;", "the root covers the screen"},
  };
  for (const Step& step : steps) {
    Frame(step.x, step.y, step.left, step.right);
    EXPECT_EQ(TakeLog(), step.heard) << step.why;
  }

  // A press and a release between two frames are no change of the flags.
  Frame(0.9f, 0.9f);
  core->m_leftButton = true;
  core->m_leftButton = false;
  Frame(0.9f, 0.9f);
  EXPECT_EQ(TakeLog(), "");
  // The point (0.9, 0.9) lies outside both A and B, so the hover falls to the root and is not
  // null.
  EXPECT_EQ(iface->GetHoveredWidget(), iface->GetRoot());
}

TEST_F(InterfaceTest, ADraggedItemDropsOnAnotherWidgetAndAnUndoGivesItBack) {
  CWidget* source = AddWidget("Slot", 0.1f, 0.1f, 0.2f, 0.2f, "Key");
  AddWidget("Door", 0.5f, 0.1f, 0.2f, 0.2f, "Lock");
  source->SetDraggable(true);
  // Kept now because the slot's own item becomes null once the drag starts.
  CItem* key = source->GetItem();

  Frame(0.15f, 0.15f);
  // The press alone starts the drag, within the same frame as the Clic event. That event still
  // names Key, so it is sent before the slot lends its item; the release one frame later finds the
  // slot empty and logs no item name.
  Frame(0.15f, 0.15f, true);
  EXPECT_EQ(TakeLog(), "Slot:Enter:Key:0;N1;Slot:Clic:Key:1;N3;");
  EXPECT_EQ(iface->GetDraggedItem(), key);
  EXPECT_EQ(source->GetItem(), nullptr) << "the slot lends its item to the drag";
  EXPECT_EQ(iface->GetDragSource(), source);
  Frame(0.15f, 0.15f);
  EXPECT_EQ(TakeLog(), "Slot:Release::1;N4;");

  // Three things happen in this frame: the slot is left, the door is entered, and the press
  // becomes a Drop. The Drop entry carries the dragged item and then the door's own item, and
  // "N0=Key" shows that Notify received the dragged item as its value.
  Frame(0.55f, 0.15f, true);
  EXPECT_EQ(TakeLog(), "Slot:Leave::0;N2;Door:Enter:Lock:0;N1;Door:Drop:Key:Lock;N0=Key;")
      << "a click while dragging drops, it does not click";
  EXPECT_EQ(iface->GetDraggedItem(), key) << "the drop leaves the end of the drag to the scripts";
  Frame(0.55f, 0.15f);
  TakeLog();

  iface->UndoDrag();
  EXPECT_EQ(source->GetItem(), key);
  // The cast holds because AddWidget creates a LendingWidget for every widget it adds.
  EXPECT_EQ(static_cast<LendingWidget*>(source)->givenBack, 1);
  EXPECT_EQ(iface->GetDraggedItem(), nullptr);
  EXPECT_EQ(iface->GetDragSource(), nullptr);
  EXPECT_EQ(TakeLog(), "") << "a lent item comes back without asking the scripts";

  // A widget that does not lend its item: the undo is the scripts' to make.
  source->SetLendsItem(false);
  Click(0.15f, 0.15f);
  TakeLog();
  EXPECT_EQ(iface->GetDraggedItem(), key);
  EXPECT_EQ(source->GetItem(), key);
  iface->UndoDrag();
  EXPECT_EQ(TakeLog(), ":UndoDrag:Key:1;");
  EXPECT_EQ(iface->GetDraggedItem(), key) << "the item stays on the cursor";
  iface->SetDraggedItem(nullptr);
  EXPECT_EQ(iface->GetDraggedItem(), nullptr);
  EXPECT_EQ(source->GetItem(), key) << "ending a drag deletes no item";
}

TEST_F(InterfaceTest, AHintIsDueAfterTheMouseRestsASecondOnAWidgetWithAText) {
  CWidget* plain = AddWidget("Plain", 0.1f, 0.1f, 0.2f, 0.2f, "Key");
  CWidget* hinted = AddWidget("Hinted", 0.5f, 0.1f, 0.2f, 0.2f, "Door");
  hinted->SetText("A locked door");
  // Frame adds 20 before it updates, so the mouse arrives at 1020. At 2020 exactly 1000 ms have
  // passed and no hint is due; the next frame, at 2040, is the first one past the limit.
  time = 1000;
  Frame(0.55f, 0.15f);  // arrives at 1020
  for (int t = 1040; t <= 2020; t += 20) {
    Frame(0.55f, 0.15f);
    ASSERT_FALSE(iface->IsHintDue()) << "at " << t;
  }
  Frame(0.55f, 0.15f);
  EXPECT_TRUE(iface->IsHintDue()) << "more than 1000 ms after the mouse arrived";
  Frame(0.15f, 0.15f);
  EXPECT_FALSE(iface->IsHintDue()) << "leaving restarts the timer";
  // A hundred frames make 2000 ms, twice the delay, so the missing text is what holds the hint
  // back and not the timer.
  for (int i = 0; i < 100; ++i) Frame(0.15f, 0.15f);
  EXPECT_FALSE(iface->IsHintDue()) << "a widget without a text never has a hint";
  EXPECT_FALSE(plain->HasText());
}

// A cursor of 0.05 x 0.0625 and a hint of 0.2 x 0.04 of the screen. The
// hint that finds no room above the pointer goes below it, clear of the
// cursor, rather than at the screen's top where the cursor would cover it.
TEST(HintPlacement, BesideTheCursorAndHeldInsideTheScreen) {
  struct Case {
    float mx, my;
    // The side tried first, not a promise: a hint without room there goes to the other side. It
    // also picks the horizontal shift of half a cursor, left when above and right when below.
    bool above;
    float x, y;
    const char* why;
  };
  const Case cases[] = {
      {0.5f, 0.5f, false, 0.525f, 0.5625f, "below and right of the cursor"},
      {0.5f, 0.5f, true, 0.475f, 0.38f, "room above: three hint heights up"},
      {0.5f, 0.05f, true, 0.475f, 0.1125f, "no room above: just below the cursor"},
      {0.5f, 0.0f, true, 0.475f, 0.0625f, "at the top edge: below the cursor"},
      {0.95f, 0.5f, false, 0.8f, 0.5625f, "at the right edge: its right side on the edge"},
      {0.01f, 0.5f, true, 0.0f, 0.38f, "at the left edge: its left side on the edge"},
      {0.5f, 0.92f, false, 0.525f, 0.88f, "near the bottom: it jumps above the cursor"},
      {0.5f, 1.0f, false, 0.525f, 0.8975f, "at the bottom edge: held to the screen, then above the cursor"},
      {0.99f, 0.99f, false, 0.8f, 0.8975f, "in the bottom right corner"},
  };
  for (const Case& c : cases) {
    // With the mouse at (0.5, 0.5), below gives x = 0.5 + 0.05 / 2 = 0.525 and y = 0.5 + 0.0625 =
    // 0.5625. Above gives y = 0.5 - 3 * 0.04 = 0.38. At my = 1.0 the cursor's top is first held to
    // 1 - 0.0625 = 0.9375, and the hint then sits one height higher, at 0.8975.
    const auto [x, y] = CInterface::PlaceHint(c.mx, c.my, 0.05f, 0.0625f, 0.2f, 0.04f, c.above);
    EXPECT_NEAR(x, c.x, 1e-5f) << c.why;
    EXPECT_NEAR(y, c.y, 1e-5f) << c.why;
  }
}

TEST_F(InterfaceTest, WithTheCursorHiddenWidgetsUpdateButHearNothing) {
  CWidget* widget = AddWidget("A", 0.1f, 0.1f, 0.2f, 0.2f, "Key");
  auto* item = static_cast<TestItem*>(widget->GetItem());
  core->ShowCursor(false);
  // The press happens while the cursor is hidden, so no Clic is ever sent for it. The next frame
  // still sees the left button go from down to up and sends a Release, which means a script can
  // get a Release without a Clic before it.
  Frame(0.15f, 0.15f, true);
  EXPECT_EQ(TakeLog(), "");
  EXPECT_EQ(item->updates, 1);
  core->ShowCursor(true);
  Frame(0.15f, 0.15f);
  EXPECT_EQ(TakeLog(), "A:Enter:Key:0;N1;A:Release:Key:1;N4;") << "the release is a change like any other";
}

TEST_F(InterfaceTest, DisablingTheInterfaceDisablesOnlyTheRootItself) {
  AddWidget("A", 0.1f, 0.1f, 0.2f, 0.2f, "Key");
  // The first frame, over the root, gives neither Enter nor Clic. The second, over A, works as
  // usual, and its Release comes from the button held in the frame before.
  iface->SetEnabled(false);
  Frame(0.9f, 0.9f, true);
  EXPECT_EQ(TakeLog(), "");
  Frame(0.15f, 0.15f);
  EXPECT_EQ(TakeLog(), "A:Enter:Key:0;N1;A:Release:Key:1;N4;") << "the children keep their own flag";
}

TEST_F(InterfaceTest, TheItemListHoldsEightItemsByNameWithoutRegardToCase) {
  // The test owns the items and the interface's list only refers to them, so they have to outlive
  // their place in the list.
  std::vector<std::unique_ptr<TestItem>> items;
  for (int i = 0; i < 9; ++i) items.push_back(std::make_unique<TestItem>("Item" + std::to_string(i), 0.1f, 0.1f));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(iface->AddItem(items[i].get())) << i;
  EXPECT_FALSE(iface->AddItem(items[8].get())) << "a ninth item";
  EXPECT_FALSE(iface->AddItem(nullptr));
  // Makes room first, so that the twin below is refused for its name and not because the list is
  // full.
  EXPECT_TRUE(iface->RemoveItem("ITEM7"));
  TestItem twin("item0", 0.1f, 0.1f);
  EXPECT_FALSE(iface->AddItem(&twin)) << "a name that differs only in case";
  EXPECT_EQ(iface->FindItem("iTeM3"), items[3].get());
  EXPECT_TRUE(iface->HasItem(items[3].get()));
  // HasItem compares the object itself: the twin shares a name with a listed item and still isn't
  // found.
  EXPECT_FALSE(iface->HasItem(&twin));
  std::string names;
  // Passing true starts the walk at the first item and false moves it on; null marks the end.
  // Item7 was removed above, so seven names come back, in the order they were added.
  for (const char* name = iface->GetNextItemName(true); name != nullptr; name = iface->GetNextItemName(false)) {
    names += std::string(name) + " ";
  }
  EXPECT_EQ(names, "Item0 Item1 Item2 Item3 Item4 Item5 Item6 ");
  iface->ClearItems();
  EXPECT_EQ(iface->FindItem("Item0"), nullptr);
}

TEST_F(InterfaceTest, TheScriptIsInitialisedAndReleasedWithTheInterface) {
  // Saved to check two things: that ReInit doesn't reuse it, and that the script manager no longer
  // knows it after End.
  const int handle = iface->GetScriptHandle();
  ASSERT_NE(handle, -1);
  EXPECT_NE(iface->GetSoundManager(), nullptr);
  // The sound manager reports to the interface's own script, which is how SoundNotify gets called.
  EXPECT_EQ(iface->GetSoundManager()->GetNotifyScript(), handle);
  iface->ReInit();
  EXPECT_NE(iface->GetScriptHandle(), handle) << "a new handle for the script loaded again";
  EXPECT_NE(iface->GetRoot(), nullptr);
  iface->End();
  EXPECT_EQ(iface->GetRoot(), nullptr);
  EXPECT_EQ(iface->GetSoundManager(), nullptr);
  EXPECT_EQ(core->GetScriptManager()->GetScript(handle), nullptr);
}

}  // namespace
}  // namespace widgettest

namespace widgettest {
namespace {

TEST_F(InterfaceTest, ScriptsDragItemsAndReachTheWidgetsOfTheCurrentInterface) {
  EXPECT_EQ(Eval("r = SetDraggedItem('Key')"), "-1") << "no current interface";
  EXPECT_EQ(Eval("r = CloseMessageBox()"), "-1");
  core->SetInterface(iface.get());
  core->AddItem(new TestItem("Key", 0.1f, 0.1f));
  EXPECT_EQ(Eval("r = SetDraggedItem('KEY')"), "0");
  EXPECT_EQ(Eval("r = HasDraggedItem()"), "1");
  EXPECT_EQ(Eval("r = IsDraggedItem('key')"), "1") << "compared without regard to case";
  EXPECT_EQ(Eval("r = IsDraggedItem('Door')"), "0");
  EXPECT_EQ(Eval("r = GetDraggedItemName()"), "'Key'");
  // The argument has no effect on the result: the drag ends although the dragged item is called
  // Key.
  EXPECT_EQ(Eval("r = RemDraggedItem('anything')"), "0");
  EXPECT_EQ(Eval("r = GetDraggedItemName()"), "nil");
  EXPECT_EQ(Eval("r = SetDraggedItem('Nobody')"), "0") << "a missing name drops the drag";
  EXPECT_EQ(Eval("r = HasDraggedItem()"), "0");

  CWidget* slot = AddWidget("Slot", 0.1f, 0.1f, 0.2f, 0.2f, "Lamp");
  // A container inside the root gives the tree a second level, which separates the two kinds of
  // lookup below. GetWidgetItem wants the exact name, while SetNotifyWidget ignores case and goes
  // down into containers.
  auto* box = new CWidgetContainer("Box", 0.5f, 0.5f, 0.2f, 0.2f, 0, CWidget::kNoText, true, false);
  box->AddChild(new CWidget("Inner", 0, 0, 0.5f, 0.5f, 0, CWidget::kNoText, true, false));
  iface->GetRoot()->AddChild(box);
  EXPECT_EQ(Eval("r = GetWidgetItem('Slot')"), "'Lamp'");
  EXPECT_EQ(Eval("r = GetWidgetItem('slot')"), "''") << "exact names only";
  EXPECT_EQ(Eval("r = GetWidgetItem('Inner')"), "''") << "the root's own children only";
  EXPECT_EQ(Eval("r = SetNotifyWidget('SLOT', 0)"), "0");
  EXPECT_FALSE(slot->IsEnabled());
  // Disabling a widget from a script disables the item it holds as well.
  EXPECT_FALSE(slot->GetItem()->IsEnabled());
  EXPECT_EQ(Eval("r = SetNotifyWidget('inner', 1)"), "0") << "found anywhere in the tree";
  EXPECT_EQ(Eval("r = SetNotifyWidget('Nothing', 1)"), "-1");

  EXPECT_EQ(Eval("r = ShowMessageHBox(-1, '', 12, 1, 1)"), "-1");
  EXPECT_FALSE(iface->IsMessageBoxOpen()) << "the answer script -1 opens nothing";
  // Closing with no box open still succeeds; -1 is the answer when there is no current interface,
  // as at the start.
  EXPECT_EQ(Eval("r = CloseMessageBox()"), "0");
  core->SetInterface(nullptr);
}

}  // namespace
}  // namespace widgettest

namespace widgettest {
namespace {

TEST_F(InterfaceTest, InterfaceCommandsGoToTheCurrentInterface) {
  EXPECT_EQ(Eval("r = SendCommandInterface('Echo', 'hello')"), "nil") << "no current interface";
  core->SetInterface(iface.get());
  EXPECT_EQ(Eval("r = SendCommandInterface('Echo', 'hello')"), "'Echo:hello'");
  EXPECT_EQ(Eval("r = SendCommandInterface('Other', 'x')"), "nil");
  // A bare CInterface that is never created, which is enough for a command. It lives on the stack,
  // so the core has to drop it before the test returns.
  CInterface plain(640, 480);
  core->SetInterface(&plain);
  EXPECT_EQ(Eval("r = SendCommandInterface('Echo', 'hello')"), "nil") << "the base knows no command";
  core->SetInterface(nullptr);
}

TEST_F(InterfaceTest, ADialogueLinePlaysTheRepliesVoiceAndFichtestStandsForItsFile) {
  CTextTableWriter texts;
  texts.Add(40, "Hello there", "Fichtest");
  const std::string bytes = texts.ToBytes();
  PutFile("TXT.BIN", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(core->GetTextTable().Load(core->GetFileManager(), "TXT.BIN"));
  // The result tells whether the voice started, not whether the line is shown: without a sound
  // manager it is false, yet the dialogue counts as playing.
  EXPECT_FALSE(iface->PlayDialog("", 0, 40, 0xFFFFFFFF, nullptr));
  EXPECT_TRUE(log.Contains("Erreur ( CInterface \\ PlayDialog ) : Erreur soundmanager de 40 invalide !"));
  EXPECT_TRUE(iface->IsDialogPlaying());
  EXPECT_FALSE(iface->PlayDialog("", 0, 40, 0xFFFFFFFF, iface->GetSoundManager()));
  EXPECT_TRUE(log.Contains("Erreur création son wav\\Fichtest.wav pour réplique 40 !"))
      << "no such voice file here: the error names the file it stands for";
  // Handle 41 is not in the table, which holds only reply 40, so this fails on the text before any
  // voice file matters.
  EXPECT_FALSE(iface->PlayDialog("", 0, 41, 0xFFFFFFFF, iface->GetSoundManager()));
  EXPECT_TRUE(log.Contains("Error ( CInterface \\ PlayDialog ) : Invalide handle (41) !"));
  iface->StopDialog();
  EXPECT_FALSE(iface->IsDialogPlaying());
  EXPECT_TRUE(core->GetCursorState().IsVisible());

  iface->PlayMultipleChoiceDialog("Which?", 0, 0, 0, 0, 0, 0, 0);
  // The zones' switch is shared by all of them and not held by this interface. If StopDialog did
  // not turn it back on, the zones would stay off for later tests in the same process.
  EXPECT_FALSE(CZoneItem::IsEnabledAll()) << "the zones wait for the answer";
  iface->StopDialog();
  EXPECT_TRUE(CZoneItem::IsEnabledAll());
}

}  // namespace
}  // namespace widgettest

namespace widgettest {
namespace {

// One level with one active decor whose current scene has a script of its own.
class ScriptedScene : public CScene {
 public:
  // Takes a handle whose script is already loaded, so the scene needs no file of its own.
  explicit ScriptedScene(int handle) { m_scriptHandle = handle; }
  bool IsActive() const override { return true; }
};

class OneSceneDecor : public CDecor {
 public:
  explicit OneSceneDecor(int sceneScript) : m_scene(sceneScript) {}
  bool IsActive() const override { return true; }
  // The getter is const but has to return a pointer that can change the scene, hence the cast. The
  // scene is a member of the decor, so the pointer is good for as long as the decor lives.
  CScene* GetCurScene() const override { return const_cast<ScriptedScene*>(&m_scene); }

 private:
  ScriptedScene m_scene;
};

class OneDecorLevel : public CLevel {
 public:
  explicit OneDecorLevel(int sceneScript) : m_decor(sceneScript) {}
  const std::string& GetName() const override { return m_name; }
  bool IsActive() const override { return true; }
  CDecor* GetCurDecor() const override { return const_cast<OneSceneDecor*>(&m_decor); }
  // The setters accept any name, because there is just one decor and one scene to be current.
  bool SetCurDecor(const std::string&) override { return true; }
  bool SetCurScene(const std::string&) override { return true; }

  // The loader is a plain function whose parameters have no place for a script handle, so the test
  // leaves it here before the level is loaded.
  static inline int s_sceneScript = -1;
  // Ignores the path and reads nothing. The new level is handed over through `level`, and
  // DestroyLevels ends its life.
  static bool Load(const std::string&, std::string& name, CLevel*& level) {
    name = "level";
    level = new OneDecorLevel(s_sceneScript);
    return true;
  }

 private:
  std::string m_name = "level";
  OneSceneDecor m_decor;
};

TEST_F(InterfaceTest, WithACurrentSceneEveryWidgetEventReachesTheScenesScriptFirst) {
  WriteScript("PLACE.SCP", R"(
PLACE = {}
function PLACE.UnInitialize()
end
function PLACE.WidgetNotify(widget, event, item, text)
  LOG = LOG .. "scene " .. widget .. ":" .. event .. ";"
end
)");
  // The script has to exist under this handle before the scene is built, since ScriptedScene only
  // stores the number.
  const int sceneScript = NewScriptHandle();
  ASSERT_TRUE(core->GetScriptManager()->CreateScript(nullptr, sceneScript, "PLACE.SCP"));
  OneDecorLevel::s_sceneScript = sceneScript;
  CLevel::SetLoader(&OneDecorLevel::Load);
  core->QueueLoadLevel("place.lvl");
  core->QueueSetStateLevel("level", "decor", "scene", "");
  // The two calls above only queue work. The load runs here, followed by the step that makes
  // "level" current, so the handle and the loader must both be set by now.
  core->RunCommands();
  ASSERT_NE(core->GetCurScenePtr(), nullptr);

  AddWidget("A", 0.1f, 0.1f, 0.2f, 0.2f, "Key");
  Frame(0.15f, 0.15f);
  EXPECT_EQ(TakeLog(), "scene A:Enter;A:Enter:Key:0;N1;") << "the scene's script, the interface's, then Notify";
  core->DestroyLevels();
  // The loader is static and would outlast this test, so it is taken out again.
  CLevel::SetLoader(nullptr);
}

}  // namespace
}  // namespace widgettest
