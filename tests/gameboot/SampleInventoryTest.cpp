// The sample game played through its main interface: objects picked up in
// the kitchen go into the bar of objects carried, the key taken from the bar
// opens the study's door, the keeper speaks two lines with voices and
// subtitles and asks a question whose answer brings its own reply; the
// bonus counter shows its digits.
#include <gtest/gtest.h>

#include <string>

#include "game/GameGlobals.h"
#include "game/MainInterface.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopStore.h"
#include "scene/Decor.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

// Screen pixels of the 640x480 screen (the house's others are SampleHouse's).
const CPoint kCup{360, 380};
const CPoint kKeeper{205, 270};

class SampleInterface : public SampleHouse {
 protected:
  CMainInterface& Main() { return *GameMainInterface(Game()); }
  CWidget* Widget(const std::string& name) { return Main().GetRoot()->FindByName(name); }
  CSoundManagerEx* SceneSounds() { return Game().GetCurDecorPtr()->GetSoundManager(); }
  std::string Subtitle() {
    const CTxtItem* text = Main().GetCurrentText();
    return text != nullptr && text->GetText() != nullptr ? text->GetText() : "";
  }
  // Runs frames until the script's expression has the value (ten seconds at most).
  bool RunUntil(const std::string& expression, const std::string& value) {
    for (int frame = 0; frame < 600; ++frame) {
      if (ScriptValue(expression) == value) return true;
      RunFrames(1);
    }
    return false;
  }
  // The link of the answer `card` in the question's text, in screen pixels.
  CPoint AnswerLink(int card) {
    const CChoiceTextItem* choice = Main().GetChoiceItem();
    for (const CLinkTextItem::Segment& segment : choice->GetSegments()) {
      if (segment.card != card) continue;
      return {int(choice->GetX() * 640) + (segment.left + segment.right) / 2,
              int(choice->GetY() * 480) + (segment.top + segment.bottom) / 2 - choice->GetScrollOffset()};
    }
    ADD_FAILURE() << "no link to " << card;
    return {};
  }
};

TEST_F(SampleInterface, APickedUpObjectShowsInTheBarAndInTheTakenFrame) {
  EnterKitchen();
  EXPECT_FALSE(Widget("Inventory")->IsVisible()) << "nothing carried, no bar";
  ClickAt(kKey);
  EXPECT_EQ(CurrentScene(), "Kitchen") << "the object's zone leads nowhere";
  EXPECT_EQ(ScriptValue("TAKEN_OBJECTS"), "'Key;'");
  EXPECT_TRUE(workshop::HasWorkshopObject("Key", true));
  EXPECT_NE(Main().FindItem("Key"), nullptr) << "the object is in the inventory";
  EXPECT_TRUE(Widget("Inventory")->IsVisible());
  ASSERT_NE(Widget("Inv0")->GetItem(), nullptr);
  EXPECT_EQ(Widget("Inv0")->GetItem()->GetName(), "Key");
  EXPECT_EQ(Widget("Inv1")->GetItem(), nullptr);
  EXPECT_TRUE(Widget("Taken")->IsVisible());
  EXPECT_EQ(Widget("Taken")->GetItem(), Game().FindItem("Key")) << "the frame shows the object taken";
  EXPECT_EQ(Subtitle(), "You take: the key");

  ClickAt(kCup);
  EXPECT_EQ(Widget("Inv0")->GetItem()->GetName(), "Cup") << "the newest object comes first";
  EXPECT_EQ(Widget("Inv1")->GetItem()->GetName(), "Key");
  RunFrames(300);
  EXPECT_EQ(Widget("Taken")->GetItem(), nullptr) << "the taken object leaves its frame after four seconds";
}

