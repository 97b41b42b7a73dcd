// The engine menu in a running game: the sample game's pause page, and a
// menu of three pages built by a test's own scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "base/ScanCodes.h"
#include "scene/Item.h"
#include "scene/JpegItem.h"
#include "scene/Menu.h"
#include "scene/Page.h"
#include "scene/TxtItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tools/Jpeg.h"

namespace gameboot {
namespace {

// The pause page's buttons, at their middles.
constexpr float kButtonX = 0.5f;
constexpr float kResumeY = 0.652f;
constexpr float kQuitY = 0.772f;

// Gives null both when the game has no menu and when the menu shows no page, so a caller has to
// assert the result before using it.
CPage* ShownPage(CGameCore& game) {
  return game.GetMenu() != nullptr ? game.GetMenu()->GetActivePage() : nullptr;
}

// The frames of a click on Resume after its press, and one more, in ms.
constexpr int kResumedClickMs = (kClickHoldFrames + 2) * 1000 / 60 + 1;

// The game's clock and the title script's frame counter are read at the pause, then compared after
// two seconds on the menu and again after Resume. Picture hashes tell the title and the page apart
// without a stored reference picture.
TEST_F(SampleGame, EscapePausesTheGameOnTheMenuAndResumeGoesOnFromWhereItStopped) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(5);
  RunFrames(1, 0.35);  // the opening dissolve
  // Taken after the dissolve, when the title no longer changes through it, so that a later
  // difference comes from the page.
  const uint64_t title = FrameHash();

  // The key stays down through the frame that checks the page: the menu opens on the press, not on
  // the release.
  PressKey(kScanEscape);
  RunFrames(1);
  ASSERT_TRUE(Game().IsMenuMode());
  ASSERT_NE(ShownPage(Game()), nullptr);
  EXPECT_EQ(ShownPage(Game())->GetName(), "Pause");
  EXPECT_EQ(ShownPage(Game())->GetItemCount(), 6u)
      << "the activation script made the buttons and the volume slider with its label and track";
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'paused'");
  // Both values are read when the menu is already up, so the frame that opened it cannot upset the
  // comparisons below.
  const int stopped = GameTime();
  const std::string titleFrames = ScriptValue("INTERFACE.frames");

  ReleaseKey(kScanEscape);
  RunFrames(120);  // two seconds on the menu
  EXPECT_EQ(GameTime(), stopped) << "the game's time stands still";
  EXPECT_EQ(ScriptValue("INTERFACE.frames"), titleFrames) << "the title is not updated";
  // The press was followed by 1 + 120 frames, yet the count is 120: the frame that opens the page
  // does not update its script.
  EXPECT_EQ(ScriptValue("PAUSEPAGE.shown"), "120") << "the page's script runs every frame";
  const uint64_t page = FrameHash();
  EXPECT_NE(page, title) << "the page is drawn";

  // The menu is already gone when the click returns, which is why the mode is checked before
  // another frame runs.
  ClickAt(kButtonX, kResumeY);
  EXPECT_FALSE(Game().IsMenuMode());
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'");
  // This is the "one more" frame in kResumedClickMs. The bound counts frames at 60 a second in
  // whole milliseconds; the division rounds down, so 1 ms is added to keep a fully used bound from
  // failing.
  RunFrames(1);
  // Resume acts as the press begins: the game runs on while it is held.
  EXPECT_LE(GameTime() - stopped, kResumedClickMs) << "the game's time goes on from where it stopped";
  // Together with the upper bound this rules out both a clock that stays stopped and one that
  // jumps ahead by the two seconds spent on the menu.
  EXPECT_GT(GameTime(), stopped);
  EXPECT_NE(FrameHash(), page) << "the title again";
  EXPECT_NE(ScriptValue("INTERFACE.frames"), titleFrames) << "the title is updated again";

