#pragma once

// The sample game's house, entered from the title screen with Return, and
// the mouse moved and clicked through the input task.
#include "base/ScanCodes.h"
#include "display/InputDispatch.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {

// Screen pixels of the 640x480 screen: the hall's door to the kitchen, the
// key on the kitchen's floor, the kitchen's locked door to the study, and
// the first cell of the bar of objects carried.
const CPoint kKitchenDoor{500, 250};
const CPoint kKey{280, 376};
const CPoint kStudyDoor{500, 250};
const CPoint kFirstCell{131, 36};

class SampleHouse : public SampleGame {
 protected:
  void EnterHouse() {
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);
    FinishTransition();
    EnterFromTheTitle();
  }
  // Return on the title leads into the hall.
  void EnterFromTheTitle() {
    PressKey(kScanReturn);
    RunFrames(1);
    ReleaseKey(kScanReturn);
    RunFrames(4);
    FinishTransition();
    ASSERT_EQ(CurrentScene(), "Hall");
  }
  // From the hall through its left door into the panorama room.
  void EnterPanoramaRoom() {
    EnterHouse();
    MoveMouseTo({100, 250});
    Click();
    ASSERT_EQ(CurrentScene(), "Warp_1");
  }
  void EnterKitchen() {
    EnterHouse();
    ClickAt(kKitchenDoor);
    ASSERT_EQ(CurrentScene(), "Kitchen");
  }
  // The study's door opens to the key, picked up into the bar and taken
  // from the bar into the hand; the second click goes through.
  void EnterStudy() {
    EnterKitchen();
    ClickAt(kKey);
    ClickAt(kFirstCell);
    ClickAt(kStudyDoor);
    ClickAt(kStudyDoor);
    ASSERT_EQ(CurrentScene(), "Study");
  }
  void ClickAt(CPoint point) {
    MoveMouseTo(point);
    Click();
  }
  void MoveMouseTo(CPoint point) {
    m_input->PushMotion(point.x - MousePosition.x, point.y - MousePosition.y);
    RunFrames(2);
  }
  void Click() {
    m_input->PushButton(0, true);
    RunFrames(kClickHoldFrames);
    m_input->PushButton(0, false);
    RunFrames(3);
    FinishTransition();
  }
};

}  // namespace gameboot
