// The sample game's sprite-world figure: it stands on the face ahead of the
// panorama room, left of the door, breathes and waves with game time, and
// leaves the panorama's faces as they were after every frame.
#include <gtest/gtest.h>

#include <set>
#include <algorithm>
#include <string>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "display/PixelAccess.h"
#include "display/Surface.h"
#include "panorama/SpwItem.h"
#include "panorama/WarpItem.h"
#include "platform/d3d/Device3D.h"
#include "render3d/Renderer3D.h"
#include "scene/Scene.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

const CPoint kMiddle{320, 240};

// The figure's trousers and the face's red, by their strongest channel.
bool IsTrousers(uint32_t r, uint32_t g, uint32_t b) { return b > 120 && r < 90 && g < 110; }

class SampleFigure : public SampleHouse {
 protected:
  void EnterRoom() {
    EnterPanoramaRoom();
    MoveMouseTo(kMiddle);
  }
  static CSpwItem* Figure() {
    CScene* scene = GetCore()->GetCurScenePtr();
    return scene != nullptr ? dynamic_cast<CSpwItem*>(scene->FindItemPtr("Figure")) : nullptr;
  }
  // Presented pixels of the trousers' colour in a screen rectangle.
  int ScreenTrousers(int left, int top, int right, int bottom) const {
    const auto& frame = m_display->LastFrame();
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const uint32_t rgb = frame.pixels[size_t(y) * frame.width + size_t(x)];
        count += IsTrousers(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF) ? 1 : 0;
      }
    }
    return count;
  }
  // Pixels of the trousers' colour anywhere in face 0's surface.
  static int FaceTrousers() {
    CSurface* face = CWarpItem::FaceSet().GetFace(0);
    if (face == nullptr) return -1;
    CSurfaceLock lock(*face, SURFACE_LOCK_READ);
    const CPixelFormat& format = face->format;
    const int bytes = face->BytesPerPixel();
    const auto channel = [](uint32_t pixel, uint32_t mask) {
      const uint32_t value = (pixel & mask) >> MaskShift(mask);
      return value * 255 / (mask >> MaskShift(mask));
    };
    int count = 0;
    for (uint32_t y = 0; y < face->height; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(face->pixels) + ptrdiff_t(y) * face->RowBytes();
      for (uint32_t x = 0; x < face->width; ++x) {
        uint32_t pixel = 0;
        for (int i = 0; i < bytes; ++i) pixel |= uint32_t(row[size_t(x) * bytes + i]) << (8 * i);
        count += IsTrousers(channel(pixel, format.redMask), channel(pixel, format.greenMask),
                            channel(pixel, format.blueMask))
                     ? 1
                     : 0;
      }
    }
    return count;
  }
};

TEST_F(SampleFigure, StandsLeftOfTheDoorAndLeavesTheFacesClean) {
  EnterRoom();
  ASSERT_NE(Figure(), nullptr);
  EXPECT_TRUE(Figure()->IsDrawnOnFaces());
  // The legs are drawn on the screen, left of the door, and nowhere else.
  EXPECT_GT(ScreenTrousers(30, 250, 130, 360), 200);
  EXPECT_EQ(ScreenTrousers(200, 0, 640, 480), 0);
  // Between frames the face holds the panorama's pixels only.
  EXPECT_EQ(FaceTrousers(), 0);
  RunFrames(10);
  EXPECT_EQ(FaceTrousers(), 0);
}

TEST_F(SampleFigure, BreathesAndWavesWithGameTime) {
  EnterRoom();
  CSpwItem* figure = Figure();
  ASSERT_NE(figure, nullptr);
  std::set<uint32_t> idleFrames;
  std::string animations;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    RunFrames(1);
    ASSERT_TRUE(figure->HasCurrentAnim());
    const std::string& name = figure->GetCurrentAnimName();
    if (name == "idle") idleFrames.insert(figure->GetCurrentAnim()->frame);
    if (animations.empty() || animations.compare(animations.size() - name.size(), name.size(), name) != 0) {
      animations += (animations.empty() ? "" : ",") + name;
    }
  }
  EXPECT_EQ(idleFrames, (std::set<uint32_t>{0, 1, 2, 3}));
  // The wave comes once its three seconds have passed, and the figure
  // breathes again after it.
  EXPECT_EQ(animations.substr(0, 15), "idle,wave,idle,");
}