  // Escape pauses, Escape on the page resumes; the page is built anew.
  PressKey(kScanEscape);
  RunFrames(1);
  ReleaseKey(kScanEscape);
  RunFrames(1);
  ASSERT_TRUE(Game().IsMenuMode());
  // Still six items and not twelve: what the first visit made was dropped before the activation
  // script made it again.
  EXPECT_EQ(ShownPage(Game())->GetItemCount(), 6u);
  PressKey(kScanEscape);
  RunFrames(1);
  ReleaseKey(kScanEscape);
  EXPECT_FALSE(Game().IsMenuMode()) << "Escape on the page resumes";
  RunFrames(2);
  EXPECT_FALSE(Game().IsMenuMode()) << "the held Escape does not pause again";

  PressKey(kScanEscape);
  RunFrames(2);
  ClickAt(kButtonX, kQuitY);
  // Stops the test here if the game goes on, because the next line dereferences the exit code.
  ASSERT_TRUE(Exited());
  EXPECT_EQ(*ExitCode(), 0);
}

// Time away from the application counts neither for the game nor for the
// menu; the menu's own time counts only for the menu.
TEST_F(SampleGame, TheMenuRunsOnItsOwnTimeAndTimeAwayCountsForNeither) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2, 0.4);
  PressKey(kScanEscape);
  RunFrames(1);
  ReleaseKey(kScanEscape);
  ASSERT_TRUE(Game().IsMenuMode());
  const int stopped = GameTime();
  // The menu's clock is compared as a difference from this point, so the frames before it do not
  // matter.
  const int menuTime = Game().ComputeMenuTime();
  RunFrames(30);  // half a second on the menu
  Deactivate();
  RunFrames(1);
  RunFrames(120);  // two seconds away
  Activate();
  RunFrames(30);  // another half second on the menu
  EXPECT_EQ(GameTime(), stopped);
  // Two runs of 30 frames at 60 a second make 1000 ms. The 40 ms of tolerance is a little over two
  // frames, while the 120 frames away would add 2000 ms if they counted.
  EXPECT_NEAR(Game().ComputeMenuTime() - menuTime, 1000, 40) << "the menu's time: its two halves";
  ClickAt(kButtonX, kResumeY);
  ASSERT_FALSE(Game().IsMenuMode());
  EXPECT_LE(GameTime() - stopped, kResumedClickMs) << "the game's time goes on from where it stopped";
}

// Makes a plain grey picture of the given size, as file contents for AddGameFile. The tests tell
// pictures apart by their width alone, so the pixels need no pattern.
std::string Jpeg(int width, int height) {
  // The cast on the first factor makes the whole product a size_t. A 64 by 48 picture takes 64 *
  // 48 * 3 = 9216 bytes.
  std::vector<uint8_t> rgb(size_t(width) * height * 3, 0x80);
  std::vector<uint8_t> bytes;
  std::string error;
  jpeg::Compress(rgb.data(), width, height, 90, bytes, error);
  return std::string(bytes.begin(), bytes.end());
}

