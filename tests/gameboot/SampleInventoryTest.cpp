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
  CMainInterface& Main() { return *dynamic_cast<CMainInterface*>(Game().GetMainInterface()); }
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
  EXPECT_EQ(Subtitle(), "Few find the key to this room. Tell me, how did you come by it?");
  ASSERT_NE(SceneSounds()->GetNameSnd("2201"), nullptr);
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
  EXPECT_EQ(Subtitle(), "Then your friend knows this house better than I thought.");
  ASSERT_TRUE(RunUntil("STUDY.state", "'done'"));
  EXPECT_FALSE(Main().IsDialogPlaying());
  EXPECT_FALSE(Main().GetCurrentTextArea()->IsVisible());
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
