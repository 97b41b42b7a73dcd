// The sample game's menu controls: the pause page's volume slider sets the
// sound channels, and the scenes page's list jumps to a room of the house.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "HeadlessGame.h"
#include "base/ScanCodes.h"
#include "scene/ListBoxItem.h"
#include "scene/Menu.h"
#include "scene/Page.h"
#include "scene/SprItem.h"
#include "scene/TextEntryCapture.h"
#include "scene/VerticalSliderItem.h"

namespace gameboot {
namespace {

// Boots the sample game, pauses it and drives its menu pages with keys, mouse and script calls,
// then checks the state that follows. Queued input and slider changes are given a frame to take
// effect before a result is read. The slider tests rely on level and volume running opposite ways:
// volume is 100 minus level. The list tests click at fractions of the screen and, once the
// transition is over, compare the scene reached with kRooms.
constexpr float kScenesButtonY = 0.89f;

class SampleMenuControls : public SampleGame {
 protected:
  // Press and release each get their own frame. The ASSERT macros need a function returning void,
  // and a failing one leaves only this helper, not the test that called it.
  void Pause() {
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(5);
    RunFrames(1, 0.35);  // the opening dissolve
    PressKey(kScanEscape);
    RunFrames(1);
    ReleaseKey(kScanEscape);
    RunFrames(1);
    ASSERT_TRUE(Game().IsMenuMode());
  }

  // Gives null for a missing page, a missing item or an item of another type, so one null check in
  // the test covers all three.
  template <class Item>
  Item* PageItem(const char* page, const char* name) {
    CPage* found = Game().GetMenu()->FindPagePtr(page);
    return found != nullptr ? dynamic_cast<Item*>(found->FindItemPtr(name)) : nullptr;
  }

  // Takes a relative motion in pixels, not a position.
  void MoveMouse(int dx, int dy) {
    m_input->PushMotion(dx, dy);
    RunFrames(1);
  }
};

TEST_F(SampleMenuControls, TheVolumeSliderDraggedDownLowersEverySoundChannel) {
  Pause();
  auto* slider = PageItem<CVerticalSliderItem>("Pause", "Volume");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->level, 0.0f) << "full volume puts the knob at the top";
  const CSprItem& knob = slider->GetKnob();
  // The knob's place and size are fractions of the screen, so its middle is scaled to pixels here.
  // MousePosition is then subtracted to get the motion to send.
  const int x = int((knob.GetX() + knob.GetWidth() / 2) * Game().GetScreenWidth());
  const int y = int((knob.GetY() + knob.GetHeight() / 2) * Game().GetScreenHeight());
  MoveMouse(x - MousePosition.x, y - MousePosition.y);
  m_input->PushButton(0, true);
  RunFrames(1);
  ASSERT_TRUE(slider->IsDragging());
  // Two moves in separate frames must add up: 25 + 15 pixels gives level 40, hence volume 60.
  MoveMouse(0, 25);
  MoveMouse(0, 15);
  EXPECT_TRUE(Game().GetCursorState().IsVisible()) << "the cursor shows over the knob while it is dragged";
  m_input->PushButton(0, false);
  RunFrames(1);
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_FLOAT_EQ(slider->level, 40.0f) << "one unit per pixel";
  for (const char* channel : {"Sfx", "Voice", "Ambient", "Sfx3d"}) {
    EXPECT_EQ(ScriptValue(std::string("GetVolume") + channel + "()"), "60") << channel;
  }

  // Shown again, the page's slider starts from the channels' volume.
  PressKey(kScanEscape);
  // The first Escape closes the menu and the second opens it again. The release between them makes
  // the second a new press.
  RunFrames(1);
  ReleaseKey(kScanEscape);
  RunFrames(1);
  ASSERT_FALSE(Game().IsMenuMode());
  PressKey(kScanEscape);
  RunFrames(1);
  ReleaseKey(kScanEscape);
  RunFrames(1);
  slider = PageItem<CVerticalSliderItem>("Pause", "Volume");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->level, 40.0f);

  // The knob at the foot of its run still lies on the track.
  ASSERT_EQ(ScriptValue("SetSliderLevel(GetMenuPtr(), 'Pause', 'Volume', 100)"), "0");
  RunFrames(1);
  auto* track = PageItem<CSprItem>("Pause", "VolumeTrack");
  ASSERT_NE(track, nullptr);
  SprZone groove{};
  // The track's rectangle is in pixels while the knob reports fractions, so the knob is converted
  // before the two are compared. The small tolerances absorb rounding to whole pixels.
  ASSERT_TRUE(track->GetFrameRect(groove));
  const int knobX = int((slider->GetKnob().GetX() + slider->GetKnob().GetWidth() / 2) * Game().GetScreenWidth());
  const int knobBottom = int((slider->GetKnob().GetY() + slider->GetKnob().GetHeight()) * Game().GetScreenHeight());
  EXPECT_NEAR(groove.x + groove.width / 2, knobX, 2) << "the track under the knob's middle";
  EXPECT_GE(groove.y + groove.height + 1, knobBottom) << "and down to its lowest place";
}