// Three pages. Each activation script counts its runs and makes one picture
// item that it adds to its page; the page scripts count their updates.
class MenuGame : public HeadlessGame {
 protected:
  // The base set-up comes first, then the files, then BuildDataFolder, and Boot last: the game
  // runs BUILDMENU and the other scripts from the files named here, so they have to be in place
  // before it starts.
  void SetUp() override {
    HeadlessGame::SetUp();
    WriteConfig();
    // The counters start at 0 and are not left undefined, so the scripts can add to them and a
    // test can tell "never ran" (0) from "no such value" (nil).
    AddGameFile("Scp\\Global.scp", "RUNS = {A = 0, B = 0, C = 0}\nUPDATES = 0\nUPDATES2 = 0\n");
    AddGameFile("Scp\\Interface.scp",
                "INTERFACE = {}\nfunction INTERFACE.Initialize() end\nfunction INTERFACE.UnInitialize() end\n");
    // The fourth call asks for the name A again; it must leave DUPLICATE nil and the page count at
    // 3. B and C are given an empty page script and so start without one. Backslashes are escaped
    // twice: four here are two in the script, which Lua reads as one.
    AddGameFile("Scp\\BUILDMENU.scp",
                "BUILDMENU = {}\nfunction BUILDMENU.UnInitialize() end\n"
                "function BUILDMENU.Initialize()\n"
                "  local menu = GetMenuPtr()\n"
                "  CreatePageMenu(menu, 'A', 'Pic\\\\Back.jpg', 'Scp\\\\ShowA.scp', 'Scp\\\\PageA.scp')\n"
                "  CreatePageMenu(menu, 'B', 'Pic\\\\Back.jpg', 'Scp\\\\ShowB.scp', '')\n"
                "  CreatePageMenu(menu, 'C', 'Pic\\\\Back.jpg', 'Scp\\\\ShowC.scp', '')\n"
                "  DUPLICATE = CreatePageMenu(menu, 'A', 'Pic\\\\Back.jpg', 'Scp\\\\ShowB.scp', '')\n"
                "end\n");
    // For A this writes a table SHOWA whose Initialize adds 1 to RUNS.A, creates the picture item
    // PicA and adds it to page A. The item names differ from page to page, so a test can see whose
    // items are alive.
    for (const char* page : {"A", "B", "C"}) {
      const std::string table = std::string("SHOW") + page;
      AddGameFile(std::string("Scp\\Show") + page + ".scp",
                  table + " = {}\nfunction " + table + ".UnInitialize() end\nfunction " + table +
                      ".Initialize()\n  RUNS." + page + " = RUNS." + page + " + 1\n  CreateJpegItem('Pic" + page +
                      "', 'Pic\\\\Small.jpg', 0.1, 0.1, 0, 0)\n  AddItemMenu(GetMenuPtr(), '" + page + "', 'Pic" + page +
                      "')\nend\n");
    }
    // ActionNotify stores what it was told as "item/event" in HEARD, which lets a test read an
    // input event back from the script.
    AddGameFile("Scp\\PageA.scp",
                "PAGEA = {}\nfunction PAGEA.Initialize() end\nfunction PAGEA.UnInitialize() end\n"
                "function PAGEA.Update(time) UPDATES = UPDATES + 1 return 1 end\n"
                "function PAGEA.ActionNotify(item, event) HEARD = item .. '/' .. event return 1 end\n");
    // No page has this script at first; a test attaches it to B while the game runs. Its own
    // counter keeps its updates apart from those of page A.
    AddGameFile("Scp\\Page2.scp",
                "PAGE2 = {}\nfunction PAGE2.Initialize() end\nfunction PAGE2.UnInitialize() end\n"
                "function PAGE2.Update(time) UPDATES2 = UPDATES2 + 1 return 1 end\n");
    AddGameFile("Pic\\Back.jpg", Jpeg(64, 48));
    AddGameFile("Pic\\Small.jpg", Jpeg(8, 8));
    // Half the width of Small.jpg, so a width of 4 or 8 shows which of the two files an item has
    // loaded.
    AddGameFile("Pic\\Small_S.jpg", Jpeg(4, 4));
    AddGameFile("Txt\\TW9.bin", TextTable({{1300, "Menu"}}));
    BuildDataFolder();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests may take
    // a running game for granted.
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2, 0.4);  // past the opening dissolve
  }

  // Dereferences without a check, so it needs a game that has booted and built its menu.
  CMenu& Menu() { return *Game().GetMenu(); }
  int Do(const std::string& code) { return Game().GetScriptManager()->DoString(code.c_str()); }
  // The number a script expression gives, -999 for anything else.
  int Number(const std::string& expression) {
    ::ScriptValue value;
    // The expression's value is passed out through the global RESULT, since DoString gives back
    // just a status number.
    Do("RESULT = " + expression);
    Game().GetScriptManager()->GetValueWithName("RESULT", value);
    // The leading :: picks the type and not the harness function of the same name, which returns
    // text. The fraction is cut off. -999 cannot be mistaken for the 0 and -1 that the menu
    // commands return.
    return value.type == ::ScriptValue::Number ? int(value.number) : -999;
  }
};