TEST_F(SampleInterface, TheKeyTakenFromTheBarOpensTheStudyDoor) {
  EnterKitchen();
  ClickAt(kStudyDoor);
  EXPECT_EQ(CurrentScene(), "Kitchen") << "the door is locked";
  EXPECT_EQ(Subtitle(), "The door is locked.");
  ClickAt(kKey);
  ClickAt(kFirstCell);
  ASSERT_NE(workshop::GetHeldSprite(), nullptr) << "the key is in hand";
  EXPECT_EQ(Main().GetDraggedItem(), workshop::GetHeldSprite());
  EXPECT_EQ(Widget("InHand")->GetItem(), workshop::GetHeldSprite()) << "the hand's frame shows it";
  EXPECT_EQ(Widget("Inv0")->GetItem(), nullptr) << "it left the bar";
  EXPECT_EQ(ScriptValue("IsDraggedItem('key')"), "1");

  ClickAt(kStudyDoor);
  EXPECT_EQ(CurrentScene(), "Kitchen") << "the door opens; the player stays";
  EXPECT_EQ(ScriptValue("STUDY_OPEN"), "1");
  EXPECT_EQ(Subtitle(), "The key turns in the lock: the door opens.");
  EXPECT_EQ(workshop::GetHeldSprite(), nullptr) << "the key is used up";
  EXPECT_EQ(Main().GetDraggedItem(), nullptr);
  EXPECT_FALSE(workshop::HasWorkshopObject("Key", true));
  ClickAt(kStudyDoor);
  EXPECT_EQ(CurrentScene(), "Study");
}

// The door's messages go as the message of an object taken does, after two
// seconds, and do not follow the player out of the kitchen.
TEST_F(SampleInterface, TheDoorsMessageGoesAfterTwoSecondsAndWithThePlayer) {
  const CPoint kHallDoor{140, 250};
  EnterKitchen();
  ClickAt(kStudyDoor);
  EXPECT_EQ(Subtitle(), "The door is locked.");
  RunFrames(110);
  EXPECT_TRUE(Main().GetCurrentTextArea()->IsVisible()) << "under two seconds";
  EXPECT_EQ(Subtitle(), "The door is locked.");
  RunFrames(10);
  EXPECT_FALSE(Main().GetCurrentTextArea()->IsVisible()) << "over two seconds";

  ClickAt(kStudyDoor);
  ASSERT_TRUE(Main().GetCurrentTextArea()->IsVisible());
  ClickAt(kHallDoor);
  ASSERT_EQ(CurrentScene(), "Hall");
  EXPECT_FALSE(Main().GetCurrentTextArea()->IsVisible()) << "the message stayed in the kitchen";
  ClickAt(kKitchenDoor);
  ClickAt(kStudyDoor);
  ClickAt(kKey);
  EXPECT_EQ(Subtitle(), "You take: the key");
  RunFrames(110);
  EXPECT_EQ(Subtitle(), "You take: the key") << "the door's clearing does not cut the next message short";
}

TEST_F(SampleInterface, AnObjectInHandGoesBackToTheBarOnAClickOnTheBar) {
  EnterKitchen();
  ClickAt(kKey);
  ClickAt(kFirstCell);
  ASSERT_NE(workshop::GetHeldSprite(), nullptr);
  ClickAt(kFirstCell);
  EXPECT_EQ(workshop::GetHeldSprite(), nullptr);
  ASSERT_NE(Widget("Inv0")->GetItem(), nullptr);
  EXPECT_EQ(Widget("Inv0")->GetItem()->GetName(), "Key");
}

TEST_F(SampleInterface, ALineStartsItsVoiceShowsItsSubtitleAndTheScriptHearsItsEnd) {
  EnterStudy();
  ClickAt(kKeeper);
  EXPECT_EQ(ScriptValue("STUDY.state"), "'talking'");
  CSound* voice = SceneSounds()->GetNameSnd("2200");
  ASSERT_NE(voice, nullptr) << "the voice is named by its line";
  EXPECT_EQ(voice->GetChannel(), 1) << "the voices' channel";
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_TRUE(Main().IsDialogPlaying());
  EXPECT_TRUE(Main().GetCurrentTextArea()->IsVisible());
  EXPECT_EQ(Subtitle(), "Welcome to my study, traveller.");
  RunFrames(30);
  EXPECT_EQ(Subtitle(), "Welcome to my study, traveller.") << "shown while the line plays";
  ASSERT_TRUE(RunUntil("STUDY.heard", "'2200'")) << "the script hears the line's end";
  ASSERT_TRUE(RunUntil("STUDY.line", "2201"));
  EXPECT_EQ(Subtitle(), "Few find the key to this room. Tell me, how did you come by it?");
  ASSERT_NE(SceneSounds()->GetNameSnd("2201"), nullptr);
}