TEST_F(SampleMenuControls, ScriptsSetTheSliderWithinItsRangeAndItsScriptHearsIt) {
  Pause();
  // The leading arguments shared by the slider calls; each call appends the item's name and any
  // level.
  const std::string menu = "GetMenuPtr(), 'Pause', ";
  EXPECT_EQ(ScriptValue("SetSliderLevel(" + menu + "'Volume', 70)"), "0");
  RunFrames(1);
  EXPECT_EQ(ScriptValue("GetVolumeAmbient()"), "30") << "the page's script heard Scroll";
  // A level out of range is still accepted with 0 and is clamped. The -1 of the failing calls
  // can't be mistaken for a level, as the minimum is 0.
  EXPECT_EQ(ScriptValue("SetSliderLevel(" + menu + "'Volume', -5)"), "0");
  RunFrames(1);
  EXPECT_EQ(ScriptValue("GetSliderLevel(" + menu + "'Volume')"), "0") << "below the minimum: the minimum";
  EXPECT_EQ(ScriptValue("GetVolumeAmbient()"), "100");
  EXPECT_EQ(ScriptValue("GetSliderLevel(" + menu + "'Resume')"), "-1") << "not a slider";
  EXPECT_EQ(ScriptValue("SetSliderLevel(nil, 'Pause', 'Volume', 5)"), "-1");
  EXPECT_EQ(ScriptValue("SetLinkTxtItem('menu', 'Pause', 'Volume', '@1[x]')"), "-1");
  EXPECT_EQ(ScriptValue("SetLinkTextLevel(" + menu + "'Volume', 50)"), "-1") << "not a link text";
}

// The rooms of the house, as the scenes list names them, and their scenes.
struct Room {
  const char* name;
  const char* scene;
};
// The order must match the list's lines, because the tests use the index here as the line number.
constexpr Room kRooms[] = {
    {"Hall", "Hall"}, {"Kitchen", "Kitchen"}, {"Study", "Study"}, {"Dining room", "Dining"}, {"Room", "Warp_1"}};

TEST_F(SampleMenuControls, EachLineOfTheScenesListLeadsToItsRoom) {
  // Paused on the title first, then in the house with Tab.
  Pause();
  for (int line = 0; line < int(std::size(kRooms)); ++line) {
    // The first round uses the menu already opened by Pause; later ones start in the room just
    // reached and must open it again.
    if (line > 0) {
      RunFrames(30);
      PressKey(kScanTab);
      RunFrames(1);
      ReleaseKey(kScanTab);
      RunFrames(1);
      ASSERT_TRUE(Game().IsMenuMode()) << CurrentScene() << " " << ScriptValue("INTERFACE.state");
    }
    ClickAt(0.5f, kScenesButtonY);
    ClickAt(0.2f, 0.125f + 0.03338898f + 0.0333f * (line + 0.5f));
    FinishTransition();
    RunFrames(2);
    EXPECT_FALSE(Game().IsMenuMode()) << kRooms[line].name;
    EXPECT_EQ(CurrentScene(), kRooms[line].scene) << kRooms[line].name;
  }
}

TEST_F(SampleMenuControls, APickInTheScenesListGoesToThatRoom) {
  Pause();
  ClickAt(0.5f, kScenesButtonY);
  ASSERT_NE(Game().GetMenu()->GetActivePage(), nullptr);
  ASSERT_EQ(Game().GetMenu()->GetActivePage()->GetName(), "Scenes");
  auto* list = PageItem<CListBoxItem>("Scenes", "SceneList");
  ASSERT_NE(list, nullptr);
  // Must stop the test on a mismatch, since the loop below indexes kRooms by the list's own count.
  ASSERT_EQ(list->GetCount(), int(std::size(kRooms))) << "every room of the house";
  for (int line = 0; line < list->GetCount(); ++line) EXPECT_EQ(list->GetLineText(line), kRooms[line].name);
  EXPECT_TRUE(CTextEntryCapture::Exists()) << "the list has the keyboard";

  // The second line's band: the text top plus one and a half lines.
  ClickAt(0.2f, 0.125f + 0.03338898f + 0.0333f * 1.5f);
  FinishTransition();
  RunFrames(2);
  EXPECT_FALSE(Game().IsMenuMode());
  EXPECT_EQ(CurrentScene(), "Kitchen");
  EXPECT_FALSE(CTextEntryCapture::Exists()) << "the list went with its page";

  // Tab pauses the game in the house again, and the list picks the hall.
  PressKey(kScanTab);
  RunFrames(1);
  ReleaseKey(kScanTab);
  RunFrames(1);
  ASSERT_TRUE(Game().IsMenuMode());
  ClickAt(0.5f, kScenesButtonY);
  // Looked up afresh, because the earlier list went with its page.
  list = PageItem<CListBoxItem>("Scenes", "SceneList");
  ASSERT_NE(list, nullptr);
  // Positions count from 0, so 1 is the Kitchen line clicked before.
  EXPECT_EQ(list->GetCurPos(), 1) << "the list shows the room it went to";
  ClickAt(0.2f, 0.125f + 0.03338898f + 0.0333f * 0.5f);
  FinishTransition();
  RunFrames(2);
  EXPECT_EQ(CurrentScene(), "Hall");
}

}  // namespace
}  // namespace gameboot
