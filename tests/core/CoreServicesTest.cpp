/*
 * Tests the services the core offers to the rest of the game: cursors, sound managers, message
 * boxes, the menu, mask and print manager, scratch textures and random numbers. Fakes made through
 * static factories stand in for sprites, screens and managers, and write what they are asked to do
 * into the shared call log. Because factories and result switches are static, a test that changes
 * them has to set them back. Local fakes must likewise be taken out of the core before they go out
 * of scope.
 */
#include <gtest/gtest.h>

#include <set>

#include "CoreFakes.h"
#include "core/RandomInt.h"
#include "platform/system/Messages.h"
#include "platform/system/Random.h"
#include "save/PrintManager.h"
#include "scene/Menu.h"
#include "scene/MsgBox.h"
#include "scene/TgaItem.h"

namespace coretest {
namespace {

using Strings = std::vector<std::string>;

class CoreServicesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The tests fill cursor slots straight away, so the table has to exist once the base fixture
    // has made its core.
    Core().AllocTabCursor();
  }
};

TEST_F(CoreServicesTest, CursorSlotsShareOneItemPerSpriteFile) {
  EXPECT_TRUE(Core().Cursor(8, "spr\\arrow.spr"));
  // The same file in other letter case must reuse the sprite: the count of sprites made stays at 1
  // although two slots are filled.
  EXPECT_TRUE(Core().Cursor(9, "SPR\\ARROW.SPR"));
  EXPECT_EQ(FakeSprItem::s_made, 1);
  EXPECT_EQ(Core().GetItemCount(), 1u);
  EXPECT_EQ(Core().FindCursor("SPR\\ARROW.SPR"), Core().FindItem("spr\\arrow.spr"));
  EXPECT_EQ(Core().FindCursor("spr\\other.spr"), nullptr);

  EXPECT_TRUE(Core().Cursor(2, "spr\\c_exitzoom.spr"));
  EXPECT_FALSE(static_cast<FakeSprItem*>(Core().FindItem("spr\\C_ExitZoom.SPR"))->looping);

  // The table has slots 0 to 15, so these are the nearest values outside it. The log is cleared
  // each time so that each slot has to produce its own message.
  for (int slot : {-1, 16}) {
    LogLines().clear();
    EXPECT_FALSE(Core().Cursor(slot, "spr\\arrow.spr"));
    EXPECT_TRUE(Logged("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !")) << slot;
  }
  CSprItem::SetFactory(nullptr);
  EXPECT_FALSE(Core().Cursor(3, "spr\\new.spr")) << "no sprite, no cursor";
}

TEST_F(CoreServicesTest, SetCursorRules) {
  Core().Cursor(8, "spr\\arrow.spr");
  Core().Cursor(9, "spr\\zone.spr");
  struct Case {
    int slot;
    bool result;
    const char* why;
  };
  // The cases run in order on one core, so each starts from the slot the last one left. The
  // refusals keep slot 8 current, which is why 9 and then 8 count as changes.
  const Case cases[] = {
      {8, false, "already current"}, {4, false, "empty slot"}, {16, false, "out of the table"},
      {-3, false, "negative"},        {9, true, "filled slot"}, {8, true, "back to the default"},
  };
  for (const Case& c : cases) EXPECT_EQ(Core().SetCursor(c.slot), c.result) << c.why;
  EXPECT_EQ(Core().GetCurCursorSlot(), 8);
}

TEST_F(CoreServicesTest, TheDragCursorLocksChangesUntilReleased) {
  Core().Cursor(9, "spr\\zone.spr");
  FakeSprItem dragged;
  // The dragged sprite is shown through slot 15, the last of the table, and locks it as the
  // current slot.
  Core().SetDragCursor(&dragged);
  EXPECT_EQ(Core().GetCurCursor(), &dragged);
  EXPECT_FALSE(Core().SetCursor(9));
  // An item event takes the same path as a direct change: the slot number is its last argument,
  // and the lock holds against it too.
  Core().OnItemEvent(1, "item", "SetCursor", nullptr, 9);
  EXPECT_EQ(Core().GetCurCursorSlot(), 15);
  Core().ReleaseCursor();
  Core().OnItemEvent(1, "item", "SetCursor", nullptr, 9);
  EXPECT_EQ(Core().GetCurCursorSlot(), 9);
  // Ending a drag with null selects the default slot 8, not slot 9, which was current before.
  Core().SetDragCursor(nullptr);
  EXPECT_EQ(Core().GetCurCursorSlot(), 8);
}