TEST_F(MenuGame, PagesSwitchAndEachActivationRebuildsThePageFromItsScript) {
  EXPECT_EQ(Menu().GetPageCount(), 3u);
  EXPECT_EQ(ScriptValue("DUPLICATE"), "nil") << "a taken name is refused";
  EXPECT_TRUE(Logged("Erreur( CMenu \\ AddPage ) : Erreur page existant !"));
  EXPECT_EQ(ScriptValue("RUNS.A"), "0") << "no page is active before one is asked for";

  EXPECT_EQ(Number("DisplayMenu(1)"), 0);
  EXPECT_EQ(Number("ActivatePage(GetMenuPtr(), 'A')"), 0);
  // The pointer is used through all the switches below: leaving a page empties it, but the page
  // itself stays in the menu.
  CPage* a = Menu().FindPagePtr("A");
  ASSERT_EQ(ShownPage(Game()), a);
  EXPECT_TRUE(a->IsActive());
  EXPECT_NE(a->GetBackground(), nullptr);
  EXPECT_EQ(a->GetItemCount(), 1u);
  EXPECT_EQ(ScriptValue("RUNS.A"), "1");
  // The game's list and the page give the same object, so the item the script created is not a
  // copy.
  EXPECT_EQ(Game().FindItem("PicA"), a->FindItemPtr("PicA"));

  EXPECT_EQ(Number("ActivatePage(GetMenuPtr(), 'B')"), 0);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(a->GetBackground(), nullptr);
  EXPECT_EQ(a->GetItemCount(), 0u);
  EXPECT_EQ(Game().FindItem("PicA"), nullptr) << "the items went with the page";
  EXPECT_EQ(ScriptValue("RUNS.B"), "1");

  EXPECT_EQ(Number("ActivatePage(GetMenuPtr(), 'A')"), 0);
  EXPECT_EQ(ScriptValue("RUNS.A"), "2") << "the activation script runs at every visit";
  // The count goes from 2 to 3 while the page still holds one item, so the old PicA was removed
  // before the new one was made.
  EXPECT_EQ(Number("ActivatePage(GetMenuPtr(), 'A')"), 0);
  EXPECT_EQ(ScriptValue("RUNS.A"), "3") << "the shown page asked again is rebuilt";
  EXPECT_EQ(a->GetItemCount(), 1u);

  // The menu commands answer 0 for success and -1 for a refusal, here for an unknown name and
  // further down for a missing menu.
  EXPECT_EQ(Number("ActivatePage(GetMenuPtr(), 'Nowhere')"), -1);
  EXPECT_TRUE(Logged("Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !"));
  EXPECT_EQ(ShownPage(Game()), a) << "an unknown page changes nothing";
  EXPECT_EQ(Number("ActivatePage(nil, 'B')"), -1);
}

TEST_F(MenuGame, ThePageScriptRunsEveryMenuFrameAndHearsEscape) {
  Do("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'A')");
  RunFrames(10);
  // Ten frames give exactly ten updates, so activating the page did not itself run Update.
  EXPECT_EQ(ScriptValue("UPDATES"), "10");
  EXPECT_EQ(Number("GetScriptPage(GetMenuPtr(), 'A')"), Menu().FindPagePtr("A")->GetScriptHandle());
  EXPECT_EQ(Number("GetScriptPage(GetMenuPtr(), 'B')"), -1) << "a page without a script";

  PressKey(kScanEscape);
  RunFrames(1);
  // ScriptValue writes strings in single quotes and numbers bare, hence the quotes inside the
  // expected text.
  EXPECT_EQ(ScriptValue("HEARD"), "'Keyboard/Esc'");

  Do("DisplayMenu(2)");
  EXPECT_FALSE(Game().IsMenuMode()) << "any mode but 1 leaves the menu";
  RunFrames(5);
  EXPECT_EQ(ScriptValue("UPDATES"), "11") << "the menu frame of the Escape, then none";
}

