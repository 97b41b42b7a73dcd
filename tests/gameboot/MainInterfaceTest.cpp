// The main interface of the booted sample game, driven directly: its command
// table (the gauges' clipping, the text colours, the flags), its text areas,
// dialogue lines and questions, the back button's flash, the bonus counter
// and its timed display, the objects' frames, a module screen borrowing the
// bar, and the game's script globals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cmath>

#include "game/GameGlobals.h"
#include "game/MainInterface.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopStore.h"
#include "math3d/Frame3D.h"
#include "save/SaveManager.h"
#include "scene/ButtonItem.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

// Stands for a null result, so that the tables can hold it as text beside real answers such as "0"
// and "1".
const char* const kNull = "null";
// Colours are packed with alpha in the top byte, then red, green and blue.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Boots the sample house and talks to its main interface directly. Start stops at the title, where
// no decor is current; tests that need a place call EnterHouse or EnterPanoramaRoom instead.
class MainInterfaceTest : public SampleHouse {
 protected:
  void Start() {
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);
  }
  CMainInterface& Main() { return *GameMainInterface(Game()); }
  CWidget* Widget(const std::string& name) { return Main().GetRoot()->FindByName(name); }
  // The cast gives null when the widget holds an item that is not a sprite.
  CSprItem* Sprite(const std::string& name) { return dynamic_cast<CSprItem*>(Widget(name)->GetItem()); }
  // Turns a null result into kNull, because a std::string cannot be made from a null pointer.
  std::string Run(const std::string& command, const std::string& argument = "") {
    const char* result = Main().Command(command, argument);
    return result != nullptr ? result : kNull;
  }
  void Lua(const std::string& code) { Game().GetScriptManager()->DoString(code.c_str()); }
  // The text item keeps a blank for an empty text.
  std::string Subtitle() {
    const CTxtItem* text = Main().GetCurrentText();
    const std::string shown = text != nullptr && text->GetText() != nullptr ? text->GetText() : "";
    return shown == " " ? "" : shown;
  }
  bool AreaShown() { return Main().GetCurrentTextArea()->IsVisible(); }
};

// All the commands run in turn on one interface, so order counts: the combination "Lantern" is
// added before its component. A null result does not tell whether a command is known, since
// DisplayDialog and NoSuchCommand both give it.
TEST_F(MainInterfaceTest, EachCommandGivesItsResult) {
  Start();
  struct Case {
    const char* command;
    const char* argument;
    const char* result;
  };
  const Case cases[] = {
      {"IsInQCM", "", "0"},
      {"isinqcm", "", "0"},
      {"DisplayText", "2100 255 255 255 255", "1"},
      {"ClearText", "", "1"},
      {"AddItemToInventory", "Ghost", "1"},
      {"AddItemToInventoryNoDisplay", "Ghost", "1"},
      {"LeaveDraggedItem", "", "1"},
      {"HasBadFireItem", "", "0"},
      {"DisplayTakenObject", "", kNull},
      {"LookAt", "Nobody", kNull},
      {"ImmediateLookAt", "Nobody", kNull},
      {"SetProgressBarRange", "12", kNull},
      {"UpdateProgressBar", "", kNull},
      {"CloseProgressBar", "", kNull},
      {"SetJaugeLMaxLevel", "100", kNull},
      {"DisplayJaugeR", "1", kNull},
      {"SetJaugeCLevel", "5", kNull},
      {"DisplayDialog", "0", kNull},
      {"DisplayScore", "0", kNull},
      {"DisplayBackToGame", "0", kNull},
      {"AddCombi", "Lantern", kNull},
      {"AddCombiComponent", "Lantern Oil", kNull},
      {"AddCombiResult", "Nobody Oil", kNull},
      {"PoterieCuite", "", kNull},
      {"NoSuchCommand", "1", kNull},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.command, c.argument), c.result) << c.command << " " << c.argument;
}

TEST_F(MainInterfaceTest, AGaugeLevelClipsItsLevelSprite) {
  Start();
  enum Side { kTop, kRight };
  struct Case {
    const char *maxCommand, *maximum, *levelCommand, *level, *sprite;
    Side side;
    int clip;
    const char* why;
  };
  // The side gauges run over 120 pixels, from 735 when empty up to 615 when full, so 50 of 200
  // clips at 735 - 30 = 705 and 150 of 100 at 735 - 180 = 555, above the full mark. The top gauge
  // runs over 600 pixels from 211, so 50 of 100 gives 211 + 300 = 511. A maximum of 0 or less
  // counts as empty, which also avoids a division by zero.
  const Case cases[] = {
      {"SetJaugeLMaxLevel", "100", "SetJaugeLLevel", "50", "JaugeLLevel", kTop, 675, "half way up"},
      {"SetJaugeLMaxLevel", "100", "SetJaugeLLevel", "100", "JaugeLLevel", kTop, 615, "full"},
      {"SetJaugeLMaxLevel", "100", "SetJaugeLLevel", "0", "JaugeLLevel", kTop, 735, "empty"},
      {"SetJaugeRMaxLevel", "100", "SetJaugeRLevel", "50", "JaugeRLevel", kTop, 675, "the other side gauge"},
      {"SetJaugeCMaxLevel", "100", "SetJaugeCLevel", "50", "JaugeCLevel", kRight, 511, "the top gauge grows right"},
      {"setjaugelmaxlevel", "200", "SETJAUGELLEVEL", "50", "JaugeLLevel", kTop, 705, "names in any case"},
      {"SetJaugeLMaxLevel", "100", "SetJaugeLLevel", "150", "JaugeLLevel", kTop, 555, "levels are not clamped"},
      {"SetJaugeLMaxLevel", "0", "SetJaugeLLevel", "50", "JaugeLLevel", kTop, 735, "a maximum of 0: empty"},
      {"SetJaugeCMaxLevel", "0", "SetJaugeCLevel", "50", "JaugeCLevel", kRight, 211, "a maximum of 0: empty"},
      {"SetJaugeRMaxLevel", "-10", "SetJaugeRLevel", "5", "JaugeRLevel", kTop, 735, "a negative maximum: empty"},
      {"SetJaugeLMaxLevel", "100", "SetJaugeLLevel", "", "JaugeLLevel", kTop, 735, "a missing number reads 0"},
      {"SetJaugeLMaxLevel", "100", "SetJaugeLLevel", " 40abc", "JaugeLLevel", kTop, 687, "reading stops at a letter"},
  };
  for (const Case& c : cases) {
    // The maximum goes first, as the level's clip is worked out from it. Each case sets both
    // because the interface keeps the values of the case before.
    Run(c.maxCommand, c.maximum);
    Run(c.levelCommand, c.level);
    const CSprite* sprite = Sprite(c.sprite)->GetSprite();
    EXPECT_EQ(c.side == kTop ? sprite->clipTop : sprite->clipRight, c.clip) << c.why;
  }
  // The last cases left other values behind, so the maximum and level are set again. The hint
  // gives level and maximum, and both the gauge and its level sprite carry it, so it reads the
  // same over either.
  Run("SetJaugeLMaxLevel", "100");
  Run("DisplayJaugeL", "1");
  Run("SetJaugeLLevel", "50");
  EXPECT_EQ(Widget("JaugeL")->GetText(), "Orla : 50/100") << "the shown gauge's hint";
  EXPECT_EQ(Widget("JaugeLLevel")->GetText(), "Orla : 50/100");
}

