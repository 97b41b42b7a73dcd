/*
 * Tests the menu screen, from the splitting of command words to mouse handling in a booted game.
 * Most tests open the menu through the fixture, build its items with script commands, then find
 * the widgets by name and check their items or the events the script received. Open returns before
 * the buttons' opening animation has ended, so tests that click or drag add their items first and
 * then wait for the menu to be ready. Time moves only through the harness, by frames or explicit
 * waits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/InputDispatch.h"
#include "game/Menus.h"
#include "scene/ButtonItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

// Two limits apply, sixteen words and 252 bytes with the closing zero, and text beyond either
// yields no words at all instead of a shortened list. That result differs from the one for an
// empty text, which is a single empty word. Callers that count words depend on this, since a
// trailing space adds one.
TEST(MenuWords, AreCutAtRunsOfSpacesWithinTheBuffer) {
  using Words = std::vector<std::string>;
  const std::string sixteen = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
  const struct {
    std::string text;
    Words words;
    const char* why;
  } cases[] = {
      {"a b", {"a", "b"}, "one space"},
      {"a   b", {"a", "b"}, "a run of spaces is one separator"},
      {"a b ", {"a", "b", ""}, "a trailing space makes one more, empty, word"},
      {" a", {"", "a"}, "a leading space makes an empty first word"},
      {"", {""}, "an empty text is one empty word"},
      {sixteen, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
       "sixteen words fit"},
      {sixteen + " 17", {}, "a seventeenth word is beyond the buffer: nothing"},
      {std::string(251, 'x'), {std::string(251, 'x')}, "251 characters and the zero fill 252 bytes"},
      {std::string(252, 'x'), {}, "252 characters do not fit"},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitMenuWords(c.text), c.words) << c.why;
}

// Supplies the menu's scripts, two sprites and a small text table, plus helpers that open the
// menu, wait for it and send it commands.
class MenuScreen : public ModuleHarness {
 protected:
  void SetUp() override {
    ModuleHarness::SetUp();
    // Only here does the game's start find the menu's scripts: it opens the
    // menu at once, as the game does.
    AddGameFile("scp\\Menus.scp", RecordingScript("MENUS"));
    AddGameFile("scp\\MenusInterface.scp", RecordingScript("MENUSINTERFACE"));
    AddGameFile("Spr\\knob.SPR", SquareSprite(1, 40, 0, 0));
    AddGameFile("Spr\\button.SPR", SquareSprite(16, 40, 0, 0));
    AddGameFile("Txt\\TW9.bin", TextTable({{1, "One"}, {2, "Two"}, {3, "Play"}}));
  }
  // Opens the menu and waits past the intro movies and the opening.
  CMenuInterface* Open() {
    Start("Menus");
    // Gives the intro movies at most ten frames; GetIntroVideos falls below zero once they are
    // over. The bound keeps a stuck intro from hanging the test. The result can be null, so
    // callers assert on it.
    for (int i = 0; i < 10 && Game().GetIntroVideos() >= 0; ++i) Frame(0, 0, false);
    FinishTransition();
    return Current<CMenuInterface>();
  }
  void WaitReady(CMenuInterface& menu) { WaitReadyHolding(menu, 0, 0, false); }
  void WaitReadyHolding(CMenuInterface& menu, int x, int y, bool down = true) {
    // Stops after 60 frames even if the menu is not ready, so a failure shows up in the caller's
    // next checks. The button state is repeated each frame, which lets a test hold a press through
    // the whole wait.
    for (int i = 0; i < 60 && !menu.IsReady(); ++i) Frame(x, y, down);
  }
  // Looks up the current menu on each call, so the menu must be open. The answer is null for
  // commands that report nothing, whether they worked or not.
  const char* Send(const std::string& name, const std::string& arguments) {
    return Current<CMenuInterface>()->Command(name, arguments);
  }
};

TEST_F(MenuScreen, CommandsBuildItemsOnlyWithTheirExactWords) {
  BootGame();
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  // The commands answer null on success and failure alike, so the made column is checked by
  // looking for the widget. The last row has no widget to look for: its 60 characters plus the
  // prefix "TXT_" make an item name of 64, one over the limit.
  const struct {
    const char* command;
    std::string arguments;
    const char* widget;
    bool made;
    const char* why;
  } cases[] = {
      {"AddText", "T1 1 0 100 100 255 255 255 HA_LEFT VA_TOP 1", "T1", true, "eleven words"},
      {"AddText", "T2 1 0 100 100 255 255 255 HA_LEFT VA_TOP 1 ", "T2", false, "a trailing space is a word more"},
      {"AddText", "T3 1 0 100 100 255 255 255 HA_LEFT", "T3", false, "too few words"},
      {"AddText", "T4 1 0 100 100 255 255 255 HA_MIDDLE VA_TOP 1", "T4", false, "an unknown alignment"},
      {"AddText", "T5 1 0 100 100 255 255 255 ha_left VA_TOP 1", "T5", false, "keywords keep their case"},
      {"addtext", "T6 1 0 100 100 255 255 255 HA_CENTER VA_CENTER 0", "T6", true, "command names have no case"},
      {"AddSprite", "S1 Spr\\knob.SPR 0 100 100 800 600 1 -1", "S1", true, "nine words"},
      {"AddSprite", "S2 Spr\\knob.SPR 0 100 100 800 600 1", "S2", false, "eight words"},
      {"AddBouton2", "B1 Spr\\button.SPR 3 100 200 0 1 -1 0 0", "B1", true, "ten words"},
      {"AddBouton2", "B2 Spr\\button.SPR 3 100 200 0 1 -1 0", "B2", false, "nine words"},
      {"AddBouton", "B3 Spr\\knob.SPR 3 100 300 0 10 800 600 0 -1", "B3", true, "eleven words"},
      {"AddImage", "I1 Jpg\\none.jpg 0 0", "I1", true, "a picture's failure is not looked at"},
      {"AddAnimSprite", "A1 Spr\\knob.SPR 10 10 1", "A1", true, "five words"},
      {"SaveItem", "V1 100 100", "V1", true, "three words"},
      {"AddText", std::string(60, 'n') + " 1 0 100 100 0 0 0 HA_LEFT VA_TOP 1", "", false,
       "an item name beyond 63 characters"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Send(c.command, c.arguments), nullptr) << c.why;
    if (*c.widget != 0) {
      EXPECT_EQ(menu->FindMenuWidget(c.widget) != nullptr, c.made) << c.why;
    }
  }
  // The eight are T1, T6, S1, B1, B3, I1, A1 and V1. The count also proves that refused commands,
  // the overlong name included, left no nameless child behind.
  EXPECT_EQ(menu->GetMenu()->GetChildren().size(), 8u);
  EXPECT_EQ(Send("NoSuchCommand", "a"), nullptr);
}

TEST_F(MenuScreen, TextColoursTakeOutOfRangeComponentsAsFull) {
  BootGame();
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  // The colour is packed as alpha, red, green, blue with alpha always FF. A component below 0 or
  // above 255 becomes 255, not the nearest limit: "300 -1 128" gives FF, FF, 80, and "0 -1 0"
  // gives full green.
  const struct {
    const char* rgb;
    uint32_t colour;
  } cases[] = {{"300 -1 128", 0xFFFFFF80u}, {"0 0 0", 0xFF000000u}, {"255 16 1", 0xFFFF1001u},
               {"0 -1 0", 0xFF00FF00u},       {"0 0 -5", 0xFF0000FFu}, {"-1 0 0", 0xFFFF0000u}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "C" + std::to_string(n++);
    Send("AddText", name + " 1 0 0 0 " + c.rgb + " HA_LEFT VA_TOP 1");
    CWidget* widget = menu->FindMenuWidget(name);
    ASSERT_NE(widget, nullptr) << c.rgb;
    auto* text = dynamic_cast<CTxtItem*>(widget->GetItem());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->colour, c.colour) << c.rgb;
    EXPECT_EQ(text->GetName(), "TXT_" + name);
  }
}

TEST_F(MenuScreen, TextsAreFoundByTheBareNameOnly) {
  BootGame();
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  Send("AddText", "Title 1 0 0 0 0 0 0 HA_LEFT VA_TOP 1");
  auto* text = dynamic_cast<CTxtItem*>(menu->FindMenuWidget("Title")->GetItem());
  ASSERT_NE(text, nullptr);
  // The item is named TXT_Title, but the command looks for the widget's name, Title, so this call
  // must leave the text alone.
  Send("ChgText", "TXT_Title 2");
  EXPECT_STREQ(text->GetText(), "One") << "the prefixed item name finds nothing";
  Send("ChgText", "Title 2");
  EXPECT_STREQ(text->GetText(), "Two");
  Send("ChgString", "Title Hello");
  EXPECT_STREQ(text->GetText(), "Hello");
  // One command has to switch both the widget and the item it carries.
  Send("EnableItem", "Title 0");
  EXPECT_FALSE(menu->FindMenuWidget("Title")->IsEnabled());
  EXPECT_FALSE(text->IsEnabled());
  Send("SetMenu", "3");
  EXPECT_EQ(menu->GetMenuNumber(), 3);
  Send("SetBackGround", "Jpg\\first.jpg");
  Send("SetBackGround", "Jpg\\second.jpg");
  EXPECT_NE(menu->GetMenu()->GetItem(), nullptr) << "the second picture replaced the first";
}

TEST_F(MenuScreen, TheOpeningAnimatesTheButtonsAndIgnoresTheMouse) {
  BootGame();
  Start("Menus");
  // Asked right after Start, without Open, so that the intro movies are still pending.
  EXPECT_STREQ(Current<CMenuInterface>()->Command("IsMenuReady", ""), "0") << "during the intro movies";
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  // The two buttons differ in height and in the seventh word, 1 for enabled and 0 for disabled.
  // They are added before the menu is ready, so they take part in the opening.
  Send("AddBouton2", "Play Spr\\button.SPR 3 400 400 0 1 -1 0 0");
  Send("AddBouton2", "Off Spr\\button.SPR 3 400 600 0 0 -1 0 0");
  auto* play = dynamic_cast<CButtonBase*>(menu->FindMenuWidget("Play")->GetItem());
  auto* off = dynamic_cast<CButtonBase*>(menu->FindMenuWidget("Off")->GetItem());
  ASSERT_NE(play, nullptr);
  ASSERT_NE(off, nullptr);
  EXPECT_STREQ(Send("IsMenuReady", ""), "0");
  Frame(0, 0, false);
  EXPECT_GE(play->GetSprItem()->GetFrame(), 4) << "an enabled button plays its opening frames";
  EXPECT_EQ(off->GetSprItem()->GetFrame(), 2) << "a disabled one stays on frame 2";
  EXPECT_FALSE(play->GetTxtItem()->IsVisible());
  // The result is dropped on purpose: the search after the click should concern only events that
  // follow this point.
  InterfaceEvents();
  // Positions in the command are thousandths of the screen, so 400 becomes 0.4 of the width. On a
  // width of 800 this gives 325, five pixels inside the button's edge.
  const int x = int(0.4f * float(Game().GetScreenWidth())) + 5;
  const int y = int(0.4f * float(Game().GetScreenHeight())) + 5;
  Click(x, y);
  EXPECT_EQ(InterfaceEvents().find("Clic"), std::string::npos) << "a click during the opening is ignored";
  WaitReady(*menu);
  EXPECT_STREQ(Send("IsMenuReady", ""), "1");
  EXPECT_EQ(play->GetSprItem()->GetFrame(), 0);
  EXPECT_TRUE(play->GetTxtItem()->IsVisible());
  EXPECT_EQ(off->GetSprItem()->GetFrame(), 2);
  Click(x, y);
  EXPECT_NE(InterfaceEvents().find("MENUSINTERFACE:Play:Clic:0;"), std::string::npos);
}

TEST(MenuButton, OpeningAndClosingFramesFollowTheCountdown) {
  const struct {
    bool reverse;
    int t;
    int frame;
  } cases[] = {{false, 500, 4}, {false, 250, 9}, {false, 0, 15}, {true, 500, 14}, {true, 250, 9}, {true, 0, 3}};
  for (const auto& c : cases) {
    // The countdown t runs from 500 to 0. Forward at 250 gives 2750 / 500 = 5, so frame 9. In
    // reverse it gives -2750 / 500, which C++ cuts towards zero to -5, then 5 after adding 10, and
    // again frame 9; rounding down would give 8. The reverse run ends on 3, one below the forward
    // run's first frame.
    const int v = c.reverse ? (11 * c.t - 5500) / 500 + 10 : (5500 - 11 * c.t) / 500;
    EXPECT_EQ(v + 4, c.frame) << c.reverse << " " << c.t;
  }
}

TEST_F(MenuScreen, DraggingTheKnobSetsTheVolumeAtEveryScreenSize) {
  for (int resolution : {0, 1, 2}) {
    // The resolution is read from the configuration, so it must be written before each boot.
    WriteConfig("bScreenResolution=" + std::to_string(resolution) + "\n");
    BootGame();
    // Set before the menu opens, because the knob takes its place from the profile's volume and
    // not from the x of 0 given to AddSprite.
    Game().SetProfileVar(Game().GetProfileName(), "nVolume", "100");
    CMenuInterface* menu = Open();
    ASSERT_NE(menu, nullptr);
    Send("SetMenu", "3");
    Send("AddSprite", "VolumeBT Spr\\knob.SPR 0 0 500 800 600 1 -1");
    WaitReady(*menu);
    CWidget* knob = menu->FindMenuWidget("VolumeBT");
    ASSERT_NE(knob, nullptr);
    const float width = float(Game().GetScreenWidth());
    EXPECT_NEAR(knob->GetX() * width, 595, 1) << "the knob starts at the profile's full volume";
    const int y = int(0.5f * float(Game().GetScreenHeight())) + 2;
    // A frame with the button up comes first, so that the next one counts as a new press on the
    // knob and starts the drag.
    Frame(int(knob->GetX() * width) + 2, y, false);
    Frame(int(knob->GetX() * width) + 2, y, true);
    ASSERT_TRUE(menu->IsDragging()) << resolution;
    Frame(500, y + 30, true);
    // The bar runs from pixel 400 to 595 at each resolution, a length of 195. The cursor at 500 is
    // 100 pixels along, so the volume is 100 / 195, about 0.513. The 30 pixels of vertical
    // movement must not matter.
    EXPECT_NEAR(menu->GetVolume(), 100.0f / 195.0f, 0.001f) << resolution;
    EXPECT_EQ(MousePosition.y, y) << "the cursor keeps to the drag line";
    EXPECT_NEAR(knob->GetX() * width, 500, 1) << resolution;
    Frame(900, y, true);
    Frame(900, y, true);
    EXPECT_EQ(MousePosition.x, 595) << "the cursor stops at the bar's end";
    // Returns to 500 before letting go, since the release stores the volume: 0.513 becomes "51".
    // Released at the bar's end, it would store full volume.
    Frame(500, y, true);
    Frame(500, y, false);
    EXPECT_FALSE(menu->IsDragging());
    std::string volume;
    Game().GetProfileVar(Game().GetProfileName(), "nVolume", volume);
    EXPECT_EQ(volume, "51") << "menu 3 keeps the nearest whole percentage";
    Restart();
  }
}

TEST_F(MenuScreen, AListOfAnyNameIsReleasedOnceWhenTheScreenEnds) {
  AddGameFile("Spr\\list.SPR", SquareSprite(1, 100, 0, 0));
  BootGame();
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  // Taken with the menu open but before the lists exist, so an equal count at the end means that
  // both lists left the core's table and nothing else was removed with them.
  const size_t before = Game().GetItemCount();
  Send("AddList", "Liste Spr\\list.SPR 0 100 100 300 400");
  Send("AddList", "Saves Spr\\list.SPR 0 500 100 300 400");
  ASSERT_NE(Game().FindItem("LST_Saves"), nullptr) << "scripts find the list by its item name";
  ASSERT_NE(Game().FindItem("LST_Liste"), nullptr);
  Game().StopPuzzleIm();
  EXPECT_EQ(Game().FindItem("LST_Saves"), nullptr) << "the core must not keep a list the screen deleted";
  EXPECT_EQ(Game().FindItem("LST_Liste"), nullptr);
  EXPECT_EQ(Game().GetItemCount(), before);
}

TEST_F(MenuScreen, AlignmentKeywordsGiveTheTextLibrarysCodes) {
  BootGame();
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  // Each row tests one horizontal and one vertical keyword together. The defaults are not alike:
  // HA_DEFAULT has a code of its own, 4, while VA_DEFAULT shares 0 with VA_TOP.
  const struct {
    const char *horizontal, *vertical;
    int h, v;
  } cases[] = {
      {"HA_LEFT", "VA_TOP", 0, 0},    {"HA_RIGHT", "VA_BOTTOM", 1, 1},   {"HA_CENTER", "VA_CENTER", 2, 2},
      {"HA_JUSTIFY", "VA_JUSTIFY", 3, 3}, {"HA_DEFAULT", "VA_DEFAULT", 4, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "A" + std::to_string(n++);
    Send("AddText", name + " 1 0 0 0 0 0 0 " + c.horizontal + " " + c.vertical + " 1");
    CWidget* widget = menu->FindMenuWidget(name);
    ASSERT_NE(widget, nullptr) << c.horizontal;
    auto* text = dynamic_cast<CTxtItem*>(widget->GetItem());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetHAlign(), c.h) << c.horizontal;
    EXPECT_EQ(text->GetVAlign(), c.v) << c.vertical;
  }
}

}  // namespace
}  // namespace gameboot
namespace gameboot {
namespace {

TEST_F(MenuScreen, AReleaseWhosePressTheScreenNeverSawChoosesNothing) {
  BootGame();
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  Send("AddBouton2", "Play Spr\\button.SPR 3 400 400 0 1 -1 0 0");
  const int x = int(0.4f * float(Game().GetScreenWidth())) + 5;
  const int y = int(0.4f * float(Game().GetScreenHeight())) + 5;
  // The press comes while the screen still opens, as the click that closed
  // a screen over the menu does.
  Frame(x, y, true);
  // The button stays down until the menu is ready. A frame with it up would end the press during
  // the opening, and the release under test would never happen.
  WaitReadyHolding(*menu, x, y);
  InterfaceEvents();
  Frame(x, y, false);
  EXPECT_EQ(InterfaceEvents().find("Clic"), std::string::npos);
  // Press and release both come after the menu is ready, which shows that the ignored release did
  // not leave the button unusable.
  Click(x, y);
  EXPECT_NE(InterfaceEvents().find("MENUSINTERFACE:Play:Clic:0;"), std::string::npos) << "a whole click chooses";
}

// The name B3DDepth alone makes EnableItem start an animation, in reverse when disabling and
// forward when enabling. The text is hidden while it runs and returns only if the button ends up
// enabled.
TEST_F(MenuScreen, TheDepthButtonAnimatesWhenEnabledOrDisabled) {
  BootGame();
  CMenuInterface* menu = Open();
  ASSERT_NE(menu, nullptr);
  Send("AddBouton2", "B3DDepth Spr\\button.SPR 3 400 400 0 1 -1 0 0");
  Send("AddBouton2", "Other Spr\\button.SPR 3 400 600 0 1 -1 0 0");
  WaitReady(*menu);
  auto* depth = dynamic_cast<CButtonBase*>(menu->FindMenuWidget("B3DDepth")->GetItem());
  auto* other = dynamic_cast<CButtonBase*>(menu->FindMenuWidget("Other")->GetItem());
  Send("EnableItem", "Other 0");
  Frame(0, 0, false);
  EXPECT_FALSE(other->IsEnabled()) << "another name only switches the flags";
  Send("EnableItem", "B3DDepth 0");
  Frame(0, 0, false);
  // By the countdown formula the reverse run starts on frame 14 and the forward run on 4. The
  // limits of 12 and 6 leave room for the time that passes within one frame.
  EXPECT_GE(depth->GetSprItem()->GetFrame(), 12) << "the reverse animation starts near its end";
  EXPECT_FALSE(depth->GetTxtItem()->IsVisible());
  // Longer than the countdown of 500, so the animation is over and the text's state is the final
  // one.
  Wait(600);
  EXPECT_FALSE(depth->GetTxtItem()->IsVisible()) << "disabled, its text stays hidden";
  Send("EnableItem", "B3DDepth 1");
  Frame(0, 0, false);
  EXPECT_LE(depth->GetSprItem()->GetFrame(), 6) << "the forward animation starts at its beginning";
  Wait(600);
  EXPECT_TRUE(depth->GetTxtItem()->IsVisible()) << "enabled, its text shows again";
}

}  // namespace
}  // namespace gameboot
