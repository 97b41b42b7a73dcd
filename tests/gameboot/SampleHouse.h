#pragma once

// The sample game's house, entered from the title screen with Return, and
// the mouse moved and clicked through the input task.
#include "base/ScanCodes.h"
#include "display/InputDispatch.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {

class SampleHouse : public SampleGame {
 protected:
  void EnterHouse() {
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);
    FinishTransition();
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
  void MoveMouseTo(CPoint point) {
    m_input->PushMotion(point.x - MousePosition.x, point.y - MousePosition.y);
    RunFrames(2);
  }
  void Click() {
    m_input->PushButton(0, true);
    RunFrames(1);
    m_input->PushButton(0, false);
    RunFrames(3);
    FinishTransition();
  }
};

}  // namespace gameboot
