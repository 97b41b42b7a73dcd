// The sample game's workshop, opened by the right button in the house: its
// first opening puts a cage with a hole, wicker, a coconut and a knife in
// the player's hands (the cage on top). Objects are taken and put down with
// clicks; the wicker dropped onto the cage makes the mended cage, which the
// unmount key takes apart again. The clock is the test's: the row's 3 s wait
// and the flights run on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/Atelier.h"
#include "game/CombiTable.h"
#include "game/EncyclopediaAlert.h"
#include "game/MainInterface.h"
#include "game/WorkshopCombination.h"
#include "game/WorkshopPointer.h"
#include "game/WorkshopSave.h"
#include "game/WorkshopStore.h"
#include "platform/system/Time.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "scene/Widget.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

class SampleWorkshop : public SampleHouse {
 protected:
  void OpenWorkshop() {
    EnterHouse();
    m_input->PushButton(1, true);
    RunFrames(2);
    m_input->PushButton(1, false);
    RunFrames(2);
    FinishTransition();
    ASSERT_EQ(RunningModule(), "Atelier");
    ASSERT_NE(Screen(), nullptr);
  }
  CAtelierInterface* Screen() const { return dynamic_cast<CAtelierInterface*>(Game().GetCurInterface()); }
  CMainInterface& Main() const { return *dynamic_cast<CMainInterface*>(Game().GetMainInterface()); }
  static CPoint Centre(const CWidget* widget) {
    return {int((widget->GetX() + widget->GetWidth() / 2) * 640), int((widget->GetY() + widget->GetHeight() / 2) * 480)};
  }
  void ClickWidget(const CWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ClickAt(Centre(widget));
  }
  void ClickCell(int column, int row) { ClickWidget(Screen()->GetCellWidget(column, row)); }
  void ClickHand() { ClickWidget(Screen()->GetHandWidget(0)); }
  // Frames of 1/60 s until the objects have flown (five seconds at most).
  void FinishFlights() {
    for (int frame = 0; frame < 300 && Screen()->GetFlightCount() > 0; ++frame) RunFrames(1);
    ASSERT_EQ(Screen()->GetFlightCount(), 0u);
  }
  std::vector<std::string> Pile() const {
    std::vector<std::string> names;
    for (const WorkshopItem& item : workshop::GetHandPile()) names.push_back(item.name);
    return names;
  }
  std::string HandName() const { return Screen()->GetHandWidget(0)->GetName(); }
  // The colour of the presented frame at the fractions (x, y) of the screen.
  uint32_t PixelAt(float x, float y) const {
    const plat::FrameImage& frame = m_display->LastFrame();
    const size_t column = size_t(x * float(frame.width)), row = size_t(y * float(frame.height));
    return frame.pixels.at(row * size_t(frame.width) + column) & 0xFFFFFFu;
  }
  // The cage into the grid's first cell, and the wicker in hand.
  void HoldWickerOverCage() {
    ClickHand();
    ClickCell(0, 0);
    ASSERT_EQ(workshop::GetWorkshopState().pages[0].at({0, 0}).name, "CagePercee");
    ClickHand();
    ASSERT_EQ(workshop::GetHeldObject().name, "Osier");
  }
  // The row shows the committed combination: its 3 s wait runs.
  void CombineUntilTheWait() {
    HoldWickerOverCage();
    ClickCell(0, 0);
    FinishFlights();
    for (int frame = 0; frame < 10 && Screen()->GetCombinationState() != CWorkshopCombination::kWait; ++frame) {
      RunFrames(1);
    }
    ASSERT_EQ(Screen()->GetCombinationState(), CWorkshopCombination::kWait);
  }
};

