// The sample game's panorama room: a door of the hall leads into a cube of
// six labelled faces around the viewer; the mouse at the screen's edges
// turns the view, and the middle of the face ahead leads back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/InputDispatch.h"
#include "math3d/Frame3D.h"
#include "panorama/WarpItem.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

const CPoint kMiddle{320, 240};
const CPoint kRightEdge{636, 240};

class SamplePanorama : public SampleHouse {
 protected:
  void EnterRoom() { EnterPanoramaRoom(); }
  // The presented pixel, 0x00RRGGBB.
  uint32_t Pixel(int x, int y) const {
    const auto& frame = m_display->LastFrame();
    return frame.pixels[size_t(y) * frame.width + size_t(x)] & 0xFFFFFF;
  }
  // Whether most of the 40 x 40 pixels around a point pass the test (the
  // faces' grid lines and labels make up the rest).
  template <class Test>
  bool MostlyAround(int x, int y, Test test) const {
    int passing = 0;
    for (int dy = -20; dy < 20; ++dy)
      for (int dx = -20; dx < 20; ++dx) passing += test(Pixel(x + dx, y + dy)) ? 1 : 0;
    return passing > 40 * 40 / 2;
  }
  void Run(const std::string& lua) { ASSERT_EQ(Game().GetScriptManager()->DoString(lua.c_str()), 0) << lua; }
  // The yaw of a frame's forward direction: the view's, or that of the
  // steering the view follows halfway each frame.
  static float Yaw(const CFrame3D& frame = CWarpItem::ViewCamera().Frame()) {
    const C3DVector forward = RotateVector(frame.GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
    return std::atan2(forward.x, forward.z);
  }
};

// Face 0 of the test cube is red, face 5 teal (jp6tool's grid).
bool IsRed(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 150 && (rgb >> 8 & 0xFF) < 110; }
bool IsTeal(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 110 && (rgb & 0xFF) > 130; }

TEST_F(SamplePanorama, TheRoomShowsTheFaceAheadAndTurnsWithTheMouseAtTheEdge) {
  EnterRoom();
  MoveMouseTo(kMiddle);
  EXPECT_TRUE(MostlyAround(200, 150, IsRed)) << std::hex << Pixel(200, 150);
  const float before = Yaw();
  MoveMouseTo(kRightEdge);
  RunFrames(60);  // one second at the edge
  EXPECT_GT(Yaw() - before, 1.0f) << "close to a quarter turn a second at the edge";
  MoveMouseTo(kMiddle);
  RunFrames(30);
  EXPECT_TRUE(MostlyAround(200, 150, IsTeal)) << std::hex << Pixel(200, 150) << ": the face on the right";
}

TEST_F(SamplePanorama, TheMiddleOfTheFaceAheadLeadsBackToTheHall) {
  EnterRoom();
  MoveMouseTo(kMiddle);
  EXPECT_EQ(ScriptValue("HOVERED"), "'HallDoor'");
  Click();
  EXPECT_EQ(CurrentScene(), "Hall");
  EXPECT_EQ(ScriptValue("SCENE_PATH"), "'Hall;Warp_1;Hall;'");
}

// An options page sends "SetSpeed": the steering turns at the new speed
// from the next frame on.
TEST_F(SamplePanorama, AScriptsSetSpeedTurnsTheViewAtThatSpeedAtOnce) {
  EnterRoom();
  MoveMouseTo(kRightEdge);
  const auto turned = [this] {
    const float before = Yaw(CWarpItem::SteeringFrame());
    RunFrames(6);
    return Yaw(CWarpItem::SteeringFrame()) - before;
  };
  const float normal = turned();
  ASSERT_GT(normal, 0.05f);
  struct Case {
    const char* digit;
    float factor;
  };
  for (const Case& c : {Case{"4", 2.25f}, Case{"0", 0.25f}, Case{"3", 1.5f}, Case{"9", 1.5f}, Case{"2", 1.0f}}) {
    Run(std::string("SendCommand('SetSpeed', '") + c.digit + "')");
    EXPECT_NEAR(turned() / normal, c.factor, 0.02f) << c.digit;
  }
}

// "RestaureCam" has the next change of scene turn the view back to the one
// the globals saved; without it the scene shows another.
TEST_F(SamplePanorama, RestaureCamTurnsTheNextSceneToTheSavedView) {
  EnterRoom();
  const auto turnRight = [this](int frames) {
    MoveMouseTo(kRightEdge);
    RunFrames(frames);
    MoveMouseTo(kMiddle);
    return Yaw();
  };
  const auto enter = [this](const char* scene) {
    Run(std::string("SetStateLevel('Sample', 'House', '") + scene + "', '')");
    RunFrames(2);
    FinishTransition();
    ASSERT_EQ(CurrentScene(), scene);
  };
  const float saved = turnRight(20);
  Run("SaveWarpState()");
  for (const bool restore : {false, true, false}) {
    const float left = turnRight(20);
    ASSERT_GT(std::abs(left - saved), 0.3f);
    enter("Hall");
    if (restore) Run("SendCommand('RestaureCam', '')");
    enter("Warp_1");
    EXPECT_EQ(std::abs(Yaw() - saved) < 0.01f, restore) << restore << ": " << Yaw() << " saved " << saved << " left "
                                                        << left;
  }
}

}  // namespace
}  // namespace gameboot
