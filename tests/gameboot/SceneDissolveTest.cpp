// The sample game's change of room goes through a dissolve: the old room
// first, then a mix, then the new room, in 350 ms of game time.
#include <gtest/gtest.h>

#include "display/InputDispatch.h"
#include "scene/DissolveTransition.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {
namespace {

constexpr uint8_t kScanReturn = 0x1C;
// Inside the hall's door to the kitchen, in pixels of the 640 x 480 screen.
const CPoint kKitchenDoor{500, 250};

TEST_F(SampleGame, ARoomChangeDissolvesFromTheOldRoomToTheNewOne) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  PressKey(kScanReturn);
  RunFrames(1);
  ReleaseKey(kScanReturn);
  RunFrames(4);
  FinishTransition();
  ASSERT_EQ(CurrentScene(), "Hall");
  m_input->PushMotion(kKitchenDoor.x - MousePosition.x, kKitchenDoor.y - MousePosition.y);
  RunFrames(2);
  const uint64_t hall = FrameHash();

  m_input->PushButton(0, true);
  for (int frame = 0; frame < 10 && CurrentScene() == "Hall"; ++frame) RunFrames(1);
  m_input->PushButton(0, false);
  ASSERT_EQ(CurrentScene(), "Kitchen");
  auto* dissolve = dynamic_cast<CDissolveTransition*>(Game().GetTransition());
  ASSERT_NE(dissolve, nullptr) << "the switch started a dissolve";
  EXPECT_EQ(dissolve->GetDuration(), 350);

  RunFrames(1);
  EXPECT_EQ(dissolve->GetProgress(), 0.0f);
  EXPECT_EQ(FrameHash(), hall) << "the first frame after the switch shows the hall";
  RunFrames(1, 0.175);
  const uint64_t mix = FrameHash();
  EXPECT_NE(mix, hall);
  RunFrames(1, 0.2);
  EXPECT_FALSE(Game().IsTransitionRunning()) << "done after its 350 ms";
  const uint64_t kitchen = FrameHash();
  EXPECT_NE(kitchen, hall);
  EXPECT_NE(kitchen, mix);
}

}  // namespace
}  // namespace gameboot