TEST_F(SampleWorkshop, TheFirstOpeningPutsFourObjectsInTheHands) {
  OpenWorkshop();
  RunFrames(1);
  EXPECT_EQ(Pile(), (std::vector<std::string>{"CagePercee", "Osier", "NoixDeCoco", "Couteau"}));
  EXPECT_EQ(HandName(), "objcaph(CagePercee 0)");
  ASSERT_NE(Screen()->GetHandWidget(0)->GetItem(), nullptr) << "the top object shows";
  EXPECT_EQ(Screen()->GetCellWidget(6, 3)->GetName(), "voidinv(6 3)");
  EXPECT_EQ(Screen()->GetRowWidget(5)->GetName(), "voidcmb(5)");
}

TEST_F(SampleWorkshop, TheCageAndTheWickerCombineIntoTheMendedCageWhichComesApartAgain) {
  OpenWorkshop();
  HoldWickerOverCage();
  EXPECT_EQ(Screen()->GetCursorId(), CWorkshopPointer::kCursorCarrying);
  EXPECT_NE(Game().GetCursorItem(), nullptr) << "the object follows the pointer";

  ClickCell(0, 0);
  EXPECT_EQ(workshop::GetHeldSprite(), nullptr);
  EXPECT_EQ(Screen()->GetCellWidget(0, 0)->GetName(), "voidinv(0 0)") << "the cage flies into the row";
  EXPECT_FALSE(Screen()->IsWorkshopInputEnabled()) << "no click while objects fly";
  FinishFlights();
  RunFrames(5);
  EXPECT_EQ(Screen()->GetRowWidget(2)->GetName(), "objcmb(CageReparee 2)") << "the result shows in the row";
  EXPECT_EQ(Screen()->GetRowWidget(0)->GetName(), "objcmb(CagePercee 0)");
  EXPECT_EQ(workshop::GetWorkshopState().resultCounts["CageReparee"], 1);
  RunFrames(200);  // a little more than three seconds
  FinishFlights();
  RunFrames(2);
  EXPECT_EQ(Pile().front(), "CageReparee") << "the result flew home";
  // The report keeps its lines in place: no tool was kept here, and the
  // tools heading stands with nothing after it.
  const auto* main = dynamic_cast<CMainInterface*>(Game().GetMainInterface());
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->GetCurrentText(), nullptr);
  EXPECT_EQ(std::string(main->GetCurrentText()->GetText()),
            "Combination made!\r\nMade: a mended cage\r\nTools kept: \r\nUsed up: a cage with a hole ; wicker\r\n");
  EXPECT_EQ(workshop::GetWorkshopState().currentCombination, -1) << "the combination is closed";
  EXPECT_TRUE(Screen()->IsWorkshopInputEnabled());
  EXPECT_EQ(Screen()->GetRowWidget(2)->GetName(), "voidcmb(2)");
  EXPECT_FALSE(workshop::HasWorkshopObject("CagePercee", true)) << "the cage was used up";

  ClickHand();
  ASSERT_EQ(workshop::GetHeldObject().name, "CageReparee");
  RunFrames(1);
  EXPECT_NE(Screen()->GetDescription().find("a cage with a hole + wicker"), std::string::npos)
      << "the held object says what it was made of: " << Screen()->GetDescription();
  ClickAt({55, 318});  // the unmount key
  EXPECT_NE(workshop::GetWorkshopState().currentDecomposition, -1);
  RunFrames(200);
  FinishFlights();
  RunFrames(2);
  EXPECT_EQ(workshop::GetWorkshopState().currentDecomposition, -1);
  EXPECT_EQ(Pile(), (std::vector<std::string>{"CagePercee", "Osier", "NoixDeCoco", "Couteau"}))
      << "the parts came back; the cage, further from the hand, landed last";
  EXPECT_FALSE(workshop::HasWorkshopObject("CageReparee", true));
}

