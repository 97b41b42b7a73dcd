// The sample game's panorama room: a door of the hall leads into a cube of
// six labelled faces around the viewer; the mouse at the screen's edges
// turns the view, and the middle of the face ahead leads back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/InputDispatch.h"
#include "math3d/Frame3D.h"
#include "panorama/WarpItem.h"
#include "platform/audio/Audio3D.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundStartup.h"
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

// A 3D sound to the right of the panorama's viewer: the listener follows the
// view the player turns, so the sound moves from the right to the middle
// when the view turns a quarter to the right.
TEST_F(SamplePanorama, ASoundToTheRightMovesToTheMiddleAsTheViewTurnsToIt) {
  EnterRoom();
  MoveMouseTo(kMiddle);
  CScene* scene = Game().GetCurScenePtr();
  ASSERT_NE(scene, nullptr);
  const C3DVector eye = CWarpItem::ViewCamera().Frame().GetPosition(CFrame3D::Root());
  const float fieldOfView = CWarpItem::ViewCamera().FieldOfView();
  CSoundManager& library = GetSoundLibrary();
  Sound3DParams source;
  ASSERT_EQ(library.Set3DPosition(&source, eye.x + 10, eye.y, eye.z), 1);
  struct Case {
    float degrees;
    int side;  // 1 right, 0 middle, -1 left
    const char* why;
  };
  const Case cases[] = {
      {0, 1, "ahead: the sound on the right"},
      {90, 0, "a quarter turn to the right: the sound ahead"},
      {45, 1, "half way: still on the right"},
      {180, -1, "turned round: on the left"},
      {-90, 0, "a quarter turn to the left: behind"},
  };
  for (const Case& c : cases) {
    const float angle = c.degrees * float(M_PI) / 180;
    scene->SetCamera(CQuaternion(C3DVector(0, 1, 0), angle), eye, fieldOfView);
    RunFrames(3);
    ASSERT_NEAR(std::remainder(Yaw() - angle, 2 * float(M_PI)), 0, 0.01f) << c.why << ": the view turned";
    const plat::Audio3DGains heard = plat::Compute3DGains(source.buffer, library.GetListener(), false);
    const float pan = (heard.right - heard.left) / (heard.right + heard.left);
    if (c.side == 0) {
      EXPECT_NEAR(pan, 0, 0.01f) << c.why;
    } else {
      EXPECT_GT(pan * float(c.side), 0.2f) << c.why;
    }
  }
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
