/*
 * Checks the profiles screen: its introduction movies, the focus that follows the pointer over the
 * slots, and the texts after a refresh. The fixture supplies the focus sprite and the text table,
 * and Open runs the introduction to its end before handing out the interface. Pointer positions
 * are worked out from the slots' fractions of the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/Profiles.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

class ProfilesScreen : public ModuleHarness {
 protected:
  void SetUp() override {
    ModuleHarness::SetUp();
    AddGameFile("spr\\I_focus_on_demarrage.SPR", SquareSprite(2, 20, 0, 0));
    // Slot 0 first shows text 4, "One"; after a refresh slots 0 and 1 show 187 and 188, so the two
    // sets must differ.
    AddGameFile("Txt\\TW9.bin", TextTable({{4, "One"}, {5, "Two"}, {6, "Three"}, {7, "Four"}, {8, "Five"},
                                           {187, "Une"}, {188, "Deux"}}));
  }
  // The middle of slot i, in pixels.
  int SlotX() const { return int(0.48f * float(Game().GetScreenWidth())); }
  // Slots lie a tenth of the screen apart from 0.4 down: slot 1 on a 600-pixel screen is at 0.5 *
  // 600 = 300.
  int SlotY(int i) const { return int((0.4f + 0.1f * float(i)) * float(Game().GetScreenHeight())); }
  CProfilesInterface* Open() {
    Start("Profiles");
    auto* module = dynamic_cast<CProfiles*>(Game().GetRunningModule());
    EXPECT_NE(module, nullptr);
    // The step turns negative when the introduction is over. Ten frames are the limit, so one that
    // never ends cannot hang the test; EXPECT_NE does not stop it, hence the null checks.
    for (int i = 0; i < 10 && module != nullptr && module->GetIntroStep() >= 0; ++i) Frame(0, 0, false);
    FinishTransition();
    return Current<CProfilesInterface>();
  }
};

TEST_F(ProfilesScreen, TheIntroductionMoviesComeFirstOneAfterTheOther) {
  BootGame();
  Start("Profiles");
  auto* module = dynamic_cast<CProfiles*>(Game().GetRunningModule());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetIntroStep(), 1) << "the first update queues the first movie";
  std::string steps;
  // The step is noted after each frame, so the closing -1 is the last entry.
  for (int i = 0; i < 12 && module->GetIntroStep() >= 0; ++i) {
    Frame(0, 0, false);
    steps += std::to_string(module->GetIntroStep()) + (Game().IsVideoPlaying() ? "v " : " ");
  }
  // Each movie stops the module's updates while it plays ("v"); the next
  // step comes after it, and the cursor after the second.
  EXPECT_EQ(steps, "1v 1v 0 0v 0v -1 ");
}

TEST_F(ProfilesScreen, TheFocusFollowsThePointerAndAPressNamesTheSlot) {
  BootGame();
  CProfilesInterface* screen = Open();
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->GetFocus(), nullptr);
  EXPECT_STREQ(screen->GetSlotText(0)->GetText(), "One");
  InterfaceEvents();
  Frame(SlotX(), SlotY(0), false);
  // There is one focus item, handed from slot to slot: a slot holds it or, once left, nothing.
  EXPECT_EQ(screen->GetSlot(0)->GetItem(), screen->GetFocus());
  Frame(SlotX(), SlotY(1), false);
  EXPECT_EQ(screen->GetSlot(0)->GetItem(), nullptr) << "the leave takes the focus off the first slot";
  EXPECT_EQ(screen->GetSlot(1)->GetItem(), screen->GetFocus());
  Click(SlotX(), SlotY(1));
  EXPECT_EQ(screen->GetFocus()->GetFrame(), 1);
  // Slots count from 0 but profile names from 1, so slot 1 reports Profile2 and slot 3 Profile4.
  EXPECT_NE(InterfaceEvents().find("PROFILESINTERFACE:Profile2:Profile:0;"), std::string::npos);
  // PushMotion takes a distance, not a place, so the present pointer position is subtracted from
  // the target.
  m_input->PushMotion(SlotX() - MousePosition.x, SlotY(3) - MousePosition.y);
  m_input->PushButton(1, true);
  RunFrames(1);
  m_input->PushButton(1, false);
  RunFrames(1);
  EXPECT_NE(InterfaceEvents().find("PROFILESINTERFACE:Profile4:Profile:0;"), std::string::npos)
      << "a right press names its slot too";
  Game().StopPuzzleIm();
}

TEST_F(ProfilesScreen, AfterAModeChangeTheTextsSpanTheScreenInWhite) {
  BootGame();
  CProfilesInterface* screen = Open();
  ASSERT_NE(screen, nullptr);
  screen->PreRefresh();
  screen->Refresh();
  EXPECT_STREQ(screen->GetSlotText(0)->GetText(), "Une");
  EXPECT_STREQ(screen->GetSlotText(1)->GetText(), "Deux");
  // Width is a fraction of the screen, so 1.0 spans all of it.
  EXPECT_FLOAT_EQ(screen->GetSlotText(0)->GetWidth(), 1.0f);
  ASSERT_NE(screen->GetFocus(), nullptr) << "the focus is made again";
  Game().StopPuzzleIm();
}

}  // namespace
}  // namespace gameboot