// The row shows a made combination for 3 s, or until a click, before its
// objects go home; the wait is counted on the system's millisecond clock.
TEST_F(SampleWorkshop, TheRowWaitsThreeSecondsOrForAClick) {
  struct Case {
    const char* why;
    int waitMs;
    bool click;
    int expected;
  };
  const Case cases[] = {
      {"2.9 s", 2900, false, CWorkshopCombination::kWait},
      {"3.1 s", 3100, false, CWorkshopCombination::kClose},
      {"a click after 1 s", 1000, true, CWorkshopCombination::kClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    OpenWorkshop();
    CombineUntilTheWait();
    RunFrames(1, c.waitMs / 1000.0);
    if (c.click) {
      m_input->PushButton(0, true);
      RunFrames(1, 0.001);
      m_input->PushButton(0, false);
    }
    RunFrames(1, 0.001);
    RunFrames(1, 0.001);
    EXPECT_EQ(Screen()->GetCombinationState(), c.expected);
  }
}

// Flights cross the screen at one screen unit a second whatever the frame
// rate: the cage's flight from its cell to the row takes as long at 30 and
// at 120 frames a second.
TEST_F(SampleWorkshop, FlightsTakeTheSameTimeAtAnyFrameRate) {
  std::vector<double> seconds;
  for (double frame : {1.0 / 30, 1.0 / 120}) {
    TearDown();
    SetUp();
    OpenWorkshop();
    HoldWickerOverCage();
    ClickCell(0, 0);
    double flown = 0;
    for (int step = 0; step < 2000 && Screen()->GetFlightCount() > 0; ++step) {
      RunFrames(1, frame);
      flown += frame;
    }
    seconds.push_back(flown);
  }
  ASSERT_EQ(seconds.size(), 2u);
  EXPECT_NEAR(seconds[0], seconds[1], 0.05);
  EXPECT_GT(seconds[0], 0.2);
}

// A recipe a script declares may place its objects past the row's six
// slots: such a pair does not combine in the workshop.
TEST_F(SampleWorkshop, ARecipeWhosePlacesLieBeyondTheRowDoesNotCombine) {
  OpenWorkshop();
  CCombiTable* table = Main().GetCombiTable();
  ASSERT_NE(table, nullptr);
  table->AddCombi("Combi999");
  for (const char* component : {"Couteau", "Osier", "FibresDeCoco", "NoixDeCocoEpluchee", "CageReparee",
                                "NoixDeCoco", "CagePercee"}) {
    table->AddCombiComponent("Combi999", component);
  }
  table->AddCombiResult("Combi999", "Couteau");
  workshop::GetWorkshopState().pages[0][{2, 0}] = {"NoixDeCoco", -1, 0};
  workshop::StoreChanged();
  RunFrames(1);
  ClickHand();
  ASSERT_EQ(workshop::GetHeldObject().name, "CagePercee");
  ClickCell(2, 0);
  EXPECT_EQ(workshop::GetHeldObject().name, "CagePercee") << "the cage stays in hand";
  EXPECT_EQ(workshop::GetWorkshopState().pages[0].at({2, 0}).name, "NoixDeCoco");
  EXPECT_EQ(table->GetFirstCombinationId(), -1) << "no combination stays open";
  EXPECT_EQ(Screen()->GetFlightCount(), 0u);
  EXPECT_TRUE(Screen()->IsWorkshopInputEnabled());
}

TEST_F(SampleWorkshop, TheTextsOfAnObjectTheInterfaceDoesNotListAreNone) {
  OpenWorkshop();
  EXPECT_EQ(workshop::GetNameTextId("Ghost"), -1);
  EXPECT_EQ(workshop::GetDescriptionTextId("Ghost"), -1);
  EXPECT_EQ(workshop::GetHintTextId("Ghost"), -1);
  EXPECT_EQ(workshop::GetNameTextId("Osier"), 2301);
  EXPECT_EQ(workshop::GetHintTextId("CagePercee"), 2320);
}

TEST_F(SampleWorkshop, TheJournalLeavesTheBarAndItComesBackTwoFramesAfter) {
  OpenWorkshop();
  CWidget* bar = Main().FindWidget("BaseInterf");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(Screen()->GetRoot()->Contains(bar));
  ClickAt({57, 97});  // the journal's button
  FinishTransition();
  EXPECT_EQ(RunningModule(), "Journal");
  Game().StopPuzzleIm();
  FinishTransition();
  ASSERT_EQ(RunningModule(), "Atelier");
  RunFrames(3);
  EXPECT_TRUE(Screen()->GetRoot()->Contains(bar)) << "the bar is back on the workshop";
}

TEST_F(SampleWorkshop, LeavingWithAnObjectInHandKeepsItInHand) {
  OpenWorkshop();
  ClickHand();
  CItem* held = workshop::GetHeldSprite();
  ASSERT_NE(held, nullptr);
  m_input->PushButton(1, true);
  RunFrames(2);
  m_input->PushButton(1, false);
  RunFrames(2);
  FinishTransition();
  EXPECT_EQ(RunningModule(), "");
  EXPECT_EQ(Main().GetDraggedItem(), held) << "the main interface drags it again";
  EXPECT_EQ(Game().GetCursorItem(), nullptr);
}

// The shutter over the row opens while a combination is open and closes
// when the last one closes.
TEST_F(SampleWorkshop, TheShutterOpensWhileACombinationIsOpen) {
  OpenWorkshop();
  RunFrames(1);
  EXPECT_EQ(Screen()->GetShutterState(), 0);
  HoldWickerOverCage();
  ClickCell(0, 0);
  EXPECT_EQ(Screen()->GetShutterState(), 10) << "opening";
  RunFrames(30);
  EXPECT_EQ(Screen()->GetShutterState(), 20) << "open";
  RunFrames(200);
  FinishFlights();
  RunFrames(2);
  EXPECT_EQ(Screen()->GetShutterState(), 30) << "closing";
  RunFrames(30);
  EXPECT_EQ(Screen()->GetShutterState(), 0) << "closed";
}

// With the heroine's life full, the egg opened on the rusty nail gives a new
// egg and her voice line; the row waits for the line's end ("EndVoixOff")
// before its comic, life and bonus steps and its 3 s wait.
TEST_F(SampleWorkshop, AVoiceLineHoldsTheRowUntilItsEnd) {
  OpenWorkshop();
  Game().GetScriptManager()->DoString(
      "CreateSprItem('OeufDOiseau', 'Spr\\\\O_NoixDeCoco.spr', -1, 0, 0, 0) "
      "CreateSprItem('ClouRouille', 'Spr\\\\O_Couteau.spr', -1, 0, 0, 0)");
  auto& pile = workshop::GetWorkshopState().handPile;
  pile.push_front({"ClouRouille", -1, 0});
  pile.push_front({"OeufDOiseau", -1, 0});
  workshop::StoreChanged();
  RunFrames(1);
  ClickHand();
  ClickCell(0, 0);
  ClickHand();
  ASSERT_EQ(workshop::GetHeldObject().name, "ClouRouille");
  ClickCell(0, 0);
  FinishFlights();
  RunFrames(2);
  EXPECT_EQ(Screen()->GetCombinationState(), CWorkshopCombination::kWaitVoice);
  EXPECT_EQ(ScriptValue("AtelierWaitEndOfVoixOff"), "'127'");
  EXPECT_EQ(Pile().front(), "OeufDOiseau") << "a new egg, put on the pile before the line";
  RunFrames(30);
  EXPECT_EQ(Screen()->GetCombinationState(), CWorkshopCombination::kWaitVoice) << "until the line ends";
  Screen()->Command("EndVoixOff", "");
  EXPECT_EQ(Screen()->GetCombinationState(), CWorkshopCombination::kComic);
  RunFrames(4);
  EXPECT_EQ(Screen()->GetCombinationState(), CWorkshopCombination::kWait);
}

TEST_F(SampleWorkshop, ASavedObjectInHandIsInHandAgainAtOnceAfterTheLoad) {
  OpenWorkshop();
  ClickHand();
  ASSERT_NE(workshop::GetHeldSprite(), nullptr);
  const std::string file = workshop::GetWorkshopState().heldSpriteFile;
  EXPECT_FALSE(file.empty());
  CByteWriter saved;
  ASSERT_TRUE(workshop::SaveWorkshopState(saved));
  m_input->PushButton(1, true);
  RunFrames(2);
  m_input->PushButton(1, false);
  RunFrames(2);
  FinishTransition();
  ASSERT_EQ(RunningModule(), "");
  workshop::DiscardHeldObject();
  ASSERT_EQ(Main().GetDraggedItem(), nullptr);

  CByteReader in(saved.Data());
  ASSERT_TRUE(workshop::LoadWorkshopState(in));
  ASSERT_NE(workshop::GetHeldSprite(), nullptr);
  EXPECT_EQ(workshop::GetHeldObject().name, "CagePercee");
  EXPECT_EQ(workshop::GetHeldSprite()->GetFileName(), file);
  EXPECT_EQ(Main().GetDraggedItem(), workshop::GetHeldSprite()) << "the main interface drags it";
}

TEST_F(SampleWorkshop, BoilingWaterInTheGridCoolsInTheFirstFrameAfterThirtySeconds) {
  OpenWorkshop();
  const uint32_t now = plat::TimeMilliseconds();
  workshop::GetWorkshopState().pages[0][{3, 2}] = {"EauBouillante", -1, now - 29990};
  workshop::StoreChanged();
  RunFrames(1, 0.005);
  EXPECT_EQ(Screen()->GetCellWidget(3, 2)->GetName(), "objinv(EauBouillante 3 2)");
  RunFrames(1, 0.010);
  EXPECT_EQ(Screen()->GetCellWidget(3, 2)->GetName(), "objinv(Eau 3 2)");
  EXPECT_EQ(workshop::GetWorkshopState().pages[0].at({3, 2}).timeStamp, plat::TimeMilliseconds());
}

// News waiting makes its button blink: every 250 ms its picture turns
// between its plain and its lit look, read here in the presented frame at
// the button's centre. Nothing waiting leaves the buttons still.
TEST_F(SampleWorkshop, ButtonsWithNewsWaitingBlinkOnScreen) {
  struct Case {
    const char* why;
    const char* globals;
    const char* button;
    bool blinks;
  };
  const Case cases[] = {
      {"news arrived", "bNewArrived = 1", "Pda", true},
      {"a call", "bAppel = 1", "Pda", true},
      {"a link", "bGpsEnable = 1 bLiaison = 1", "Pda", true},
      {"a new price", "nNewPrice = 2", "Journal", true},
      {"nothing for the PDA", "", "Pda", false},
      {"nothing for the journal", "bNewArrived = 1", "Journal", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    OpenWorkshop();
    MoveMouseTo({320, 300});  // away from the buttons, whose look follows the pointer
    // The sample starts with news and a call waiting: each case says all.
    Game().GetScriptManager()->DoString("bNewArrived = 0 bAppel = 0 bGpsEnable = 0 bLiaison = 0 nNewPrice = 0");
    Game().GetScriptManager()->DoString(c.globals);
    const CWidget* button = Screen()->GetRoot()->FindByName(c.button);
    ASSERT_NE(button, nullptr);
    std::vector<uint32_t> looks;
    for (int moment = 0; moment < 3; ++moment) {
      RunFrames(1, 0.3);
      looks.push_back(PixelAt(button->GetX() + button->GetWidth() / 2, button->GetY() + button->GetHeight() / 2));
    }
    if (c.blinks) {
      EXPECT_NE(looks[0], looks[1]) << "the look turns after 250 ms";
      EXPECT_EQ(looks[0], looks[2]) << "and turns back";
    } else {
      EXPECT_EQ(looks[0], looks[1]);
      EXPECT_EQ(looks[1], looks[2]);
    }
  }
}

// A battery made while the PDA has none opens the PDA; back in the workshop
// the encyclopedia key blinks and beeps every 500 ms for 5 s, then stays
// lit. The sample has no battery parts: the test declares the two battery
// recipes in a table of its own, each from two parts it gives pictures.
struct BatteryCase {
  const char* why;
  const char* recipe;
  const char* parts[2];
  bool batteryOn;
};

// What the encyclopedia key did in frames of 50 ms after the workshop came
// back: when its alert started, the moments its beeps were heard and when
// it stopped (ms from the start; -1 when it never did), the looks its
// picture showed before, while it ran and after.
struct AlertSeen {
  bool pdaOpened = false;
  int start = -1;
  int stop = -1;
  std::vector<int> beeps;
  std::set<uint32_t> looksBefore;
  std::set<uint32_t> looksWhileOn;
  std::set<uint32_t> looksAfter;
};

class SampleWorkshopAlert : public SampleWorkshop {
 protected:
  static constexpr int kFrameMs = 50;

  void MakeBattery(const BatteryCase& battery) {
    m_recipes.AddCombi(battery.recipe);
    for (const char* part : battery.parts) m_recipes.AddCombiComponent(battery.recipe, part);
    m_recipes.AddCombiResult(battery.recipe, "[Pile]");
    workshop::UseCombiTable(&m_recipes);
    Game().GetScriptManager()->DoString(battery.batteryOn ? "bBatterie = 1" : "bBatterie = 0");
    auto& pile = workshop::GetWorkshopState().handPile;
    for (const char* part : {battery.parts[1], battery.parts[0]}) {
      Game().GetScriptManager()->DoString(
          (std::string("CreateSprItem('") + part + "', 'Spr\\\\O_Couteau.spr', -1, 0, 0, 0)").c_str());
      pile.push_front({part, -1, 0});
    }
    workshop::StoreChanged();
    RunFrames(1);
    ClickHand();
    ClickCell(0, 0);
    ClickHand();
    ClickCell(0, 0);
    FinishFlights();
    RunFrames(2);
  }
  // The voice line about the battery ends; the modules started from the
  // workshop (the battery's comic, the PDA) are closed as soon as they
  // show, each noted. Times are counted in the frames of 50 ms that the
  // workshop runs.
  AlertSeen WatchTheKey(const BatteryCase& battery) {
    AlertSeen seen;
    MakeBattery(battery);
    if (Screen()->GetCombinationState() == CWorkshopCombination::kWaitVoice) Screen()->Command("EndVoixOff", "");
    TakeSound();
    std::map<int, bool> alertSounds;  // frame -> the alert's sound was started in it
    std::map<int, int> peaks;         // frame -> the loudest sample heard after it
    for (int now = kFrameMs; now <= 160 * kFrameMs; now += kFrameMs) {
      if (RunningModule() != "Atelier") {
        seen.pdaOpened |= RunningModule() == "Pda";
        Game().StopPuzzleIm();
        FinishTransition();
      }
      RunFrames(1, kFrameMs / 1000.0);
      // What a frame starts is mixed while the clock moves to the next one.
      peaks[now - kFrameMs] = Peak(TakeSound());
      if (Screen() == nullptr) continue;
      alertSounds[now] = Screen()->GetSoundManager()->IsSndPlaying("AT_AlerteEncyclo");
      const int state = Screen()->GetAlertState();
      if (state == CEncyclopediaAlert::kBeeping && seen.start < 0) seen.start = now;
      if (state == CEncyclopediaAlert::kDone && seen.stop < 0) seen.stop = now;
      if (state == CEncyclopediaAlert::kOff) seen.looksBefore.insert(KeyLook());
      if (state == CEncyclopediaAlert::kBeeping) seen.looksWhileOn.insert(KeyLook());
      if (state == CEncyclopediaAlert::kDone && now > seen.stop) seen.looksAfter.insert(KeyLook());
    }
    // The house's ambience goes on under the workshop, and the workshop's
    // other sounds are the same click: a beep is the alert's sound started,
    // then heard well above the quietest moment.
    int quiet = INT32_MAX;
    for (const auto& [frame, peak] : peaks) quiet = std::min(quiet, peak);
    for (const auto& [frame, started] : alertSounds) {
      if (started && peaks[frame] > quiet + kBeepRise) seen.beeps.push_back(frame - seen.start);
    }
    if (seen.stop >= 0) seen.stop -= seen.start;
    workshop::UseCombiTable(Main().GetCombiTable());
    return seen;
  }
  // The encyclopedia key's colour beside its letter, in the presented frame.
  uint32_t KeyLook() const {
    const CWidget* key = Screen()->GetRoot()->FindByName("Encyclopedia");
    return PixelAt(key->GetX() + key->GetWidth() / 2 - 12.0f / 1024, key->GetY() + key->GetHeight() / 2);
  }
  static int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t sample : samples) peak = std::max(peak, std::abs(int(sample)));
    return peak;
  }

  static constexpr int kBeepRise = 2000;
  CCombiTable m_recipes;
};