TEST_F(MenuGame, APageScriptCanBeGivenTakenAwayAndReplaced) {
  Do("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'B')");
  CPage* b = Menu().FindPagePtr("B");
  EXPECT_EQ(b->GetScriptHandle(), -1);
  // The page is on show while its script changes; the new one runs from the next frame without
  // another activation, 3 frames giving 3 updates.
  EXPECT_EQ(Number("ChangeScriptPage(GetMenuPtr(), 'B', 'Scp\\\\Page2.scp')"), 0);
  EXPECT_NE(b->GetScriptHandle(), -1) << "a new handle";
  RunFrames(3);
  EXPECT_EQ(ScriptValue("UPDATES2"), "3");
  // An empty path takes the script away and puts the handle back to -1.
  EXPECT_EQ(Number("ChangeScriptPage(GetMenuPtr(), 'B', '')"), 0);
  EXPECT_EQ(b->GetScriptHandle(), -1);
  RunFrames(3);
  EXPECT_EQ(ScriptValue("UPDATES2"), "3") << "no script behind the page any more";
  EXPECT_EQ(Number("ChangeScriptPage(GetMenuPtr(), 'Nowhere', '')"), -1);
  EXPECT_TRUE(Logged("Erreur( CMenu \\ ChangeScriptPage ) : Erreur page inexistant !"));
}

TEST_F(MenuGame, RefreshLeavesTheShownPageEmptyUntilItIsAskedForAgain) {
  Do("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'C')");
  CPage* c = Menu().FindPagePtr("C");
  // Refreshing drops the background and the items but does not run the activation script; that
  // waits for the next ActivatePage.
  EXPECT_EQ(Number("RefreshPage(GetMenuPtr(), 'C')"), 0);
  EXPECT_TRUE(c->IsActive()) << "still counted as shown";
  EXPECT_EQ(c->GetBackground(), nullptr);
  EXPECT_EQ(c->GetItemCount(), 0u);
  RunFrames(2);  // draws nothing of its own, and holds
  EXPECT_EQ(Number("ActivatePage(GetMenuPtr(), 'C')"), 0);
  EXPECT_NE(c->GetBackground(), nullptr);
  EXPECT_EQ(c->GetItemCount(), 1u);
}

TEST_F(MenuGame, ReactivatingRebuildsTheShownPageInPlace) {
  EXPECT_TRUE(Menu().ReactivatePage()) << "no page shown: nothing to do";
  // The sum is 0 only if no activation script ran, as the counters never go down.
  EXPECT_EQ(ScriptValue("RUNS.A + RUNS.B + RUNS.C"), "0");
  // Activation brings RUNS.A to 1 and the refresh empties the page, so a background found later
  // can come only from ReactivatePage.
  Do("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'A') RefreshPage(GetMenuPtr(), 'A')");
  CPage* a = Menu().FindPagePtr("A");
  ASSERT_EQ(a->GetBackground(), nullptr);
  EXPECT_TRUE(Menu().ReactivatePage());
  EXPECT_EQ(ShownPage(Game()), a);
  EXPECT_TRUE(a->IsActive());
  EXPECT_NE(a->GetBackground(), nullptr);
  EXPECT_EQ(a->GetItemCount(), 1u);
  EXPECT_EQ(ScriptValue("RUNS.A"), "2") << "its activation script ran again";
}

TEST_F(MenuGame, PageItemsAreFoundByTheExactNamesOfMenuPageAndItem) {
  Do("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'A')");
  CItem* picture = Menu().FindPagePtr("A")->FindItemPtr("PicA");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(Number("ShowItemMenu('Menu', 'A', 'PicA', 0)"), 0);
  EXPECT_FALSE(picture->IsVisible());
  // The two commands count differently: ShowItemMenu hides on 0, while EnableItemMenu disables on
  // 2 and enables on 1.
  EXPECT_EQ(Number("EnableItemMenu('Menu', 'A', 'PicA', 2)"), 0);
  EXPECT_FALSE(picture->IsEnabled());
  EXPECT_EQ(Number("EnableItemMenu('Menu', 'A', 'PicA', 1)"), 0);
  EXPECT_TRUE(picture->IsEnabled());

  // The length is kept to prove silence: a wrong menu name fails without a log line, while a wrong
  // page or item name logs one of its own.
  const size_t lines = LogLines().size();
  EXPECT_EQ(Number("ShowItemMenu('menu', 'A', 'PicA', 1)"), -1) << "the menu's name in another case";
  EXPECT_EQ(LogLines().size(), lines) << "and nothing logged";
  EXPECT_EQ(Number("ShowItemMenu('Menu', 'A', 'pica', 1)"), -1);
  EXPECT_TRUE(Logged("Erreur( CPage \\ FindItemPtr ) : Erreur item pica introuvable !"));
  EXPECT_EQ(Number("ShowItemMenu('Menu', 'a', 'PicA', 1)"), -1);
  EXPECT_TRUE(Logged("Erreur( CMenu \\ FindPagePtr ) : Erreur page a inexistant !"));

  // A script item whose name differs only in case joins the page too.
  Do("CreateJpegItem('Pica2', 'Pic\\\\Small.jpg', 0, 0, 0, 0)");
  CPage* a = Menu().FindPagePtr("A");
  // The page files the item under the name given here, "pica", though the item itself is called
  // Pica2. PicA is already on the page, so names are compared with their case.
  EXPECT_TRUE(a->AddItem("pica", Game().FindItem("Pica2")));
  EXPECT_FALSE(a->AddItem("PicA", nullptr));
  EXPECT_TRUE(Logged("Erreur( CPage \\ AddItem ) : Erreur item existant !"));
}