TEST_F(CoreServicesTest, TheForcedCursorShowsItsOwnSlot) {
  Core().Cursor(8, "spr\\arrow.spr");
  Core().Cursor(14, "spr\\wait.spr");
  // Forcing shows slot 14 for as long as it is on; switching it off brings slot 8 back without
  // another SetCursor.
  Core().SetForcedCursor(true);
  EXPECT_EQ(Core().GetCurCursor(), Core().FindItem("spr\\wait.spr"));
  Core().SetForcedCursor(false);
  EXPECT_EQ(Core().GetCurCursor(), Core().FindItem("spr\\arrow.spr"));
}

TEST_F(CoreServicesTest, DeletingACursorItemEmptiesItsSlots) {
  Core().Cursor(8, "spr\\arrow.spr");
  Core().Cursor(9, "spr\\zone.spr");
  // Also made the cursor item, so that deleting it has to clear this second reference as well as
  // the slot.
  Core().SetCursorItem(Core().FindItem("spr\\zone.spr"), 0.1f, 0.1f);
  EXPECT_TRUE(Core().DestroyItemByName("spr\\zone.spr"));
  EXPECT_FALSE(Core().DestroyItemByName("spr\\zone.spr"));
  EXPECT_FALSE(Core().SetCursor(9)) << "the slot no longer points at the deleted item";
  EXPECT_EQ(Core().GetCursorItem(), nullptr);
  // FindItem ignores letter case but DestroyItemByName does not, so the item survives this call
  // and is found on the next line.
  EXPECT_FALSE(Core().DestroyItemByName("SPR\\ARROW.SPR")) << "exact names only";
  CItem* arrow = Core().FindItem("SPR\\ARROW.SPR");
  EXPECT_TRUE(Core().DeleteItem(arrow));
  EXPECT_EQ(Core().GetCurCursor(), nullptr);
  // An item the core does not hold is refused. Were it deleted, a stack object would be freed.
  FakeSprItem stranger;
  EXPECT_FALSE(Core().DeleteItem(&stranger));
}

TEST_F(CoreServicesTest, ShowCursorTellsBothInterfaces) {
  auto* main = new FakeInterface("main");
  FakeInterface module("module");
  Core().SetMainInterface(main);
  Core().SetInterface(&module);
  Core().ShowCursor(false);
  EXPECT_FALSE(Core().GetCursorState().IsVisible());
  EXPECT_TRUE(Core().GetCursorState().IsHidden());
  EXPECT_FALSE(main->draggedShown);
  Core().ShowCursor(true);
  EXPECT_TRUE(main->draggedShown);
  EXPECT_TRUE(module.draggedShown);
  // Each of the two ShowCursor calls clears the hover once, and just on the current interface; the
  // dragged item's visibility goes to both.
  EXPECT_EQ(module.hoverClears, 2);
  EXPECT_EQ(main->hoverClears, 0);
  // The module is a local object, so the core is pointed back at the main interface before it
  // disappears.
  Core().SetInterface(main);
}

TEST_F(CoreServicesTest, CenterViewNeedsTheOption) {
  EXPECT_FALSE(Core().CenterView(true));
  WriteConfig("[OPTION]\nbCenterMouse=1\n");
  // The option is read at start, so a new core is made after the file is written. Even with the
  // option set, the result is true just for a request to centre.
  MakeCore().ReadStartOptions();
  EXPECT_TRUE(Core().CenterView(true));
  EXPECT_FALSE(Core().CenterView(false));
}

TEST_F(CoreServicesTest, SoundManagersRegisterOnceAndTakeEveryVolume) {
  FakeSoundManager first, second;
  Core().RegisterSoundManager(&first);
  // Registering twice must leave one entry: with two, the stop count checked below would be 2.
  Core().RegisterSoundManager(&first);
  Core().RegisterSoundManager(&second);
  Core().SetVolumeSfx(10);
  Core().SetVolumeVoice(20);
  Core().SetVolumeAmbient(30);
  Core().SetVolumeSfx3d(40);
  EXPECT_TRUE(Core().StopAllSounds());
  for (const FakeSoundManager* m : {&first, &second}) {
    EXPECT_EQ(m->sfx, 10);
    EXPECT_EQ(m->voice, 20);
    EXPECT_EQ(m->ambient, 30);
    EXPECT_EQ(m->sfx3d, 40);
    EXPECT_EQ(m->stops, 1);
  }
  EXPECT_TRUE(Core().UnRegisterSoundManager(&first));
  EXPECT_FALSE(Core().UnRegisterSoundManager(&first));
  EXPECT_TRUE(Logged("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !"));
  Core().SetVolumeSfx(50);
  // The first manager keeps its old volume of 10, since changes no longer reach it once it is
  // unregistered.
  EXPECT_EQ(first.sfx, 10);
  Core().UnRegisterSoundManager(&second);
}