TEST_F(SampleWorkshopAlert, TheBatteryMadeStartsTheEncyclopediaAlertForFiveSeconds) {
  const BatteryCase cases[] = {
      {"the first battery", "Combi132", {"Argile", "TigeEtTubeZinc"}, false},
      {"the second battery", "Combi133", {"Citron", "PiecesDeCuivre"}, false},
      {"a battery already in place", "Combi132", {"Argile", "TigeEtTubeZinc"}, true},
  };
  // From the frame the alert starts: a beep in the next frame, then one
  // each 500 ms; the last with the stop, in the first frame 5001 ms on.
  std::vector<int> beeps;
  for (int at = kFrameMs; at <= 5050; at += 500) beeps.push_back(at);
  for (const BatteryCase& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    OpenWorkshop();
    const AlertSeen seen = WatchTheKey(c);
    if (c.batteryOn) {
      EXPECT_FALSE(seen.pdaOpened);
      EXPECT_EQ(seen.start, -1) << "no alert";
      EXPECT_TRUE(seen.beeps.empty());
      continue;
    }
    EXPECT_TRUE(seen.pdaOpened) << "the battery goes into the PDA";
    ASSERT_GE(seen.start, 0) << "the alert starts when the workshop comes back";
    EXPECT_EQ(seen.beeps, beeps);
    EXPECT_EQ(seen.stop, 5050);
    EXPECT_EQ(seen.looksWhileOn.size(), 2u) << "the key blinks";
    ASSERT_EQ(seen.looksBefore.size(), 1u);
    ASSERT_EQ(seen.looksAfter.size(), 1u) << "then stays still";
    EXPECT_EQ(seen.looksWhileOn.count(*seen.looksAfter.begin()), 1u);
    EXPECT_NE(*seen.looksAfter.begin(), *seen.looksBefore.begin()) << "on its lit look";
    EXPECT_EQ(workshop::GetWorkshopState().encyclopediaAlertGiven, true);
  }
}