TEST_F(SampleFigure, ScriptsHearThePointerOverItAndDriveIt) {
  EnterRoom();
  EXPECT_EQ(ScriptValue("GetEntityCurrentAnim('Figure')"), "'idle'");
  EXPECT_EQ(ScriptValue("GetEntityCurrentAnim('Nobody')"), "'failed'");
  EXPECT_EQ(ScriptValue("IsMouseCollision('Figure')"), "0");
  MoveMouseTo({64, 300});  // on the left leg
  EXPECT_EQ(ScriptValue("IsMouseCollision('Figure')"), "1");
  EXPECT_EQ(ScriptValue("FIGURE_OVER"), "'Figure'");
  Click();
  EXPECT_EQ(ScriptValue("FIGURE_CLICKS"), "1");
  EXPECT_EQ(CurrentScene(), "Warp_1");
  MoveMouseTo(kMiddle);
  EXPECT_EQ(ScriptValue("FIGURE_OVER"), "nil");
  // Without behaviour the figure no longer takes clicks.
  EXPECT_EQ(ScriptValue("SetNoBehaviour('Figure')"), "0");
  EXPECT_EQ(Figure()->GetCursorFlags(), 0u);
  EXPECT_EQ(ScriptValue("TakableBehaviour('Figure', 1)"), "0");
  EXPECT_EQ(Figure()->GetCursorFlags(), 1u);
}

// Each behaviour function sets or clears its own bit (1 takable, 2
// examinable, 4 actionable, 8 talkable) or sets the flags whole.
TEST_F(SampleFigure, EachBehaviourFunctionChangesItsOwnBit) {
  EnterRoom();
  ASSERT_NE(Figure(), nullptr);
  const struct {
    const char* call;
    uint32_t flags;
  } steps[] = {
      {"SetNoBehaviour('Figure')", 0},          {"TakableBehaviour('Figure', 1)", 1},
      {"ExaminableBehaviour('Figure', 1)", 3},  {"ActionableBehaviour('Figure', 2)", 7},
      {"TalkableBehaviour('Figure', 1)", 15},   {"ExaminableBehaviour('Figure', 0)", 13},
      {"TakableBehaviour('Figure', 0)", 12},    {"TalkableBehaviour('Figure', 0)", 4},
      {"SetExaminable('Figure')", 2},           {"SetActionable('Figure')", 4},
      {"ActionableBehaviour('Figure', 0)", 0},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(ScriptValue(step.call), "0") << step.call;
    EXPECT_EQ(Figure()->GetCursorFlags(), step.flags) << step.call;
  }
  EXPECT_EQ(ScriptValue("TalkableBehaviour('Nobody', 1)"), "-1");
}

// Where the presented frame shows the trousers' colour: the pixel count,
// the centre and the bounding box.
struct Trousers {
  int count = 0;
  double x = 0, y = 0;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;

  explicit Trousers(const plat::HeadlessDisplay& display) {
    const auto& frame = display.LastFrame();
    for (int y = 0; y < int(frame.height); ++y) {
      for (int x = 0; x < int(frame.width); ++x) {
        const uint32_t rgb = frame.pixels[size_t(y) * frame.width + size_t(x)];
        if (!IsTrousers(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF)) continue;
        ++count, this->x += x, this->y += y;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (count > 0) this->x /= count, this->y /= count;
  }
};

TEST_F(SampleFigure, TheHardwareRendererDrawsItOverThePanoramaWhereSoftwarePaintsIt) {
  EnterRoom();
  const Trousers software(*m_display);
  Restart();
  WriteConfig("bIntro=0\nbUseHardware=1\n");
  EnterRoom();
  ASSERT_TRUE(GetCore()->UseHardware());
  ASSERT_NE(Figure(), nullptr);
  plat::IDevice3D* device = GetCore()->GetRenderer()->Device();
  ASSERT_NE(device, nullptr);
  device->SetRenderState(plat::D3DRS_ZENABLE, 1);
  device->SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
  RunFrames(1);
  EXPECT_EQ(device->GetRenderState(plat::D3DRS_ZENABLE), 1u) << "the figure puts the depth test back";
  EXPECT_EQ(device->GetRenderState(plat::D3DRS_ZWRITEENABLE), 1u);
  // The same figure within a pixel or two: the polygon is filtered, and
  // placed with a face of exactly 90 degrees.
  const Trousers hardware(*m_display);
  EXPECT_GT(software.count, 200);
  EXPECT_NEAR(hardware.count, software.count, software.count / 5);
  EXPECT_NEAR(hardware.x, software.x, 1.5);
  EXPECT_NEAR(hardware.y, software.y, 1.5);
  EXPECT_NEAR(hardware.left, software.left, 2);
  EXPECT_NEAR(hardware.right, software.right, 2);
  EXPECT_NEAR(hardware.top, software.top, 2);
  EXPECT_NEAR(hardware.bottom, software.bottom, 2);
  // The panorama's pictures are never painted on.
  EXPECT_EQ(FaceTrousers(), 0);
}

}  // namespace
}  // namespace gameboot