// No maximum is set here, and the clips show that it starts at 100: 735 - 60 = 675 for a level of
// 50, and 211 + 150 = 361 for 25. PreRefresh followed by Refresh stands for the display reset,
// after which the level sprites must be clipped again.
TEST_F(MainInterfaceTest, ADisplayResetKeepsTheGaugesLevels) {
  Start();
  Run("SetJaugeLLevel", "50");
  Run("SetJaugeCLevel", "25");
  Main().PreRefresh();
  Main().Refresh();
  EXPECT_EQ(Sprite("JaugeLLevel")->GetSprite()->clipTop, 675);
  EXPECT_EQ(Sprite("JaugeCLevel")->GetSprite()->clipRight, 361);
  EXPECT_EQ(Main().GetGaugeLevel(CMainInterface::kGaugeL), 50);
}

TEST_F(MainInterfaceTest, OnlyAOneShowsAGauge) {
  Start();
  struct Case {
    const char* flag;
    bool shown;
  };
  // A leading 1 is enough, so "1yes" shows the gauge, while a word or an empty flag hides it. The
  // gauge and its level sprite are separate widgets and must change together, both in being
  // visible and in being enabled.
  const Case cases[] = {{"1", true}, {"0", false}, {"1yes", true}, {"yes", false}, {"", false}};
  for (const Case& c : cases) {
    Run("DisplayJaugeL", c.flag);
    for (const char* name : {"JaugeL", "JaugeLLevel"}) {
      EXPECT_EQ(Widget(name)->IsVisible(), c.shown) << name << " '" << c.flag << "'";
      EXPECT_EQ(Widget(name)->IsEnabled(), c.shown) << name << " '" << c.flag << "'";
    }
    EXPECT_EQ(Main().IsGaugeShown(CMainInterface::kGaugeL), c.shown);
  }
}

TEST_F(MainInterfaceTest, DisplayTextPacksItsColourAndClampsItsComponents) {
  Start();
  struct Case {
    const char* argument;
    uint32_t colour;
    const char* text;
    const char* why;
  };
  // The argument is a text id followed by red, green, blue and alpha. "10 20 30" without an alpha
  // packs to 0x000A141E: 0A, 14 and 1E under a zero top byte. A component above 255 or below 0
  // becomes 255, so -1 as alpha means opaque.
  const Case cases[] = {
      {"2100 255 255 255 255", 0xFFFFFFFFu, "The door is locked.", "opaque white"},
      {"2100 300 0 0 -1", 0xFFFF0000u, "The door is locked.", "out of range counts as 255"},
      {"2100 10 20 30", 0x000A141Eu, "The door is locked.", "a missing alpha reads 0"},
      {"2100", 0x00000000u, "The door is locked.", "missing components read 0"},
      {"120 1 2 3 4", 0x04010203u, "", "a text the table lacks is empty"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("DisplayText", c.argument), "1");
    EXPECT_EQ(Main().GetCurrentText()->colour, c.colour) << c.why;
    EXPECT_EQ(Subtitle(), c.text) << c.why;
    // Whether the area shows depends on the text alone: a colour with alpha 0 still leaves it
    // visible.
    EXPECT_EQ(AreaShown(), *c.text != '\0') << "an empty text hides the area: " << c.why;
  }
}

// The flag and the visible area are two things. The command turns the flag on even for "0", but
// nothing appears until an area is selected. A plain text keeps the second area if that one is in
// use, but moves from the choice area back to the subtitle area.
TEST_F(MainInterfaceTest, DisplayDialogSetsTheShownFlagWhateverItsArgument) {
  Start();
  Run("DisplayDialog", "0");
  EXPECT_FALSE(AreaShown());
  EXPECT_TRUE(Main().AreTextAreasShown());
  Main().SelectTextArea(CMainInterface::kSecondArea);
  EXPECT_TRUE(Widget("Dialogue2")->IsVisible()) << "the next area shows";
  EXPECT_FALSE(Widget("Dialogue1")->IsVisible());
  Main().DisplayText("Question", &kWhite, 2);
  EXPECT_EQ(Main().GetTextAreaKind(), CMainInterface::kSecondArea);
  Main().SelectTextArea(CMainInterface::kChoiceArea);
  Main().DisplayText("Plain", &kWhite, 2);
  EXPECT_EQ(Main().GetTextAreaKind(), CMainInterface::kSubtitleArea) << "a text leaves the question's area";
}

TEST_F(MainInterfaceTest, TheScorePanelShowsItsTwoCounts) {
  Start();
  // The first number is the shown flag, the next two are the answers and the bonus. The totals
  // after the slashes, 7 and 2, do not come from the command.
  Run("DisplayScore", "1 5 2");
  EXPECT_TRUE(Main().IsScoreShown());
  EXPECT_TRUE(Widget("Score")->IsVisible());
  EXPECT_STREQ(Main().GetScoreText(0)->GetText(), "Answers: 5 / 7");
  EXPECT_STREQ(Main().GetScoreText(1)->GetText(), "Bonus: 2 / 2");
  Run("DisplayScore", "0 9 9");
  EXPECT_FALSE(Main().IsScoreShown());
  EXPECT_FALSE(Main().GetScoreText(0)->IsVisible());
}

