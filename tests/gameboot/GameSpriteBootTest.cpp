// The sample game's sprites through the whole engine: the arrow cursor read
// from the archive follows the mouse, and the title screen's spinner turns
// one frame per 100 ms of game time, looping over its eight frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "scene/SprItem.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {
namespace {

class SampleGameSprites : public SampleGame {
 protected:
  // A pixel of the last frame drawn, its colour bits only.
  uint32_t Pixel(int x, int y) const {
    CSurface& back = CDirectDrawWindow::BackSurface;
    CSurfaceLock lock(back, SURFACE_LOCK_READ);
    uint32_t value = 0;
    std::memcpy(&value, back.Row(y) + x * back.BytesPerPixel(), size_t(back.BytesPerPixel()));
    return value & (back.format.redMask | back.format.greenMask | back.format.blueMask);
  }
  uint32_t White() const {
    const CSurface& back = CDirectDrawWindow::BackSurface;
    const uint32_t white = 0xFFFFFFFF;
    return ColorToPixel(back.format, &white) & (back.format.redMask | back.format.greenMask | back.format.blueMask);
  }
  std::vector<uint32_t> Region(int left, int top, int width, int height) const {
    std::vector<uint32_t> pixels;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  }
  // Inside the arrow's white fill, relative to its tip.
  bool ArrowAt(const CPoint& tip) const {
    return Pixel(tip.x + 1, tip.y + 2) == White() && Pixel(tip.x + 2, tip.y + 5) == White() &&
           Pixel(tip.x + 4, tip.y + 8) == White();
  }
};

TEST_F(SampleGameSprites, TheArrowCursorIsDrawnAtTheMouse) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(1);  // the first pass activates the window; the mouse is read from the next
  FinishTransition();  // the title's dissolve shows its first frame until it ends
  m_input->PushMotion(-2000, -2000);
  RunFrames(1);
  const CPoint corner = MousePosition;
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 0);
  EXPECT_TRUE(ArrowAt(corner));
  EXPECT_NE(Pixel(10, 3), White()) << "beside the arrow";

  m_input->PushMotion(60, 40);
  RunFrames(1);
  const CPoint moved = MousePosition;
  ASSERT_GT(moved.x, 20);
  ASSERT_GT(moved.y, 20);
  EXPECT_TRUE(ArrowAt(moved));
  EXPECT_FALSE(ArrowAt(corner)) << "the old place is drawn over";
}

TEST_F(SampleGameSprites, ChangeCursorTakesEffectAtTheFramesDispatch) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(1);
  FinishTransition();  // no event goes out while the title dissolves in
  CScriptManager& scripts = *Game().GetScriptManager();
  ASSERT_EQ(scripts.DoString("loaded = SetCursor(9, \"Spr\\\\Spinner.spr\") changed = ChangeCursor(9)"), 0);
  EXPECT_EQ(ScriptValue("loaded"), "0");
  EXPECT_EQ(ScriptValue("changed"), "0");
  EXPECT_EQ(Game().GetCurCursorSlot(), 8) << "not before the dispatch";
  RunFrames(1);
  EXPECT_EQ(Game().GetCurCursorSlot(), 9);
  EXPECT_EQ(Game().GetCurCursor(), Game().FindItem("Spr\\Spinner.spr"));
  EXPECT_FALSE(ArrowAt(MousePosition));
}

TEST_F(SampleGameSprites, TheSpinnerTurnsWithGameTime) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(1, 0.1);  // the spinner's first update starts its timer
  const int start = GameTime();
  auto* spinner = dynamic_cast<CSprItem*>(Game().FindItem("spinner"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetFrameCount(), 8);
  EXPECT_EQ(spinner->GetFrame(), 0);
  RunFrames(4, 0.1);  // the title's dissolve shows its first frame until it ends
  // Centred on (320, 326) of the 640 x 480 screen, 48 pixels square.
  std::vector<int> frames;
  std::vector<std::vector<uint32_t>> pictures;
  for (int i = 0; i < 10; ++i) {
    RunFrames(1, 0.1);
    EXPECT_EQ(spinner->GetFrame(), (GameTime() - start) / 100 % 8) << "one frame per 100 ms of game time";
    frames.push_back(spinner->GetFrame());
    pictures.push_back(Region(296, 302, 48, 48));
  }
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < i; ++j) {
      EXPECT_EQ(pictures[i] == pictures[j], frames[i] == frames[j]) << "each frame looks different";
    }
  }
  EXPECT_NE(frames[9], frames[0]);
  EXPECT_EQ(ScriptValue("INTERFACE.spinner"), std::to_string(frames[8])) << "the script reads the frame";
  EXPECT_NE(Pixel(320 - 17, 326), Pixel(0, 470)) << "the spinner's dots are drawn";
}

TEST_F(SampleGameSprites, SpritesAreLoadedAgainForANewDisplayMode) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  FinishTransition();
  RunFrames(2, 0.1);
  auto* spinner = dynamic_cast<CSprItem*>(Game().FindItem("spinner"));
  ASSERT_NE(spinner, nullptr);
  Game().SetProfileVar("Profile1", "nResolution", "1");
  Game().Command("SetProfile", "Profile1");
  RunFrames(2, 0.1);
  ASSERT_EQ(Game().GetScreenWidth(), 800);
  ASSERT_NE(spinner->GetSprite(), nullptr) << "reloaded for the new screen";
  EXPECT_FALSE(Logged("Erreur( CSprItem"));
  // Centred on (400, 408) of the 800 x 600 screen: its ring of dots is drawn.
  const std::vector<uint32_t> ring = Region(376, 384, 48, 48);
  EXPECT_NE(std::count(ring.begin(), ring.end(), 0u), long(ring.size()));
  EXPECT_TRUE(ArrowAt(MousePosition)) << "the cursor too";
}

}  // namespace
}  // namespace gameboot
