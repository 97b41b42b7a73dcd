/*
 * Checks the PDA screen by starting its module in a headless game and reading back what it shows.
 * Open sets Lua globals, starts the module and runs one frame; a test then presses buttons or lets
 * time pass, and looks at the picture, the mode, the icon frames and the enabled buttons. Release
 * notifies the interface directly, while ClickOn goes through the pointer and the widget's layout.
 * Values the PDA writes back to the script are read after StopPuzzleIm.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/Pda.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

// Names as FindPdaWidget knows them. EnabledButtons dereferences each result unchecked, so a name
// without a widget would crash the test.
const char* const kButtons[] = {"Phone", "News", "Gps", "Debut", "End", "Next", "Prev"};

class PdaScreen : public ModuleHarness {
 protected:
  void SetUp() override {
    ModuleHarness::SetUp();
    AddGameFile("scp\\Pda.scp", RecordingScript("PDA"));
    AddGameFile("scp\\PdaInterface.scp", RecordingScript("PDAINTERFACE"));
    for (const char* icon : {"batterie", "reseau", "encyclo"}) AddGameFile(std::string("Spr\\pda_") + icon + ".spr", SquareSprite(3, 8, 0, 0));
    for (const char* button : {"tel", "news", "gps", "rr", "r", "a", "ar"}) {
      AddGameFile(std::string("Spr\\pda_") + button + ".spr", SquareSprite(4, 8, 0, 0));
    }
  }

  // Opens the PDA with the globals set by `globals` (Lua statements).
  CPdaInterface* Open(const std::string& globals) {
    // The globals are set before the module starts, so that battery, link, call and news count are
    // in place for its first frame.
    Game().GetScriptManager()->DoString(globals.c_str());
    Start("Pda");
    // One frame with the button up, at the pointer's present place, comes before the interface is
    // looked up. The result can be null, so callers assert it first.
    Frame(m_x, m_y, false);
    return Current<CPdaInterface>();
  }

  // Sends press and release straight to the interface, so neither the widget's place nor its
  // enabled state is looked at here.
  void Release(CPdaInterface* pda, const char* name) {
    CWidget* widget = pda->FindPdaWidget(name);
    pda->Notify(widget, kWidgetPress, 1);
    pda->Notify(widget, kWidgetRelease, 1);
  }

  // A click in the middle of the widget, where its layout puts it.
  void ClickOn(CPdaInterface* pda, const char* name) {
    // Position and size are fractions of the screen: x 0.25 and width 0.5 on 800 pixels give (0.25
    // + 0.25) * 800 = 400.
    const CWidget* widget = pda->FindPdaWidget(name);
    Click(int((widget->GetX() + widget->GetWidth() / 2) * float(Game().GetScreenWidth())),
          int((widget->GetY() + widget->GetHeight() / 2) * float(Game().GetScreenHeight())));
  }

  int IconFrame(CPdaInterface* pda, const char* name) {
    // -1 stands for a widget whose item is missing or no sprite, which no expected frame equals.
    const auto* icon = dynamic_cast<const CSprItem*>(pda->FindPdaWidget(name)->GetItem());
    return icon != nullptr ? icon->GetFrame() : -1;
  }

  int EnabledButtons(CPdaInterface* pda) {
    int enabled = 0;
    for (const char* name : kButtons) enabled += pda->FindPdaWidget(name)->IsEnabled() ? 1 : 0;
    return enabled;
  }
};

TEST_F(PdaScreen, WithoutBatteryItShowsLowPowerAt28SecondsAndPowersOffAt30) {
  BootGame();
  CPdaInterface* pda = Open("bBatterie = 0 bLiaison = 1 nNewLetter = 2");
  ASSERT_NE(pda, nullptr);
  // The battery icon has three states across these tests: frame 1 with bBatterie at 0, frame 2
  // with it at 1, and frame 0 once the PDA is off.
  EXPECT_EQ(IconFrame(pda, "Batterie"), 1);
  EXPECT_EQ(IconFrame(pda, "Liaison"), 1);
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\ecran_dacceuil.jpg");
  EXPECT_EQ(EnabledButtons(pda), 3) << "news, and with the link the telephone and the GPS";
  // The waits add up to 27.7, 28.2 and 30.2 seconds, so each check falls just before or just after
  // one of the two limits.
  Wait(27700);
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\ecran_dacceuil.jpg");
  Wait(500);
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\low_power.jpg");
  EXPECT_FALSE(pda->IsPoweredOff());
  Wait(2000);
  EXPECT_TRUE(pda->IsPoweredOff());
  EXPECT_EQ(EnabledButtons(pda), 0);
  EXPECT_EQ(IconFrame(pda, "Batterie"), 0);
  EXPECT_EQ(IconFrame(pda, "Liaison"), 0);
}

TEST_F(PdaScreen, WithBatteryTheTimerOnlyEndsAnUnansweredCall) {
  BootGame();
  CPdaInterface* pda = Open("bBatterie = 1 bLiaison = 1 bAppel = 1 nNewLetter = 1");
  ASSERT_NE(pda, nullptr);
  EXPECT_EQ(IconFrame(pda, "Batterie"), 2);
  EXPECT_TRUE(pda->IsRinging());
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\Incoming_call01.jpg");
  // The same 30.2 seconds that switch off a PDA without battery; here only the ringing stops and
  // the home picture returns.
  Wait(30200);
  EXPECT_FALSE(pda->IsRinging());
  EXPECT_FALSE(pda->IsPoweredOff());
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\ecran_dacceuil.jpg");
  EXPECT_EQ(EnabledButtons(pda), 3);
}

TEST_F(PdaScreen, AnsweredCallShowsTheConnectedPictureAndIsWrittenBack) {
  BootGame();
  CPdaInterface* pda = Open("bBatterie = 1 bLiaison = 1 bAppel = 1 nNewLetter = 1 bReponduAppel = 0");
  ASSERT_NE(pda, nullptr);
  // The same button does three things in turn: it answers the ringing call, then hangs up, then
  // finds no call left to take.
  Release(pda, "Phone");
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\Incoming_call02.jpg");
  EXPECT_EQ(pda->GetMode(), CPdaInterface::Mode::kPhone);
  Release(pda, "Phone");
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\ecran_dacceuil.jpg");
  Release(pda, "Phone");
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\no_transmission.jpg") << "the call is over";
  // The script's globals are read after the stop: bReponduAppel has gone from 0 to 1 and bAppel
  // from 1 to 0.
  Game().StopPuzzleIm();
  EXPECT_EQ(ScriptValue("bReponduAppel"), "1");
  EXPECT_EQ(ScriptValue("bAppel"), "0");
  EXPECT_EQ(ScriptValue("bPadFromWarp"), "0");
}

TEST_F(PdaScreen, APendingCallWithoutLinkDoesNotRingAndStaysPending) {
  BootGame();
  CPdaInterface* pda = Open("bBatterie = 0 bLiaison = 0 bAppel = 1 nNewLetter = 1 bPdaViewFirstTime = 0");
  ASSERT_NE(pda, nullptr);
  EXPECT_FALSE(pda->IsRinging());
  EXPECT_EQ(EnabledButtons(pda), 1) << "news only";
  Game().StopPuzzleIm();
  // Unlike an answered call, which leaves bAppel at 0, one that could not ring keeps its 1 through
  // the stop.
  EXPECT_EQ(ScriptValue("bAppel"), "1");
  EXPECT_EQ(ScriptValue("bPdaViewFirstTime"), "1") << "the first view was played";
}

TEST_F(PdaScreen, NewsNavigationMovesThroughThePictures) {
  struct Step {
    const char* button;
    const char* picture;
  };
  BootGame();
  CPdaInterface* single = Open("bBatterie = 1 bLiaison = 1 nNewLetter = 1");
  ASSERT_NE(single, nullptr);
  Release(single, "News");
  EXPECT_EQ(single->GetMode(), CPdaInterface::Mode::kHome) << "one news: the button does nothing";
  // The first PDA is stopped before the second is opened with three news.
  Game().StopPuzzleIm();

  CPdaInterface* pda = Open("nNewLetter = 3");
  ASSERT_NE(pda, nullptr);
  // The number stays within 1 to 3: News opens on the last, 3, where Next has no effect; Debut
  // goes to 1, where Prev has none. Pressing News again leaves for the home picture.
  const Step steps[] = {{"News", "jpg\\news3.jpg"}, {"Next", "jpg\\news3.jpg"}, {"Debut", "jpg\\news1.jpg"},
                        {"Prev", "jpg\\news1.jpg"}, {"Next", "jpg\\news2.jpg"}, {"End", "jpg\\news3.jpg"},
                        {"Prev", "jpg\\news2.jpg"}, {"News", "jpg\\ecran_dacceuil.jpg"}};
  for (const Step& step : steps) {
    Release(pda, step.button);
    EXPECT_EQ(pda->GetDisplayPicture(), step.picture) << step.button;
  }
  EXPECT_FALSE(pda->FindPdaWidget("Next")->IsEnabled());
}

TEST_F(PdaScreen, AClickOnAButtonWhereItsLayoutPutsItReachesIt) {
  BootGame();
  CPdaInterface* pda = Open("bBatterie = 1 bLiaison = 1 nNewLetter = 3");
  ASSERT_NE(pda, nullptr);
  EXPECT_GT(pda->FindPdaWidget("News")->GetWidth(), 0) << "a widget takes its item's size";
  // With three news this click enters news mode, which the test with a spoken line below relies on
  // for its contrast.
  ClickOn(pda, "News");
  EXPECT_EQ(pda->GetMode(), CPdaInterface::Mode::kNews);
  EXPECT_EQ(pda->GetDisplayPicture(), "jpg\\news3.jpg");
}

TEST_F(PdaScreen, AClickDuringASpokenLineCutsItsVoiceAndItsReleasePressesNothing) {
  BootGame();
  CPdaInterface* pda = Open("bBatterie = 1 bLiaison = 1 nNewLetter = 3");
  ASSERT_NE(pda, nullptr);
  ASSERT_TRUE(SpeakLine());
  Frame(m_x, m_y, false);
  ASSERT_TRUE(IsLineSounding());
  // Without a line sounding this click would open the news, so staying in kHome shows that it was
  // used up on the voice.
  ClickOn(pda, "News");
  EXPECT_FALSE(IsLineSounding()) << "the click cut the voice";
  EXPECT_TRUE(Main().IsVoiceStopped());
  EXPECT_TRUE(Main().IsDialogPlaying()) << "the dialogue goes on until its script ends it";
  EXPECT_TRUE(MainCalls("StopDialog").empty());
  EXPECT_EQ(pda->GetMode(), CPdaInterface::Mode::kHome) << "the click's release pressed nothing";
  // The qualified name bypasses virtual dispatch: CMainInterface's own StopDialog runs, even if
  // the object's class overrides it.
  Main().CMainInterface::StopDialog();
  ClickOn(pda, "News");
  EXPECT_EQ(pda->GetMode(), CPdaInterface::Mode::kNews) << "once the dialogue is over, a click is the player's";
}

TEST_F(PdaScreen, ARightClickClosesIt) {
  BootGame();
  ASSERT_NE(Open("bBatterie = 1 nNewLetter = 1"), nullptr);
  // Button 1 is the right one. It is held for two frames and released before a third, after which
  // no PDA interface is current.
  m_input->PushButton(1, true);
  RunFrames(2);
  m_input->PushButton(1, false);
  RunFrames(1);
  EXPECT_EQ(Current<CPdaInterface>(), nullptr);
}
}  // namespace
}  // namespace gameboot