// The clearing needs strictly more than the given time, so a frame at exactly 2000 ms keeps the
// text and the next one, at 2010 ms, removes it. In the second half a plain text arrives after 1
// s; at 3 s the old limit has passed, yet the new text is still there.
TEST_F(MainInterfaceTest, ATimedTextGoesOnTheFirstFrameAfterItsTime) {
  Start();
  Main().DisplayTimedText("Taken", 2000, kWhite);
  EXPECT_TRUE(AreaShown());
  RunFrames(1, 2.0);
  EXPECT_EQ(Subtitle(), "Taken") << "2000 ms are not more than 2000";
  RunFrames(1, 0.01);
  EXPECT_EQ(Subtitle(), "");
  EXPECT_FALSE(AreaShown());

  Main().DisplayTimedText("Taken", 2000, kWhite);
  RunFrames(1, 1.0);
  Main().DisplayText("Stays", &kWhite, 2);
  RunFrames(1, 2.0);
  EXPECT_EQ(Subtitle(), "Stays") << "another text cancels the clearing";
}

TEST_F(MainInterfaceTest, VoiceFilesAndQuestionTexts) {
  struct Voice {
    const char *voice, *file;
  };
  // The placeholder's name is matched in capitals only. Any other name, the same one in small
  // letters included, gets the "OGG" folder in front and ".ogg" behind, even if it already has an
  // ending.
  const Voice voices[] = {{"BLABLA.WAV", "wav\\Blabla.wav"},
                          {"blabla.wav", "OGG\\blabla.wav.ogg"},
                          {"Keeper1", "OGG\\Keeper1.ogg"}};
  for (const Voice& v : voices) EXPECT_EQ(CMainInterface::VoiceFile(v.voice), v.file) << v.voice;
  Start();
  // The -1 ends the list, so 2212 after it is never written. Each answer becomes its id, which
  // makes the link, then its text in brackets and a line end.
  const int ids[4] = {2210, 2211, -1, 2212};
  EXPECT_EQ(CMainInterface::BuildChoiceText(ids),
            "@2210[I found it in the kitchen.]\r\n@2211[A friend gave it to me.]\r\n")
      << "the answers stop at the first -1";
}

TEST_F(MainInterfaceTest, TheModeOfALineDecidesItsSubtitle) {
  Start();
  struct Case {
    int mode;
    bool subtitles;
    bool subtitleShown;
  };
  // Mode -2 shows no subtitle even with subtitles switched on, while -1 and 0 follow the setting.
  const Case cases[] = {{-2, true, false}, {-1, true, true}, {-1, false, false}, {0, true, true}, {0, false, false}};
  CSoundManagerEx* sounds = Main().GetSoundManager();
  for (const Case& c : cases) {
    Main().SetSubtitles(c.subtitles);
    // Empties the subtitle first, so that a line left by the case before cannot pass for this
    // one's.
    Main().DisplayText("", &kWhite, 2);
    ASSERT_TRUE(Main().PlayDialog("Keeper", c.mode, 2200, kWhite, sounds)) << c.mode;
    EXPECT_TRUE(Main().IsDialogPlaying()) << c.mode;
    EXPECT_TRUE(Main().IsWorldInputSuspended());
    // The voice is registered under its text id written as a string, which is how it is looked up
    // here and in the test of the click.
    ASSERT_NE(sounds->GetNameSnd("2200"), nullptr);
    EXPECT_EQ(sounds->GetNameSnd("2200")->GetChannel(), 1) << "the voices' channel";
    EXPECT_EQ(Subtitle() == "Welcome to my study, traveller.", c.subtitleShown) << c.mode << " " << c.subtitles;
    Main().StopDialog();
    EXPECT_FALSE(Main().IsDialogPlaying());
    EXPECT_FALSE(Main().IsWorldInputSuspended());
    EXPECT_FALSE(AreaShown());
    // Removes the voice by name so that the next case finds the sound it has started itself.
    sounds->DestroySound("2200");
  }
  Main().SetSubtitles(true);
  // A failed line still leaves the dialogue open: world input stays suspended although nothing is
  // spoken, and only StopDialog lets it go. A script must therefore stop the dialogue whatever
  // PlayDialog returned.
  EXPECT_FALSE(Main().PlayDialog("Keeper", 0, 9999, kWhite, sounds)) << "a line the table lacks";
  EXPECT_EQ(Subtitle(), "");
  EXPECT_TRUE(Main().IsWorldInputSuspended()) << "until the script stops the dialogue";
  EXPECT_FALSE(Main().PlayDialog("Keeper", 0, 2200, kWhite, nullptr)) << "no sound manager";
  Main().StopDialog();
  EXPECT_FALSE(Main().IsWorldInputSuspended());
}