TEST_F(CoreServicesTest, MessageBoxesGoToTheCurrentInterface) {
  EXPECT_FALSE(Core().ShowMessageHBox(nullptr, 12, true, true, -1)) << "no interface";
  Core().SetMainInterface(new FakeInterface("main"));
  EXPECT_TRUE(Core().ShowMessageHBox("spr\\Frame.spr", 12, true, true, 7));
  EXPECT_EQ(CMsgBox::GetBackgroundFile(), "spr\\Frame.spr");
  // A null background keeps the file set by the earlier box.
  EXPECT_TRUE(Core().ShowMessageTBox(nullptr, "Hello", true, false, -1));
  EXPECT_EQ(CMsgBox::GetBackgroundFile(), "spr\\Frame.spr") << "kept for later boxes";
  Core().CloseMessageBox();
  EXPECT_EQ(Calls(), (Strings{"main:hbox 12 2 owner 7", "main:tbox Hello", "main:close"}));
  // The background file is static and would carry over into later tests.
  CMsgBox::SetBackgroundFile("");
}

// Screens the core makes through their subsystems' factories.
class FakeMenu : public TQuietScriptObject<CMenu> {
 public:
  bool Create(const char* name, const char* script, const char* music, float priority) override {
    Calls().push_back(std::string("menu:create ") + name + " " + script + " [" + music + "] " +
                      std::to_string(static_cast<int>(priority)));
    return s_createResult;
  }
  void PauseSound(const std::string& name) override { Calls().push_back("menu:pause " + name); }
  void ResumeSound(const std::string& name) override { Calls().push_back("menu:resume " + name); }
  static CMenu* Make() { return new FakeMenu; }
  // Lets a test make creation fail after the factory has already delivered an object.
  static inline bool s_createResult = true;
};

TEST_F(CoreServicesTest, BuildMenuStopsSoundsStartsItsTransitionAndPausesMusicForVideos) {
  FakeSoundManager sounds;
  Core().RegisterSoundManager(&sounds);
  CMenu::SetFactory(FakeMenu::Make);
  // The failed attempt still stops the sounds and starts the transition, so the expected log opens
  // with the same two lines twice and the stop count is 2.
  FakeMenu::s_createResult = false;
  EXPECT_FALSE(Core().BuildMenu());
  EXPECT_EQ(Core().GetMenu(), nullptr);
  FakeMenu::s_createResult = true;
  EXPECT_TRUE(Core().BuildMenu());
  EXPECT_EQ(sounds.stops, 2);
  ASSERT_NE(Core().GetMenu(), nullptr);

  // Queued commands act when RunCommands is called. The menu's music is paused once the video is
  // open and before it plays, and resumes after the video is deleted.
  Core().QueuePlayVideo("a.zvf", -1, -1, -1, -1, "");
  Core().RunCommands();
  Core().QueueVideoEnd();
  Core().RunCommands();
  const Strings expected = {"transition:start 25", "menu:create Menu scp\\BUILDMENU.scp [] 100",
                            "transition:start 25", "menu:create Menu scp\\BUILDMENU.scp [] 100",
                            "core:videoStart", "transition:end 25", "video:open A.ZVF 0x0", "menu:pause Music",
                            "video:play", "video:stop", "video:delete", "menu:resume Music",
                            "core:videoEnd"};
  EXPECT_EQ(Calls(), expected);
  Core().EndMenu();
  // EndMenu just marks the menu; the object is still there to be asked.
  EXPECT_TRUE(Core().GetMenu()->IsEndRequested());
  CMenu::SetFactory(nullptr);
  Core().UnRegisterSoundManager(&sounds);
}

// MakeNothing imitates a failed allocation and s_createResult a failed creation, because the core
// logs a different message for each.
class FakePrintManager : public CPrintManager {
 public:
  bool Create() override { return s_createResult; }
  static CPrintManager* Make() { return new FakePrintManager; }
  static CPrintManager* MakeNothing() { return nullptr; }
  static inline bool s_createResult = true;
};

class FakeTga : public CTgaItem {
 public:
  bool Create(const std::string& name, const std::string& file, CDirectDrawWindow*, float, float,
              const uint32_t* key) override {
    // The colour key comes by pointer, so its value is logged, not its address.
    Calls().push_back("tga:create " + name + " " + file + " " + std::to_string(*key));
    return s_createResult;
  }
  void Release() override { Calls().push_back("tga:release"); }
  static CTgaItem* Make() { return new FakeTga; }
  static CTgaItem* MakeNothing() { return nullptr; }
  static inline bool s_createResult = true;
};