// Over an object that can be taken the pointer becomes the sample's open
// hand, and the arrow again over an empty cell.
TEST_F(SampleWorkshop, ThePointerOverAnObjectIsAnOpenHand) {
  OpenWorkshop();
  MoveMouseTo(Centre(Screen()->GetHandWidget(0)));
  EXPECT_EQ(Screen()->GetCursorId(), CWorkshopPointer::kCursorOverObject);
  const CItem* hand = Game().FindCursor("Spr\\C_Hand.spr");
  ASSERT_NE(hand, nullptr) << "the sample's scripts define the cursor";
  EXPECT_EQ(Game().GetCurCursor(), hand);
  MoveMouseTo(Centre(Screen()->GetCellWidget(3, 3)));
  EXPECT_EQ(Game().GetCurCursor(), Game().FindCursor("Spr\\C_Arrow.spr")) << "over an empty cell";
}

TEST_F(SampleWorkshop, StoreAllFillsTheFreeCellsOfThePageInOrder) {
  OpenWorkshop();
  RunFrames(1);
  auto& page = workshop::GetWorkshopState().pages[0];
  for (int column = 0; column < 7; ++column) {
    for (int row = 0; row < 4; ++row) page[{column, row}] = {"Couteau", -1, 0};
  }
  page.erase({2, 0});
  page.erase({5, 1});
  workshop::StoreChanged();
  RunFrames(1);
  ClickAt({int((880 + 58) / 1024.0 * 640), int((22 + 10) / 768.0 * 480)});  // "Store all"
  EXPECT_EQ(page.at({2, 0}).name, "CagePercee");
  EXPECT_EQ(page.at({5, 1}).name, "Osier");
  EXPECT_EQ(Pile(), (std::vector<std::string>{"NoixDeCoco", "Couteau"})) << "what does not fit stays";
  EXPECT_EQ(Screen()->GetCellWidget(5, 1)->GetName(), "objinv(Osier 5 1)");
}