// Cutting a line and ending a dialogue are separate: the click removes the voice and its subtitle,
// but the dialogue stays open. The cut needs a new press, so a player who keeps the button down
// does not skip the following lines unheard.
TEST_F(MainInterfaceTest, AClickCutsALineAndAHeldButtonCutsOnlyOne) {
  EnterHouse();
  CSoundManagerEx* sounds = Main().GetSoundManager();
  ASSERT_TRUE(Main().PlayDialog("Keeper", 0, 2200, kWhite, sounds));
  RunFrames(1);
  EXPECT_FALSE(Main().IsVoiceStopped());
  m_input->PushButton(0, true);
  RunFrames(1);
  EXPECT_TRUE(Main().IsVoiceStopped());
  EXPECT_EQ(sounds->GetNameSnd("2200"), nullptr) << "the voice stopped (and went)";
  EXPECT_EQ(Subtitle(), "") << "its subtitle is emptied";
  EXPECT_TRUE(Main().IsDialogPlaying()) << "the dialogue goes on until the script stops it";

  ASSERT_TRUE(Main().PlayDialog("Keeper", 0, 2201, kWhite, sounds));
  // Two frames pass with the button still down from the first cut, so a check of its state alone,
  // without its change, would cut this line too.
  RunFrames(2);
  EXPECT_FALSE(Main().IsVoiceStopped()) << "the button held since the last line cuts nothing";
  m_input->PushButton(0, false);
  // The release needs a frame of its own, otherwise the interface would never see the button up
  // between the two presses.
  RunFrames(1);
  m_input->PushButton(0, true);
  RunFrames(1);
  EXPECT_TRUE(Main().IsVoiceStopped()) << "pressed again, it cuts";
  m_input->PushButton(0, false);
  Main().StopDialog();

  ASSERT_TRUE(Main().PlayDialog("Keeper", 0, 2200, kWhite, sounds));
  ASSERT_TRUE(Main().PlayMultipleChoiceDialog("Q", 0, 2210, 2211, 2212, -1, kWhite, kWhite));
  // True here means that the skip was handled, not that anything was skipped: the question has to
  // wait for an answer.
  EXPECT_TRUE(Main().SkipDialog()) << "a question takes the skip";
  EXPECT_TRUE(Main().IsQuestionShown()) << "and goes on";
  Main().StopDialog();
}

TEST_F(MainInterfaceTest, AQuestionShowsItsAnswersUntilTheScriptStopsIt) {
  Start();
  ASSERT_TRUE(Main().PlayMultipleChoiceDialog("Q", 0, 2210, 2211, -1, 2212, kWhite, kWhite));
  EXPECT_EQ(Run("IsInQCM"), "1");
  EXPECT_EQ(Main().GetTextAreaKind(), CMainInterface::kChoiceArea);
  EXPECT_TRUE(Widget("Dialogue3")->IsVisible());
  std::string cards;
  // Starts at 0, so segments without a link at the beginning add nothing. Neighbouring segments
  // with the same card are written once, which keeps the count right when one answer is split over
  // several segments.
  int last = 0;
  for (const auto& segment : Main().GetChoiceItem()->GetSegments()) {
    if (segment.card != last) cards += std::to_string(segment.card) + ";";
    last = segment.card;
  }
  EXPECT_EQ(cards, "2210;2211;") << "one link per answer, up to the first -1";
  Main().StopDialog();
  EXPECT_EQ(Run("IsInQCM"), "0");
  EXPECT_FALSE(Widget("Dialogue3")->IsVisible());
}

TEST_F(MainInterfaceTest, TheBackButtonFlashesToItsLastFrame) {
  Start();
  Main().DisplayBackToGame(true);
  auto* button = dynamic_cast<CButtonBase*>(Widget("BackToGame")->GetItem());
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->GetSprItem()->GetFrameCount(), 8);
  struct Step {
    double seconds;
    int frame;
  };
  // The times add up: frame 5 shows at once and still at 0.05 s, frame 6 at 0.12 s and frame 7 at
  // 0.19 s. With eight frames, 7 is the last, and the button stays on it once the flash has ended.
  const Step steps[] = {{0, 5}, {0.05, 5}, {0.07, 6}, {0.07, 7}};
  for (const Step& step : steps) {
    if (step.seconds > 0) RunFrames(1, step.seconds);
    EXPECT_EQ(button->GetSprItem()->GetFrame(), step.frame) << "after " << step.seconds << " s";
    EXPECT_EQ(Main().GetFlashFrame(), step.frame);
  }
  EXPECT_FALSE(Main().IsFlashRunning()) << "the last frame ends the flash";
  RunFrames(1, 1.0);
  EXPECT_EQ(Main().GetFlashFrame(), 7);
}

TEST_F(MainInterfaceTest, DisplayBackToGameShowsTheBackButtonFlashingOrHidesIt) {
  Start();
  struct Case {
    const char *command, *argument;
    bool shown;
  };
  // The first character decides: "10" shows the button and " 1" does not, because a leading space
  // is not skipped. The gauge levels differ in this, as they read " 40abc" as 40.
  const Case cases[] = {{"DisplayBackToGame", "1", true},   {"DisplayBackToGame", "0", false},
                        {"displaybacktogame", "1", true},   {"DISPLAYBACKTOGAME", "yes", false},
                        {"DisplayBackToGame", "10", true},  {"DisplayBackToGame", "", false},
                        {"DisplayBackToGame", " 1", false}, {"DisplayBackToGame", "1", true}};
  CWidget* back = Widget("BackToGame");
  auto* button = dynamic_cast<CButtonBase*>(back->GetItem());
  ASSERT_NE(button, nullptr);
  for (const Case& c : cases) {
    RunFrames(4, 0.1);  // any flash before ends
    ASSERT_FALSE(Main().IsFlashRunning());
    // Frame 0 is never part of the flash, so finding 5 afterwards proves that a flash began, and
    // finding 0 that the command left the sprite alone.
    button->GetSprItem()->SetFrame(0);
    EXPECT_EQ(Run(c.command, c.argument), kNull);
    EXPECT_EQ(back->IsVisible(), c.shown) << c.command << " '" << c.argument << "'";
    EXPECT_EQ(Main().IsFlashRunning(), c.shown) << c.command << " '" << c.argument << "'";
    EXPECT_EQ(button->GetSprItem()->GetFrame(), c.shown ? 5 : 0) << "the flash starts at frame 5";
  }
}