// A voice shorter than the time its words take to read leaves its subtitle
// up until they can be read: the line, not the voice, sets the time.
TEST_F(SampleInterface, EachLineHoldsItsSubtitleLongEnoughToBeRead) {
  constexpr int kReadingFrames = 210;  // 3.5 s at 60 frames a second
  EnterStudy();
  ClickAt(kKeeper);
  const std::string lines[] = {"Welcome to my study, traveller.",
                               "Few find the key to this room. Tell me, how did you come by it?"};
  int frames = 0;
  for (const std::string& line : lines) {
    ASSERT_EQ(Subtitle(), line);
    EXPECT_EQ(ScriptValue("STUDY.voiceEnded"), "nil") << line;
    for (frames = 0; frames < 600 && Subtitle() == line; ++frames) RunFrames(1);
    EXPECT_GE(frames, kReadingFrames - 8) << line;  // the click's frames ran before the count
    EXPECT_LE(frames, kReadingFrames + 2) << line;
  }
  EXPECT_EQ(ScriptValue("STUDY.state"), "'asking'");
}

TEST_F(SampleInterface, AClickCutsALineShortAndTheNextOneFollows) {
  EnterStudy();
  ClickAt(kKeeper);
  RunFrames(10);
  Click();
  EXPECT_EQ(ScriptValue("STUDY.heard"), "'2200'") << "the skipped line ended";
  EXPECT_EQ(ScriptValue("STUDY.line"), "2201");
  EXPECT_EQ(Subtitle(), "Few find the key to this room. Tell me, how did you come by it?");
}

TEST_F(SampleInterface, AQuestionGivesTheAnswerThatWasClicked) {
  EnterStudy();
  ClickAt(kKeeper);
  ASSERT_TRUE(RunUntil("STUDY.state", "'asking'"));
  RunFrames(2);
  EXPECT_EQ(ScriptValue("SendCommandInterface('IsInQCM', '')"), "'1'");
  EXPECT_TRUE(Widget("Dialogue3")->IsVisible());
  ClickAt(AnswerLink(2211));
  EXPECT_EQ(ScriptValue("INTERFACE.answer"), "2211");
  EXPECT_EQ(ScriptValue("STUDY.answer"), "2211");
  EXPECT_EQ(ScriptValue("SendCommandInterface('IsInQCM', '')"), "'0'");
  EXPECT_EQ(Subtitle(), "Then your friend knows this house better than I thought.")
      << "the press that chose the answer, still held, skips nothing";
  const CSound* reply = SceneSounds()->GetNameSnd(ScriptValue("STUDY.line").c_str());
  EXPECT_TRUE(reply != nullptr && reply->IsPlaying()) << "the reply's voice";
  ASSERT_TRUE(RunUntil("STUDY.state", "'done'"));
  EXPECT_FALSE(Main().IsDialogPlaying());
  EXPECT_FALSE(Main().GetCurrentTextArea()->IsVisible());
}