TEST_F(MenuGame, SetTxtTxtItemGivesATextItemItsOwnCopyOfTheText) {
  Do("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'A')");
  Do("CreateTextItem('Label', -1, 0, 0.1, 0.5, 0.5, 0.1, 255, 255, 255, 'HA_LEFT', 'VA_TOP')");
  ASSERT_EQ(Number("AddItemMenu(GetMenuPtr(), 'A', 'Label')"), 0);
  // The cast gives null for an item of another kind, so the assert checks both that the label was
  // found and that it is a text item.
  auto* label = dynamic_cast<CTxtItem*>(Menu().FindPagePtr("A")->FindItemPtr("Label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(Number("SetTxtTxtItem('Menu', 'A', 'Label', 'Hello')"), 0);
  EXPECT_STREQ(label->GetText(), "Hello");
  EXPECT_EQ(Number("SetTxtTxtItem('Menu', 'A', 'Label', '')"), 0);
  EXPECT_STREQ(label->GetText(), " ") << "an empty text shows as one blank";
  EXPECT_EQ(Number("SetTxtTxtItem('Menu', 'A', 'PicA', 'Hello')"), -1) << "a picture takes no text";
}

TEST_F(MenuGame, ChangeImageItemTakesTheSmallPictureOnRequest) {
  Do("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'A')");
  auto* picture = dynamic_cast<CJpegItem*>(Menu().FindPagePtr("A")->FindItemPtr("PicA"));
  ASSERT_NE(picture, nullptr);
  // The last argument 1 asks for the small version: the extension is replaced and _S added, so
  // Small.xyz loads Small_S.jpg, although no Small.xyz exists.
  EXPECT_EQ(Number("ChangeImageItem('Menu', 'A', 'PicA', 'Pic\\\\Small.xyz', 1)"), 0);
  EXPECT_EQ(picture->GetPictureWidth(), 4) << "Pic\\Small_S.jpg";
  // The picture changes inside the same item: its name and its place from the activation script
  // are kept, and the pointer taken before stays usable.
  EXPECT_EQ(picture->GetName(), "PicA");
  EXPECT_FLOAT_EQ(picture->GetX(), 0.1f);
  EXPECT_EQ(Number("ChangeImageItem('Menu', 'A', 'PicA', 'Pic\\\\Small.jpg', 0)"), 0);
  EXPECT_EQ(picture->GetPictureWidth(), 8);
  EXPECT_EQ(Number("ChangeImageItem('Menu', 'A', 'PicA', 'Pic\\\\Missing.jpg', 0)"), -1);
}

TEST_F(MenuGame, MenuMusicIsPausedAndResumedOnlyWhenItExists) {
  CSoundManagerEx* sounds = Menu().GetSoundManager();
  ASSERT_NE(sounds, nullptr);
  EXPECT_EQ(Number("PauseSoundMenu('Music')"), 0) << "no music: nothing happens";
  EXPECT_EQ(Number("ResumeSoundMenu('Music')"), 0);
  // Pausing and resuming must not create the sound they did not find.
  EXPECT_FALSE(sounds->HasSound("Music"));
}

}  // namespace
}  // namespace gameboot