TEST_F(MainInterfaceTest, ATimedBonusNotifiesHalfWayAndHidesTheCounterAgain) {
  Start();
  // Wraps the script's own handler: the new one notes the bonus events and then passes every event
  // on with its result, so that the game reacts as usual.
  Lua("BONUS = '' OLD_ACTION = INTERFACE.ActionNotify "
      "function INTERFACE.ActionNotify(item, event, data, value) "
      "if event == 'AddBonus' then BONUS = BONUS .. item .. '=' .. value .. ';' end "
      "return OLD_ACTION(item, event, data, value) end");
  // Without a display time the script hears of the bonus at once and the counter stays hidden.
  Main().AddBonus(5, 0);
  EXPECT_EQ(ScriptValue("BONUS"), "'Interface=5;'") << "at once";
  EXPECT_FALSE(Widget("Bonus")->IsVisible());
  // The timed bonus has two moments. The script is told once more than half the time has gone,
  // here at 1010 ms and not at 1000, and at 2010 ms the counter returns to the hidden state it had
  // before.
  Main().AddBonus(3, 2000);
  EXPECT_TRUE(Widget("Bonus")->IsVisible());
  RunFrames(1, 1.0);
  EXPECT_EQ(ScriptValue("BONUS"), "'Interface=5;'") << "1000 ms are not past half of 2000";
  RunFrames(1, 0.01);
  EXPECT_EQ(ScriptValue("BONUS"), "'Interface=5;Interface=3;'");
  EXPECT_TRUE(Widget("Bonus")->IsVisible());
  RunFrames(1, 1.0);
  EXPECT_FALSE(Widget("Bonus")->IsVisible()) << "hidden as it was";
}