// The cells follow the store: a cell whose object stays keeps the picture
// it shows, so that a press and its release reach the same one, and the
// empty cells carry the hint of their page, the last page its own.
TEST_F(SampleWorkshop, TheCellsFollowTheStoreAndKeepThePicturesOfObjectsThatStay) {
  OpenWorkshop();
  RunFrames(1);
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  state.pages[0][{1, 2}] = {"Couteau", -1, 0};
  workshop::StoreChanged();
  RunFrames(1);
  const CWidget* cell = Screen()->GetCellWidget(1, 2);
  EXPECT_EQ(cell->GetName(), "objinv(Couteau 1 2)");
  const CItem* picture = cell->GetItem();
  ASSERT_NE(picture, nullptr);
  state.pages[0][{3, 0}] = {"Osier", -1, 0};
  workshop::StoreChanged();
  RunFrames(1);
  EXPECT_EQ(Screen()->GetCellWidget(3, 0)->GetName(), "objinv(Osier 3 0)");
  EXPECT_EQ(cell->GetItem(), picture) << "the knife stayed in its cell";
  struct Case {
    int page;
    int emptyHint;
  };
  for (const Case& c : {Case{7, 77}, Case{0, 75}}) {
    SCOPED_TRACE(c.page);
    state.currentPage = c.page;
    workshop::StoreChanged();
    RunFrames(1);
    EXPECT_EQ(Screen()->GetCellWidget(6, 3)->GetTextId(), c.emptyHint);
    EXPECT_EQ(cell->GetName(), c.page == 0 ? "objinv(Couteau 1 2)" : "voidinv(1 2)");
  }
}