TEST_F(CoreServicesTest, MaskAndPrintManagerReportFailuresAndLeaveNothing) {
  struct Case {
    bool factory, create;
    const char* mask;
    const char* printer;
  };
  // The first row gets no object from the factory, the second an object whose Create fails.
  // Neither may leave anything behind in the core.
  const Case cases[] = {
      {false, true, "Erreur( CCore \\ CreateMask ) : Erreur allocation tga !",
       "Erreur( CCore \\ BuildPrintManager ) : Erreur allocation gestionaire d'impression !"},
      {true, false, "Erreur( CCore \\ CreateMask ) : Erreur creation tga !",
       "Erreur( CCore \\ BuildPrintManager ) : Erreur creation gestionaire d'impression !"},
  };
  for (const Case& c : cases) {
    CTgaItem::SetFactory(c.factory ? FakeTga::Make : FakeTga::MakeNothing);
    CPrintManager::SetFactory(c.factory ? FakePrintManager::Make : FakePrintManager::MakeNothing);
    FakeTga::s_createResult = FakePrintManager::s_createResult = c.create;
    EXPECT_FALSE(Core().CreateMask("mask.tga"));
    EXPECT_FALSE(Core().BuildPrintManager());
    EXPECT_EQ(Core().GetMask(), nullptr);
    EXPECT_EQ(Core().GetPrintManager(), nullptr);
    EXPECT_TRUE(Logged(c.mask));
    EXPECT_TRUE(Logged(c.printer));
  }
  FakeTga::s_createResult = FakePrintManager::s_createResult = true;
  EXPECT_TRUE(Core().CreateMask("mask.tga"));
  EXPECT_TRUE(Core().BuildPrintManager());
  EXPECT_NE(Core().GetPrintManager(), nullptr);
  // Drops the earlier entries so that the log holds just the replacement of the mask.
  Calls().clear();
  EXPECT_TRUE(Core().CreateMask("other.tga"));
  // The old mask is released before the new one is created. The key 4294902015 is 0xFFFF00FF,
  // opaque magenta.
  EXPECT_EQ(Calls(), (Strings{"tga:release", "tga:create Mask other.tga 4294902015"}));
  CTgaItem::SetFactory(nullptr);
  CPrintManager::SetFactory(nullptr);
}

TEST_F(CoreServicesTest, PostQuitMessagePostsQuitWithCodeZero) {
  // Messages left in the queue would be polled ahead of the quit message.
  plat::ClearMessages();
  Core().PostQuitMessage();
  const std::optional<plat::Message> message = plat::PollMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->type, plat::MessageType::Quit);
  EXPECT_EQ(message->param, 0);
}

TEST_F(CoreServicesTest, ScratchTexturesBySizeWithTheLargestForAnyOther) {
  const int sizes[] = {16, 32, 64, 128, 256};
  std::set<const CScratchTexture*> slots;
  for (int size : sizes) slots.insert(&Core().GetScratchTexture(size));
  EXPECT_EQ(slots.size(), 5u);
  // A size without a slot of its own, be it zero, negative or too large, gets the 256 texture, so
  // callers always have one to use.
  for (int odd : {100, 0, -16, 512}) {
    EXPECT_EQ(&Core().GetScratchTexture(odd), &Core().GetScratchTexture(256)) << odd;
  }
}

TEST(RandomInt, StaysWithinZeroToN) {
  // A fixed seed makes each run draw the same values. The upper bound is included: RandomInt(6)
  // may return 6.
  plat::SharedRandom().Seed(12345);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(RandomInt(0), 0);
    const int value = RandomInt(6);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 6);
  }
}

TEST(RandomInt, ReachesNOnlyAtTheGeneratorsLargestValue) {
  // Find seeds whose first value is 32767 and 32766.
  auto firstValue = [](uint32_t seed) { return plat::CRandom15(seed).Next(); };
  uint32_t top = 0, belowTop = 0;
  // Zero means not found yet, so a match at seed 0 is passed over and the search goes on to a
  // later seed.
  for (uint32_t seed = 0; top == 0 || belowTop == 0; ++seed) {
    const int v = firstValue(seed);
    if (v == 32767 && top == 0) top = seed;
    if (v == 32766 && belowTop == 0) belowTop = seed;
  }
  plat::SharedRandom().Seed(top);
  EXPECT_EQ(RandomInt(100), 100);
  plat::SharedRandom().Seed(belowTop);
  // With 32766, 100 * 32766 / 32767 is about 99.997 and is cut to 99; the generator's top value
  // 32767 gives exactly 100.
  EXPECT_EQ(RandomInt(100), 99);
}

}  // namespace
}  // namespace coretest