// Each thing in a room shows the cursor of what a click does there: a door
// leads, an object is taken, the keeper talks, the panel and the lock are
// looked at closer; the spot of an object taken is nothing any more.
TEST_F(SampleInterface, TheCursorFitsWhatItIsOver) {
  struct Case {
    const char* what;
    CPoint point;
    int slot;
    const char* sprite;
  };
  const auto expectCursor = [this](const Case& c) {
    MoveMouseTo(c.point);
    RunFrames(1);
    EXPECT_EQ(Game().GetCurCursorSlot(), c.slot) << c.what;
    const CItem* cursor = Game().GetCurCursor();
    EXPECT_EQ(cursor != nullptr ? cursor->GetName() : "", c.sprite) << c.what;
  };
  const char* const kDoor = "Spr\\C_Door.spr";
  const char* const kHand = "Spr\\C_Hand.spr";
  EnterKitchen();
  for (const Case& c : {Case{"the key", kKey, 10, kHand}, Case{"the cup", kCup, 10, kHand},
                        Case{"the locked door", kStudyDoor, 9, kDoor}}) {
    expectCursor(c);
  }
  ClickAt(kKey);
  expectCursor({"where the key lay", kKey, 8, "Spr\\C_Arrow.spr"});

  ClickAt(kFirstCell);  // the key opens the door into the study
  ClickAt(kStudyDoor);
  ClickAt(kStudyDoor);
  ASSERT_EQ(CurrentScene(), "Study");
  for (const Case& c : {Case{"the keeper", kKeeper, 11, "Spr\\C_Talk.spr"},
                        Case{"the picture panel", {320, 210}, 13, "Spr\\C_Look.spr"},
                        Case{"the vault door's lock", {500, 250}, 13, "Spr\\C_Look.spr"},
                        Case{"the door back", {95, 250}, 9, kDoor}}) {
    expectCursor(c);
  }
  ClickAt({320, 210});  // the panel's Taquin: its knobs turn
  FinishTransition();
  ASSERT_EQ(RunningModule(), "Taquin");
  expectCursor({"a knob of the Taquin", {357, 198}, 12, kHand});
  m_input->PushButton(1, true);  // the right button leaves it
  RunFrames(1);
  m_input->PushButton(1, false);
  RunFrames(2);
  FinishTransition();
  ASSERT_EQ(CurrentScene(), "Study");

  SetScriptGlobal("STUDY_PANEL_SOLVED", 1);
  expectCursor({"the solved panel", {320, 210}, 8, "Spr\\C_Arrow.spr"});
}

// The modules' way out says what it is (the tours show it whole on every
// screen).
TEST_F(SampleInterface, TheBackButtonHasItsHint) {
  EnterHouse();
  CWidget* back = Widget("BackToGame");
  ASSERT_NE(back, nullptr);
  const char* hint = Game().GetTextTable().GetString(back->GetTextId());
  EXPECT_STREQ(hint != nullptr ? hint : "", "Back to the game");
}

// Escape is the game's menu in the house, and nothing while the keeper
// speaks or asks: it never opens the pause page there.
TEST_F(SampleInterface, EscapeDuringTheTalkOpensNothing) {
  EnterStudy();
  ClickAt(kKeeper);
  const auto pressEscape = [this] {
    PressKey(kScanEscape);
    RunFrames(1);
    ReleaseKey(kScanEscape);
    RunFrames(2);
  };
  pressEscape();
  EXPECT_FALSE(Game().IsMenuMode()) << "during a line";
  ASSERT_TRUE(RunUntil("STUDY.state", "'asking'"));
  RunFrames(2);
  pressEscape();
  EXPECT_FALSE(Game().IsMenuMode()) << "during the question";
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'playing'");
  EXPECT_EQ(ScriptValue("SendCommandInterface('IsInQCM', '')"), "'1'") << "the question still waits";
}

TEST_F(SampleInterface, TheBonusCounterShowsItsDigits) {
  EnterHouse();
  struct Case {
    float bonus;
    int hundreds, tens, units;
  };
  const Case cases[] = {{7, 0, 0, 7}, {1234, 1, 2, 3}, {42, 0, 4, 2}};
  for (const Case& c : cases) {
    SetScriptGlobal("nBonus", c.bonus);
    RunFrames(1);
    const auto frame = [this](const char* name) {
      return dynamic_cast<CSprItem*>(Widget(name)->GetItem())->GetFrame();
    };
    EXPECT_EQ(frame("BonusCent"), c.hundreds) << c.bonus;
    EXPECT_EQ(frame("BonusDiz"), c.tens) << c.bonus;
    EXPECT_EQ(frame("BonusUnit"), c.units) << c.bonus;
  }
}

}  // namespace
}  // namespace gameboot
