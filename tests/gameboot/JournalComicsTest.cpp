/*
 * Checks how journal entries are laid out in pages, how the entry list accepts or refuses them,
 * and how the journal and comics screens behave in a booted headless game. The layout tests need
 * no game: they hand FillJournalPage two columns and a widget maker, then read the columns and the
 * page numbers. The screen tests add their game files first, boot, start a module and drive it
 * with commands, clicks and waits. Journal() is one list that outlives a test, so tests that fill
 * it empty it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Comics.h"
#include "game/Journal.h"
#include "scene/Item.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

// ---- Journal pages ----

// Widgets of one fixed height, as fractions of their column.
JournalWidgetMaker FixedHeight(float height) {
  // The height is captured by value because the returned function is called after FixedHeight has
  // ended. The number in the widget's name is the one the caller passes, so widgets of different
  // entries have different names.
  return [height](const JournalEntry&, size_t n) {
    return new CWidget("entry" + std::to_string(n), 0, 0, 1, height, 0, CWidget::kNoText, true, false);
  };
}

// The ids run from 100 upwards and so never repeat, which matters because Add refuses an id
// already in the list. The type is 0 and the texts are empty, as the layout tests make their own
// widgets.
JournalEntries Entries(int count) {
  JournalEntries journal;
  for (int i = 0; i < count; ++i) journal.Add({0, 100 + i, "", ""});
  return journal;
}

// A current page of 1000 lies past any page here and must be brought back to the last one, so the
// column counts are those of the last page. Thirteen entries of 0.3 go 3 + 3, 3 + 3, then 1 + 0 on
// page 3. Three entries of 1.5 take a column each, so the third opens page 2.
TEST(JournalPages, ColumnsFillInTurnAndAnOverflowOpensAPage) {
  struct Case {
    int entries;
    float height;
    int currentPage;
    int pages;
    size_t firstColumn, secondColumn;
    const char* why;
  };
  // Three widgets of 0.3 and their spacing fill a column (0.978); a fourth
  // would pass its end.
  const Case cases[] = {
      {0, 0.3f, 1000, 1, 0, 0, "an empty journal has one page"},
      {6, 0.3f, 1000, 1, 3, 3, "an exact fit of both columns is one page"},
      {7, 0.3f, 1000, 2, 1, 0, "one entry more opens a second page"},
      {7, 0.3f, 1, 2, 3, 3, "page 1 shows the first six"},
      {13, 0.3f, 1000, 3, 1, 0, "every overflow counts a page"},
      {3, 1.5f, 1000, 2, 1, 0, "a widget taller than a column stands alone in it"},
  };
  for (const Case& c : cases) {
    JournalEntries journal = Entries(c.entries);
    journal.currentPage = c.currentPage;
    // Both columns are made anew for each case, so their child counts come from a single fill.
    CWidgetContainer first("texts1", 0, 0, 0.3f, 0.7f, 0, CWidget::kNoText, true, false);
    CWidgetContainer second("texts2", 0.5f, 0, 0.3f, 0.7f, 0, CWidget::kNoText, true, false);
    FillJournalPage(journal, first, second, FixedHeight(c.height));
    EXPECT_EQ(journal.pageCount, c.pages) << c.why;
    EXPECT_EQ(first.GetChildren().size(), c.firstColumn) << c.why;
    EXPECT_EQ(second.GetChildren().size(), c.secondColumn) << c.why;
    // The spacing is checked for the empty journal too, where no widget is placed in the column.
    EXPECT_FLOAT_EQ(first.GetSpacing(), CJournalInterface::kColumnSpacing) << c.why;
  }
}

// Seven entries of 0.3 need two pages, yet a count of 5 set beforehand stays 5 after the fill.
// Only Clear brings it back to 1, together with the current page.
TEST(JournalPages, ThePageCountNeverShrinksUntilTheJournalIsEmptied) {
  JournalEntries journal = Entries(7);
  journal.pageCount = 5;
  CWidgetContainer first("texts1", 0, 0, 0.3f, 0.7f, 0, CWidget::kNoText, true, false);
  CWidgetContainer second("texts2", 0.5f, 0, 0.3f, 0.7f, 0, CWidget::kNoText, true, false);
  FillJournalPage(journal, first, second, FixedHeight(0.3f));
  EXPECT_EQ(journal.pageCount, 5);
  journal.Clear();
  EXPECT_TRUE(journal.entries.empty());
  EXPECT_EQ(journal.currentPage, 1);
  EXPECT_EQ(journal.pageCount, 1);
}

// The commands answer true even when they add nothing. Here id 12 goes in as a text, the video
// with id 12 is dropped as a duplicate, the strip with id 13 goes in, and "nothing" has no id to
// add, which leaves two entries.
TEST(JournalEntriesList, EntriesAreUniqueByIdAndTheirTextsBounded) {
  Journal().Clear();
  EXPECT_TRUE(JournalCommand("AddNewsText", "12"));
  EXPECT_TRUE(JournalCommand("addnewsvideo", "12 Spr\\thumb.SPR vid\\clip.yvm"));
  EXPECT_TRUE(JournalCommand("AddNewsComics", "13 Jpg\\thumb.jpg scp\\bds\\strip.scp"));
  EXPECT_TRUE(JournalCommand("AddNewsText", "nothing"));
  ASSERT_EQ(Journal().entries.size(), 2u) << "the first entry with an id stays, whatever its type";
  EXPECT_EQ(Journal().entries[0].nType, 0);
  EXPECT_EQ(Journal().entries[1].sTarget, "scp\\bds\\strip.scp");
  // The limit is inclusive: a text of exactly kMaxText characters is accepted, one character more
  // is refused.
  const std::string longest(JournalEntries::kMaxText, 'a');
  EXPECT_TRUE(Journal().Add({1, 20, longest, "v"}));
  EXPECT_FALSE(Journal().Add({1, 21, longest + "a", "v"})) << "a name the screen could not read back";
  EXPECT_FALSE(JournalCommand("AddNewsSomething", "1"));
  // Entries 12, 13 and 20 are in the list at this point, and with an empty argument the command
  // leaves none of them.
  JournalCommand("FillJournal", "");
  EXPECT_TRUE(Journal().entries.empty());
}

// After a load and as a journal screen is made, the list and both page
// numbers stay as they are: the screen lays its pages out itself.
TEST(JournalEntriesList, ARefreshLeavesTheListAndItsPagesAsTheyAre) {
  struct Case {
    int entries, currentPage, pageCount;
  };
  // The page numbers are set by hand and need not match what a layout would give, so a refresh
  // that counted the pages again would be noticed.
  for (const Case& c : {Case{0, 1, 1}, Case{3, 1, 2}, Case{9, 2, 3}, Case{12, 5, 5}}) {
    // The assignment replaces the whole shared journal, so nothing of the case before remains in
    // it.
    Journal() = Entries(c.entries);
    Journal().currentPage = c.currentPage;
    Journal().pageCount = c.pageCount;
    RefreshJournal();
    EXPECT_EQ(Journal().entries.size(), size_t(c.entries));
    EXPECT_EQ(Journal().currentPage, c.currentPage);
    EXPECT_EQ(Journal().pageCount, c.pageCount);
  }
  Journal().Clear();
}

// Boots nothing by itself: a test adds its own files, calls BootGame, fills the journal and only
// then starts the "Journal" module, which lays out the entries it finds at that moment.
class JournalScreen : public ModuleHarness {
 protected:
  void SetUp() override {
    ModuleHarness::SetUp();
    // Entries left by an earlier test would change the page count and refuse repeated ids, since
    // the journal does not belong to the fixture.
    Journal().Clear();
    for (const char* file : {"Spr\\A_Bouton_zoom_retour_debut.SPR", "Spr\\A_Bouton_zoom_retour.SPR",
                             "Spr\\A_Bouton_zoom_avance.SPR", "Spr\\A_Bouton_zoom_avance_fin.SPR"}) {
      AddGameFile(file, SquareSprite(1, 20, 0, 0));
    }
  }
  void TearDown() override {
    Journal().Clear();
    ModuleHarness::TearDown();
  }
  // The answers come in the order Start, Previous, Next, End. A button whose widget or item is
  // missing reads as false, so a true also proves that both exist.
  std::vector<bool> ButtonsEnabled() const {
    std::vector<bool> enabled;
    for (const char* name : {"Start", "Previous", "Next", "End"}) {
      CWidget* widget = Current<CJournalInterface>()->GetRoot()->FindByName(name);
      enabled.push_back(widget != nullptr && widget->GetItem() != nullptr && widget->GetItem()->IsEnabled());
    }
    return enabled;
  }
};

// With a single page there is nowhere to turn, so all four buttons are off. The back button is one
// widget that changes its parent: it is found under the journal's root while the screen is open
// and under the main interface after StopPuzzleIm.
TEST_F(JournalScreen, AnEmptyJournalOpensAtPageOneWithItsButtonsOff) {
  BootGame();
  Start("Journal");
  ASSERT_NE(Current<CJournalInterface>(), nullptr);
  EXPECT_EQ(Journal().currentPage, 1);
  EXPECT_EQ(Journal().pageCount, 1);
  EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{false, false, false, false}));
  EXPECT_NE(Current<CJournalInterface>()->GetRoot()->FindByName("BackToGame"), nullptr)
      << "the back button is lent to the journal";
  Game().StopPuzzleIm();
  EXPECT_NE(Main().FindWidget("BackToGame"), nullptr) << "and given back";
}

TEST_F(JournalScreen, OpensAtItsLastPageAndTurnsPages) {
  // Thumbnails half the screen high: one to a column, two to a page.
  AddGameFile("Spr\\thumb.SPR", SquareSprite(1, 300, 0, 0));
  BootGame();
  // The ids 12 to 16 differ, so all five entries are kept. Two to a page gives 2 + 2 + 1, hence
  // three pages.
  for (int i = 0; i < 5; ++i) Journal().Add({1, 12 + i, "Spr\\thumb.SPR", "vid\\clip.yvm"});
  Start("Journal");
  ASSERT_NE(Current<CJournalInterface>(), nullptr);
  EXPECT_EQ(Journal().pageCount, 3);
  EXPECT_EQ(Journal().currentPage, Journal().pageCount) << "the journal opens at its last page";
  // On the last page only the two buttons that go back are on; on page 1 below it is the two that
  // go forward.
  EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{true, true, false, false}));
  Game().Command("JournalStart", "");
  EXPECT_EQ(Journal().currentPage, 1);
  EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{false, false, true, true}));
  Game().Command("JournalNext", "");
  EXPECT_EQ(Journal().currentPage, 2);
  Game().Command("JournalEnd", "");
  EXPECT_EQ(Journal().currentPage, Journal().pageCount);
  Game().StopPuzzleIm();
}

TEST_F(JournalScreen, AThumbnailQueuesItsVideoAndANewPricePlaysItsStripOnce) {
  AddGameFile("Spr\\thumb.SPR", SquareSprite(1, 100, 0, 0));
  BootGame();
  Journal().Add({1, 12, "Spr\\thumb.SPR", "vid\\clip.yvm"});
  // The number picks the strip: 2 leads to "bdp_02.scp". Opening the journal sets the global back
  // to 0, so opening it again would not start the strip a second time.
  Game().GetScriptManager()->DoString("nNewPrice = 2");
  Start("Journal");
  EXPECT_EQ(ScriptValue("nNewPrice"), "0") << "the strip of the new price plays once";
  auto* strip = dynamic_cast<CComics*>(Game().GetRunningModule());
  ASSERT_NE(strip, nullptr) << "the comics module runs over the journal";
  EXPECT_EQ(strip->m_sScript, "scp\\bds\\bdp_02.scp");
  // This stops the comics module, which was on top, and makes the journal under it the current
  // screen again.
  Game().StopPuzzleIm();
  auto* journal = Current<CJournalInterface>();
  ASSERT_NE(journal, nullptr);
  // The thumbnail's name is built from the entry's index, 0, and its target, so both must match
  // exactly for it to be found.
  CWidget* thumbnail = journal->GetRoot()->FindByName("JournalWVid( 0 vid\\clip.yvm )");
  ASSERT_NE(thumbnail, nullptr);
  journal->Notify(thumbnail, kWidgetPress, 1);
  EXPECT_EQ(Game().GetQueuedCommandCount(), 1u) << "the video is queued";
  Game().StopPuzzleIm();
}

// ---- Comics ----

class ComicsPlayer : public ModuleHarness {
 protected:
  // Three panels, numbered 0 to 2, suit most of the tests. One that needs more adds a larger
  // sprite under the same name before it boots.
  void SetUp() override {
    ModuleHarness::SetUp();
    AddGameFile("Spr\\strip.SPR", SquareSprite(3, 50, 0, 0));
  }
  // A strip of three panels with the given script lines after its name.
  void AddStrip(const std::string& lines) {
    // The backslashes pass through two readers: four in this source become two in the script,
    // which Lua reads as one.
    AddGameFile("scp\\bds\\strip.scp", "SendCommand('SetComicsName', 'Spr\\\\strip.SPR')\n"
                                        "SendCommand('SetComicsSnd', 'WAV\\\\strip.wav')\n" +
                                            lines);
  }
  // The first frame lets the command take effect, the transition must then end, and one more frame
  // runs the screen itself. The result is null when the current interface is not the comics one,
  // so callers check it first.
  CComicsInterface* Play() {
    Game().Command("PlayComics", "scp\\bds\\strip.scp");
    Frame(0, 0, false);
    FinishTransition();
    Frame(0, 0, false);
    return Current<CComicsInterface>();
  }
};

// The waits add up: 800 ms is short of panel 0's 1000, 1200 ms is past it. The click then leaves
// panel 1 early and seeks to 1000 + 1500 = 2500, the sum of the times of both panels, whatever
// time has really passed.
TEST_F(ComicsPlayer, PanelsAdvanceOnTheirTimeOrAtAClickThatSeeksTheSoundtrack) {
  AddStrip("SendCommand('SetComicsFrameTime', '0 1000')\nSendCommand('SetComicsFrameTime', '1 1500')\n");
  BootGame();
  CComicsInterface* screen = Play();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetFrame(), 0) << "the first panel shows at once";
  Wait(800);
  EXPECT_EQ(screen->GetFrame(), 0);
  Wait(400);
  EXPECT_EQ(screen->GetFrame(), 1) << "after its 1000 ms";
  EXPECT_EQ(screen->GetLastSeekMs(), -1) << "a timed advance leaves the soundtrack";
  Click(10, 10);
  EXPECT_EQ(screen->GetFrame(), 2);
  EXPECT_EQ(screen->GetLastSeekMs(), 2500) << "a click jumps to the end of the panel it skips";
  Wait(3000);
  EXPECT_EQ(screen->GetFrame(), 2) << "a panel without a time waits for a click";
  Click(10, 10);
  Frame(0, 0, false);
  EXPECT_EQ(RunningModule(), "") << "past the last panel the player stops";
}

// The level is checked by bounds at the start and half way, and exactly only at 2000 ms, well
// after the second is over.
TEST_F(ComicsPlayer, TheRevealFadesThePanelInOverASecond) {
  AddStrip("");
  BootGame();
  CComicsInterface* screen = Play();
  ASSERT_NE(screen, nullptr);
  EXPECT_LT(screen->GetReveal(), 5);
  Wait(500);
  EXPECT_GT(screen->GetReveal(), 5);
  EXPECT_LT(screen->GetReveal(), CComicsInterface::kOpaque);
  Wait(1500);
  EXPECT_EQ(screen->GetReveal(), CComicsInterface::kOpaque);
}

TEST_F(ComicsPlayer, AVoiceHoldsTheEndUntilItsOwnEndArrives) {
  struct Case {
    const char* kind;
    bool holds;
  };
  // The line belongs to panel 2, the last one, so two clicks reach it and the third asks for the
  // end. A word that is neither "off" nor "dial" makes a caption, which lets the strip end at that
  // third click.
  const Case cases[] = {{"off", true}, {"dial", true}, {"text", false}, {"other", false}};
  for (const Case& c : cases) {
    AddStrip(std::string("SendCommand('SetComicsFrameText', '2 77 ") + c.kind + "')\n");
    BootGame();
    CComicsInterface* screen = Play();
    ASSERT_NE(screen, nullptr) << c.kind;
    Click(10, 10);
    Click(10, 10);
    EXPECT_EQ(screen->GetVoiceText(), c.holds ? 77 : CComicsInterface::kCaption) << c.kind;
    Click(10, 10);
    Frame(0, 0, false);
    if (c.holds) {
      EXPECT_EQ(RunningModule(), "Comics") << c.kind;
      // The argument is the text id of the voice that ended, and only 77, the one being waited
      // for, releases the player.
      screen->Command("EndVoixOff", "78");
      Frame(0, 0, false);
      EXPECT_EQ(RunningModule(), "Comics") << "another line's end changes nothing";
      screen->Command("EndVoixOff", "77");
      Frame(0, 0, false);
      Frame(0, 0, false);
      EXPECT_EQ(MainCalls("StopDialog").size(), 1u) << "at the voice's end only";
    }
    EXPECT_EQ(RunningModule(), "") << c.kind;
    EXPECT_NE(InterfaceEvents().find("COMICSINTERFACE:scp\\bds\\strip.scp:ComicsEnd:0"), std::string::npos)
        << c.kind;
    // Each case boots a game of its own, so the one just used has to go before the next BootGame.
    Restart();
  }
}

// Every kind word, in any case, starts its own kind of line: a voice-over
// (spoken, its subtitle with the voice), a dialogue line (spoken, its
// subtitle shown as any line's) or a caption (a text, holding nothing).
TEST_F(ComicsPlayer, EachKindWordInAnyCaseStartsItsOwnKindOfLine) {
  struct Case {
    const char* word;
    const char* call;  // what the main interface is asked, before the text id
    bool holds;
  };
  // "offline" shows that the whole word is compared: it begins with "off" but still gives a
  // caption.
  const Case cases[] = {
      {"off", "PlayDialog Player -1 ", true},  {"OFF", "PlayDialog Player -1 ", true},
      {"Off", "PlayDialog Player -1 ", true},  {"dial", "PlayDialog Player 0 ", true},
      {"DIAL", "PlayDialog Player 0 ", true},  {"Dial", "PlayDialog Player 0 ", true},
      {"text", "DisplayTextById ", false},     {"TEXT", "DisplayTextById ", false},
      {"Text", "DisplayTextById ", false},     {"offline", "DisplayTextById ", false},
  };
  const int panels = int(std::size(cases));
  // Replaces the three-panel sprite of SetUp with one panel for each case, ten in all.
  AddGameFile("Spr\\strip.SPR", SquareSprite(panels, 50, 0, 0));
  std::string lines;
  for (int panel = 0; panel < panels; ++panel) {
    lines += "SendCommand('SetComicsFrameText', '" + std::to_string(panel) + " " + std::to_string(100 + panel) + " " +
             cases[panel].word + "')\n";
  }
  AddStrip(lines);
  BootGame();
  CComicsInterface* screen = Play();
  ASSERT_NE(screen, nullptr);
  for (int panel = 0; panel < panels; ++panel) {
    const Case& c = cases[panel];
    const int id = 100 + panel;
    // Panel 0 shows without a click. The later clicks pass spoken panels at once, since a voice
    // holds back only the end of the strip.
    if (panel > 0) Click(10, 10);
    ASSERT_EQ(screen->GetFrame(), panel);
    ASSERT_FALSE(Main().calls.empty());
    // Panel 0 expects "PlayDialog Player -1 100" and panel 6 "DisplayTextById 106 2": only a
    // caption has a number after its id.
    const std::string caption = std::string(c.call) + std::to_string(id) + (c.holds ? "" : " 2");
    EXPECT_EQ(Main().calls.back(), caption) << c.word;
    EXPECT_EQ(screen->GetVoiceText(), c.holds ? id : CComicsInterface::kCaption) << c.word;
  }
}

// A line of the game is sounding before the strip starts. Starting the strip silences it but makes
// no StopDialog call, so the dialogue stays open for the script that began it.
TEST_F(ComicsPlayer, ItsStartCutsALineOfTheGameStillSpokenButLeavesItsDialogue) {
  AddStrip("");
  BootGame();
  ASSERT_TRUE(SpeakLine());
  Frame(0, 0, false);
  ASSERT_TRUE(IsLineSounding());
  ASSERT_NE(Play(), nullptr);
  EXPECT_FALSE(IsLineSounding()) << "the voice is cut";
  EXPECT_TRUE(Main().IsVoiceStopped());
  EXPECT_TRUE(Main().IsDialogPlaying()) << "the dialogue is its script's to end";
  EXPECT_TRUE(MainCalls("StopDialog").empty());
}

// The clear flag is set by "SetComicsClear" to whether its number is 1; an
// argument without a number changes nothing.
TEST_F(ComicsPlayer, SetComicsClearTakesWhetherItsNumberIsOne) {
  struct Case {
    const char* argument;
    bool before, after;
  };
  // The argument is read as a leading number: "01", " 1" and "1x" all give 1, while "11" gives 11
  // and clears the flag. Where a number is present the flag starts at the opposite value, so that
  // a command doing nothing would fail.
  const Case cases[] = {{"1", false, true},  {"0", true, false},  {"2", true, false},  {"-1", true, false},
                        {"01", false, true}, {" 1", false, true}, {"1x", false, true}, {"11", true, false},
                        {"", true, true},    {"", false, false},  {"x", false, false}};
  AddStrip("");
  BootGame();
  ASSERT_NE(Play(), nullptr);
  auto* comics = dynamic_cast<CComics*>(Game().GetRunningModule());
  ASSERT_NE(comics, nullptr);
  for (const Case& c : cases) {
    comics->m_bClear = c.before;
    EXPECT_EQ(Game().Command("SetComicsClear", c.argument), nullptr);
    EXPECT_EQ(comics->m_bClear, c.after) << "'" << c.argument << "' after " << c.before;
  }
  comics->m_bClear = false;
  Game().Command("setcomicsclear", "1");
  EXPECT_TRUE(comics->m_bClear) << "the command's name in any case";
  Game().StopPuzzleIm();
  EXPECT_EQ(Game().Command("SetComicsClear", "1"), nullptr) << "no strip running: nothing to set";
}

}  // namespace
}  // namespace gameboot