// The row's signs: a plus before each further component and an equals sign
// before the first result ("cage + wicker = mended cage"), none before an
// empty slot.
TEST_F(SampleWorkshop, TheRowShowsAPlusBetweenComponentsAndAnEqualsSignBeforeTheResult) {
  OpenWorkshop();
  CombineUntilTheWait();
  const int frames[] = {0, 1, -1, -1, -1};  // -1: no sign
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const CWidget* sign = Screen()->GetRoot()->FindByName("punc(" + std::to_string(i) + ")");
    ASSERT_NE(sign, nullptr);
    const auto* picture = dynamic_cast<const CSprItem*>(sign->GetItem());
    EXPECT_EQ(picture != nullptr ? picture->GetFrame() : -1, frames[i]);
  }
}

// Dropping the held object on the top of the hand pile takes that object
// out of the pile: it flies into the row, and is nowhere else.
TEST_F(SampleWorkshop, ADropOnTheTopOfThePileTakesItOutOfThePile) {
  OpenWorkshop();
  RunFrames(1);
  ClickHand();
  ASSERT_EQ(workshop::GetHeldObject().name, "CagePercee");
  ClickHand();
  EXPECT_EQ(Pile(), (std::vector<std::string>{"NoixDeCoco", "Couteau"}));
  FinishFlights();
  EXPECT_EQ(Pile(), (std::vector<std::string>{"NoixDeCoco", "Couteau"}));
}

}  // namespace
}  // namespace gameboot