TEST_F(MainInterfaceTest, TheBonusDigitsFollowTheGlobal) {
  Start();
  struct Case {
    float bonus;
    int hundreds, tens, units;
    const char* why;
  };
  // The number is written with at least three characters, padded with zeros, and its first three
  // set the frames: 7 gives "007", 1234 gives "123" and -5 gives "-05". The order of the cases
  // matters: the 1 expected for -5 is what 1234 left in the hundreds.
  const Case cases[] = {
      {7, 0, 0, 7, "leading zeros"},
      {1234, 1, 2, 3, "the first three characters"},
      {-5, 1, 0, 5, "a minus sign is no frame: that digit keeps its frame"},
      {0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SetScriptGlobal("nBonus", c.bonus);
    Main().UpdateBonusCounter();
    EXPECT_EQ(Sprite("BonusCent")->GetFrame(), c.hundreds) << c.bonus << ": " << c.why;
    EXPECT_EQ(Sprite("BonusDiz")->GetFrame(), c.tens) << c.bonus << ": " << c.why;
    EXPECT_EQ(Sprite("BonusUnit")->GetFrame(), c.units) << c.bonus << ": " << c.why;
  }
}

TEST_F(MainInterfaceTest, ATakenObjectFadesInStaysAndFadesOut) {
  Start();
  CItem* spinner = Game().FindItem("spinner");
  ASSERT_NE(spinner, nullptr);
  CObjectFrameWidget frame("Test", 0.5f, 0.5f, 0.1f, 0.1f, 0, CWidget::kNoText, true, false);
  frame.Show(spinner, false);
  frame.Update(25);
  // Frames of 25 ms: the first one starts the count, each later one has
  // run 25 ms more of the four seconds.
  struct Step {
    int elapsed;
    int fade;
  };
  // The fade climbs from 0 to 31 during the first second and falls during the fourth, with
  // fractions dropped: 31 * 500 / 1000 = 15.5 gives 15 at both 500 and 3500 ms, and 25 ms before
  // the end 0.775 gives 0.
  const Step steps[] = {{0, 0}, {500, 15}, {975, 30}, {1000, 31}, {2000, 31}, {3000, 31}, {3500, 15}, {3975, 0}};
  size_t next = 0;
  for (int elapsed = 0; elapsed < 4000; elapsed += 25) {
    frame.Update(unsigned(50 + elapsed));
    // The steps must be in rising order and be multiples of 25, the loop's stride. A step that is
    // missed would hold back those after it, which the count after the loop would show.
    if (next < std::size(steps) && steps[next].elapsed == elapsed) {
      EXPECT_EQ(frame.GetFadeLevel(), steps[next].fade) << elapsed << " ms";
      ++next;
    }
  }
  EXPECT_EQ(next, std::size(steps));
  EXPECT_EQ(frame.GetItem(), spinner);
  frame.Update(50 + 4000);
  EXPECT_EQ(frame.GetItem(), nullptr) << "the object leaves after four seconds";
  EXPECT_TRUE(frame.IsFinished());

  // The clock starts again from an earlier value, so Show must also restart the count. Eight
  // seconds is twice the stay of an object that is not held.
  frame.Show(spinner, true);
  for (int t = 1000; t < 9000; t += 25) frame.Update(unsigned(t));
  EXPECT_EQ(frame.GetFadeLevel(), 31) << "a held object stays opaque";
  EXPECT_EQ(frame.GetItem(), spinner) << "and does not leave";
  // The item belongs to the game and the frame is a local, so the frame lets go of it before it is
  // destroyed.
  frame.Detach();
}

TEST_F(MainInterfaceTest, DrawingAnObjectsFrameLeavesTheObjectAsItWas) {
  Start();
  auto* spinner = dynamic_cast<CSprItem*>(Game().FindItem("spinner"));
  ASSERT_NE(spinner, nullptr);
  ASSERT_GT(spinner->GetFrameCount(), 2);
  // A frame other than 0 is chosen so that drawing which reset the sprite, and did not put it
  // back, would be seen.
  spinner->SetFrame(4);
  const float x = spinner->GetX(), y = spinner->GetY();
  CObjectFrameWidget frame("Test", 0.5f, 0.5f, 0.1f, 0.1f, 0, CWidget::kNoText, true, false);
  // Both ways of showing are drawn, since the frame draws the game's own item and not a copy:
  // whatever it changes for the drawing must be restored before Draw returns.
  for (bool held : {false, true}) {
    frame.Show(spinner, held);
    frame.Draw();
    EXPECT_EQ(spinner->GetFrame(), 4) << held;
    EXPECT_EQ(spinner->GetSprite()->GetTransparency(), 31u) << held;
    EXPECT_EQ(spinner->GetX(), x);
    EXPECT_EQ(spinner->GetY(), y);
  }
  frame.Detach();
}

// Attaching does two things: it moves the bar and the bonus counter under the module's screen, and
// it notes in the state what was showing before it hides the top gauge and the score. Detaching
// needs that same state to put everything back.
TEST_F(MainInterfaceTest, AModuleScreenBorrowsTheBarAndGivesItBackAsItWas) {
  Start();
  Run("DisplayJaugeL", "1");
  Run("DisplayJaugeC", "1");
  Run("DisplayDialog", "1");
  Main().SelectTextArea(CMainInterface::kSecondArea);
  Main().DisplayScore(true);
  CWidgetContainer screen("Module", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  MainInterfaceWidgetState state;
  Main().AttachToModuleScreen(&screen, state);
  ASSERT_EQ(screen.GetChildren().size(), 2u) << "the bar and the bonus counter";
  EXPECT_EQ(screen.GetChildren()[0]->GetName(), "BaseInterf");
  EXPECT_EQ(screen.GetChildren()[1]->GetName(), "Bonus");
  EXPECT_TRUE(state.gaugeL);
  EXPECT_TRUE(state.gaugeC);
  // The second dialogue area shows because DisplayDialog set the shown flag before that area was
  // selected.
  EXPECT_TRUE(state.dialogue2);
  EXPECT_TRUE(state.score);
  EXPECT_EQ(state.textAreaKind, CMainInterface::kSecondArea);
  EXPECT_FALSE(Widget("JaugeC")->IsVisible()) << "the top gauge leaves the module's screen";
  EXPECT_FALSE(Main().IsScoreShown());

  // Changes the area while the bar is lent, so that detaching really has something to restore.
  Main().SelectTextArea(CMainInterface::kSubtitleArea);
  Main().DetachFromModuleScreen(&screen, state, false);
  EXPECT_TRUE(screen.GetChildren().empty());
  MainInterfaceWidgetState again;
  // A second attachment serves as the check: the state it notes must equal the first one in each
  // field compared, which proves that the detachment restored them all.
  Main().AttachToModuleScreen(&screen, again);
  Main().DetachFromModuleScreen(&screen, again, false);
  EXPECT_EQ(again.gaugeL, state.gaugeL);
  EXPECT_EQ(again.gaugeC, state.gaugeC);
  EXPECT_EQ(again.dialogue1, state.dialogue1);
  EXPECT_EQ(again.dialogue2, state.dialogue2);
  EXPECT_EQ(again.score, state.score);
  EXPECT_EQ(again.bonus, state.bonus);
  EXPECT_EQ(again.textAreaKind, state.textAreaKind);
}

TEST_F(MainInterfaceTest, TheGlobalsOfTheGame) {
  Start();
  struct Case {
    const char* globals;
    bool (*test)();
    bool expected;
  };
  // Missing life values count as full. The battery is not on at 0.5, nor is an arrival seen at 2,
  // so a value that is merely not zero is not enough. The link needs both of its globals. They
  // keep their values from one case to the next, so each case sets the ones it depends on.
  const Case cases[] = {
      {"nVieOrla = nil nVieOrlaMax = nil", &IsOrlaLifeFull, true},
      {"nVieOrla = 3 nVieOrlaMax = 5", &IsOrlaLifeFull, false},
      {"bBatterie = 0.5", &IsBatteryOn, false},
      {"bBatterie = 1", &IsBatteryOn, true},
      {"bGpsEnable = 1 bLiaison = nil", &IsLinkAvailable, false},
      {"bGpsEnable = 1 bLiaison = 1", &IsLinkAvailable, true},
      {"bAppel = 1", &IsCallPending, true},
      {"bNewArrived = 2", &IsNewArrived, false},
  };
  for (const Case& c : cases) {
    Lua(c.globals);
    EXPECT_EQ(c.test(), c.expected) << c.globals;
  }
  EnableDevices();
  EXPECT_TRUE(IsBatteryOn() && IsEncyclopediaOn());
  // The fraction is dropped, not rounded: 12.7 reads as 12. Clearing reports success and leaves 0.
  Lua("nNewPrice = 12.7");
  EXPECT_EQ(GetNewPrice(), 12);
  EXPECT_TRUE(ClearNewPrice());
  EXPECT_EQ(GetNewPrice(), 0);
}

TEST_F(MainInterfaceTest, TheActIndexWithAndWithoutAPlace) {
  Start();
  struct Case {
    const char* act;
    int index;
  };
  // On the title no decor is current: no place can count as a later act.
  const Case cases[] = {{"nil", -1}, {"1", 0}, {"3", 2}, {"4", 3}, {"5", 4}};
  for (const Case& c : cases) {
    Lua(std::string("nActe = ") + c.act);
    EXPECT_EQ(GetActIndex(), c.index) << c.act;
  }
  EXPECT_FALSE(Logged("GetCurDecorName")) << "asked of no decor";
}

// An unknown object is still taken: the command answers 1 and shows its text with nothing after
// the colon. Only the lookups fail, with -1 for the name's text and null for the item.
TEST_F(MainInterfaceTest, AnObjectOutsideTheItemListHasNoName) {
  Start();
  EXPECT_EQ(workshop::GetNameTextId("Ghost"), -1);
  EXPECT_EQ(Run("AddItemToInventory", "Ghost"), "1");
  EXPECT_EQ(Subtitle(), "You take: ") << "the taken text without a name";
  EXPECT_EQ(Main().GetLastAddedItem(), nullptr) << "no script item of that name";
  // The argument is cut at the space, so the name is the first word alone, all 600 characters of
  // it. It stands at the front of the pile because the newest object goes there.
  const std::string longName(600, 'k');
  Run("AddItemToInventoryNoDisplay", longName + " second");
  EXPECT_EQ(workshop::GetHandPile().front().name, longName) << "a long name is kept whole";
}

TEST_F(MainInterfaceTest, TheHeldObjectGoesBackOnTopOrIsLost) {
  EnterHouse();
  Lua("CreateSprItem('Key', 'Spr\\\\O_Key.spr', -1, 0.5, 0.5, 0)");
  Lua("CreateSprItem('Cup', 'Spr\\\\O_Cup.spr', -1, 0.5, 0.5, 0)");
  Run("AddItemToInventoryNoDisplay", "Key");
  Run("AddItemToInventoryNoDisplay", "Cup");
  // The pile has the newest in front, Cup at 0 and Key at 1, so index 1 takes Key from under Cup.
  // The second attempt must fail, or the object already in hand would be lost.
  ASSERT_TRUE(workshop::TakeHeldObject(1));
  EXPECT_EQ(workshop::GetHeldObject().name, "Key");
  EXPECT_FALSE(workshop::TakeHeldObject(0)) << "one object in hand at a time";
  EXPECT_TRUE(workshop::HasWorkshopObject("Key", true)) << "the hand counts";
  Main().UndoDrag();
  EXPECT_EQ(workshop::GetHandPile().front().name, "Key") << "back on top of the pile";
  EXPECT_EQ(Main().GetDraggedItem(), nullptr);
  // After the undo the pile is Key, Cup, although it was Cup, Key before: the object returns to
  // the front and not to its old place. Index 0 is therefore Key now, and discarding it leaves Cup
  // alone.
  ASSERT_TRUE(workshop::TakeHeldObject(0));
  workshop::DiscardHeldObject();
  EXPECT_FALSE(workshop::HasWorkshopObject("Key", true)) << "a discarded object is lost";
  EXPECT_EQ(workshop::GetHandPile().size(), 1u);
}

// Neither component was ever added to the pile, so a true answer can only come from the open
// combination. The second argument decides whether objects outside the pile count; the result of
// the combination is not counted either way.
TEST_F(MainInterfaceTest, AnObjectInAnOpenCombinationCountsWhenAsked) {
  Start();
  Run("AddCombi", "TestLamp");
  Run("AddCombiComponent", "TestLamp TestWick");
  Run("AddCombiComponent", "TestLamp TestOil");
  Run("AddCombiResult", "TestLamp TestLight");
  int slotA = -1, slotB = -1;
  const CombiOpened opened =
      Main().GetCombiTable()->BeginCombination({"TestWick", 1, 0}, {"TestOil", 2, 0}, slotA, slotB);
  ASSERT_TRUE(opened.found);
  EXPECT_TRUE(workshop::HasWorkshopObject("TestWick", true));
  EXPECT_FALSE(workshop::HasWorkshopObject("TestWick", false)) << "only when asked";
  EXPECT_FALSE(workshop::HasWorkshopObject("TestLight", true)) << "a result is no component";
}

TEST_F(MainInterfaceTest, TheBarOfObjectsShowsThemSevenAPage) {
  EnterHouse();
  for (int i = 0; i < 9; ++i) {
    const std::string name = "Object" + std::to_string(i);
    Lua("CreateSprItem('" + name + "', 'Spr\\\\O_Cup.spr', -1, 0.5, 0.5, 0)");
    Run("AddItemToInventoryNoDisplay", name);
  }
  // The cells are looked at after a frame, once the interface has had the chance to fill them from
  // the pile.
  RunFrames(1);
  const auto shown = [this] {
    std::string names;
    for (int cell = 0; cell < 7; ++cell) {
      // An empty cell is written as "-", so that the text also shows where on the page the objects
      // stand.
      const CItem* item = Widget("Inv" + std::to_string(cell))->GetItem();
      names += (item != nullptr ? item->GetName() : "-") + ";";
    }
    return names;
  };
  // Nine objects make two pages: 8 down to 2 fill the seven cells of page 0, and page 1 holds 1
  // and 0 with five cells empty.
  EXPECT_EQ(shown(), "Object8;Object7;Object6;Object5;Object4;Object3;Object2;") << "the newest first";
  const CPoint next{548, 36}, previous{84, 36};
  MoveMouseTo(next);
  Click();
  EXPECT_EQ(Main().GetInventoryPage(), 1);
  EXPECT_EQ(shown(), "Object1;Object0;-;-;-;-;-;");
  Click();
  EXPECT_EQ(Main().GetInventoryPage(), 1) << "no page past the last";
  MoveMouseTo(previous);
  Click();
  EXPECT_EQ(Main().GetInventoryPage(), 0);
  Click();
  EXPECT_EQ(Main().GetInventoryPage(), 0) << "none before the first";
}

TEST_F(MainInterfaceTest, LookAtTurnsThePanoramaToAFigure) {
  EnterPanoramaRoom();
  CSceneItem* panorama = Game().GetCurScenePtr()->GetViewItem();
  ASSERT_NE(panorama, nullptr);
  ASSERT_NE(panorama->GetViewFrame(), nullptr);
  const CQuaternion before = panorama->GetViewFrame()->GetRotation(CFrame3D::Root());
  EXPECT_EQ(Run("ImmediateLookAt", "Nobody"), kNull);
  // The field of view stays 0 until a look has been carried out, which makes it the sign that the
  // command did nothing. The command's result cannot tell, as it is null in each case.
  EXPECT_EQ(Main().GetView().fieldOfView, 0.0f) << "no such figure: nothing happens";
  auto* figure = dynamic_cast<CSpwSceneItem*>(Game().GetCurScenePtr()->FindItemPtr("Figure"));
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(Run("ImmediateLookAt", "Figure"), kNull);
  EXPECT_EQ(Main().GetView().fieldOfView, 0.0f) << "a figure at the viewer's place (no 3D scene) gives no direction";
  // Placed as a 3D scene would place it: ahead and to the right of the viewer.
  figure->GetNode().SetPosition(CFrame3D::Root(), C3DVector(8, 0, 10));
  EXPECT_EQ(Run("ImmediateLookAt", "Figure"), kNull);
  // This is 76 degrees in radians, about 1.326, written as a product of floats.
  EXPECT_FLOAT_EQ(Main().GetView().fieldOfView, 3.1415927f * 76 * 0.0055555557f);
  const CQuaternion after = panorama->GetViewFrame()->GetRotation(CFrame3D::Root());
  // Adds up how far each of the four parts of the rotation has moved. Any clear change is enough,
  // as the test asks only that the view turned without a frame being run.
  const float turned = std::abs(before.x - after.x) + std::abs(before.y - after.y) + std::abs(before.z - after.z) +
                       std::abs(before.w - after.w);
  EXPECT_GT(turned, 0.01f) << "the view turned at once towards the figure";
}

TEST_F(MainInterfaceTest, TheGamesNotificationsReachTheInterfacesScript) {
  Start();
  Lua("HEARD = '' OLD_ACTION = INTERFACE.ActionNotify "
      "function INTERFACE.ActionNotify(item, event, data, value) "
      "HEARD = HEARD .. item .. ':' .. event .. '=' .. value .. ';' "
      "return OLD_ACTION(item, event, data, value) end");
  // The two calls name their sender differently: the life is reported by "Interface" with the
  // amount as its value, while a sound event comes under the sound's own name. Both are heard in
  // the order of the calls.
  Main().AddOrlaLife(3);
  Main().SendSoundEvent("TelephoneSonne", 0);
  EXPECT_EQ(ScriptValue("HEARD"), "'Interface:AddOrlaLife=3;TelephoneSonne:SoundEvent=0;'");
}

// The save and load screens' notifications count the saves of the profile
// the core names as current, the save's after taking the screen's thumbnail.
TEST_F(MainInterfaceTest, TheSaveAndLoadNotificationsCountTheCurrentProfilesSaves) {
  // Counts the requests for a thumbnail and takes no picture, so the test can tell which
  // notification asked for one.
  struct CountingSaves : CSaveManager {
    void CaptureThumbnail() override { ++thumbnails; }
    int thumbnails = 0;
  };
  Start();
  // The game gets this object through SetSaveManager. The test keeps the pointer only to read its
  // counts and never deletes it.
  auto* saves = new CountingSaves;
  ASSERT_TRUE(saves->Init(20, 0.25f));
  Game().SetSaveManager(saves);
  Lua("HEARD = '' OLD_ACTION = INTERFACE.ActionNotify "
      "function INTERFACE.ActionNotify(item, event, data, value) "
      "HEARD = HEARD .. item .. ':' .. event .. '=' .. value .. ';' "
      "return OLD_ACTION(item, event, data, value) end");
  // Saves of the profile as the slots after the last listed one are written.
  const auto saveUpTo = [saves](const std::string& profile, size_t count) {
    saves->UpdateSaveList(profile);
    // The count is one higher than the number of saves written, so 1 means none and also names the
    // next free slot. For one save, slot 1 is written and the new list then counts 2. The list has
    // to be made again inside the loop, because the condition reads its count.
    while (saves->GetSaveCount() - 1 < count) {
      ASSERT_TRUE(saves->Save(int(saves->GetSaveCount()), "a save"));
      saves->UpdateSaveList(profile);
    }
  };
  struct Case {
    size_t saves;
    const char* heard;
  };
  // The save's value is the number of saves plus one, the load's the number itself. With no save
  // the load sends no event, although NotifyLoad still returns true. The saves stay from case to
  // case, so the third case writes only two more.
  const Case cases[] = {{0, "'Interface:Save=1;'"},
                        {1, "'Interface:Save=2;Interface:Load=1;'"},
                        {3, "'Interface:Save=4;Interface:Load=3;'"}};
  int thumbnails = 0;
  for (const Case& c : cases) {
    saveUpTo("Profile1", c.saves);
    Lua("HEARD = ''");
    EXPECT_TRUE(Main().NotifySave());
    EXPECT_TRUE(Main().NotifyLoad());
    EXPECT_EQ(ScriptValue("HEARD"), c.heard) << c.saves << " saves";
    EXPECT_EQ(saves->thumbnails, ++thumbnails) << "the save's notification takes the thumbnail, the load's none";
  }
  ASSERT_TRUE(Game().CreateProfile("Second"));
  Game().SetProfile("Second");
  // Lists the first profile on purpose, with its three saves, while "Second" is current. Had the
  // notifications used the list as they found it, the script would have heard 4 and 3.
  saves->UpdateSaveList("Profile1");
  Lua("HEARD = ''");
  Main().NotifySave();
  Main().NotifyLoad();
  EXPECT_EQ(ScriptValue("HEARD"), "'Interface:Save=1;'") << "the current profile's list, made anew";
  EXPECT_EQ(saves->GetSaveCount(), 1u);
}

// The right button opens the workshop; the globals show the menus asked for.
TEST_F(MainInterfaceTest, TheRightButtonAndEscapeWaitForTheEndOfADialogue) {
  EnterHouse();
  ASSERT_TRUE(Main().PlayDialog("Keeper", 0, 2200, kWhite, Main().GetSoundManager()));
  // Each input is held for two frames and then released, just as in the next test, where the same
  // steps do open the workshop and the menus. What differs here is the line being spoken.
  m_input->PushButton(1, true);
  RunFrames(2);
  m_input->PushButton(1, false);
  RunFrames(1);
  EXPECT_NE(RunningModule(), "Atelier") << "the right button does nothing during a line";
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  // The global is set when the menus are asked for, so nil shows that the request was never made,
  // not merely that the menus have yet to appear.
  EXPECT_EQ(ScriptValue("bInGame"), "nil") << "nor does Escape";
}

TEST_F(MainInterfaceTest, TheRightButtonAsksForTheWorkshopAndEscapeForTheMenus) {
  struct CountingSaves : CSaveManager {
    void CaptureThumbnail() override { ++thumbnails; }
    int thumbnails = 0;
  };
  EnterHouse();
  auto* saves = new CountingSaves;
  Game().SetSaveManager(saves);
  m_input->PushButton(1, true);
  RunFrames(2);
  m_input->PushButton(1, false);
  RunFrames(1);
  EXPECT_EQ(RunningModule(), "Atelier");
  // The thumbnail is taken on the way into the workshop, so a save made later shows the house and
  // not a module's screen.
  EXPECT_EQ(saves->thumbnails, 1) << "the world as the player left it";
  // The workshop must be gone and its transition over before Escape is pressed, so that the key
  // reaches the house.
  Game().StopPuzzleIm();
  FinishTransition();
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  // The globals are already set while the transition still runs. The module itself is looked at
  // only after FinishTransition.
  EXPECT_EQ(ScriptValue("bInGame"), "1");
  EXPECT_EQ(ScriptValue("nMenu"), "2");
  EXPECT_EQ(saves->thumbnails, 2);
  FinishTransition();
  EXPECT_EQ(RunningModule(), "Menus");
  EXPECT_EQ(ModuleStackSize(), 0u) << "the menus start once, over nothing";
}

}  // namespace
}  // namespace gameboot
