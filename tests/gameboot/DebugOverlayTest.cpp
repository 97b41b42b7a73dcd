// The game's debug overlay: with S held in development mode, five lines at
// the screen's top right on the current scene, the act, the cursor and what
// making the scene read; nothing there otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ScanCodes.h"
#include "display/DirectDrawWindow.h"
#include "display/Draw.h"
#include "display/InputDispatch.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

// Where the overlay writes: the last 132 columns of the top 80 rows.
constexpr int kOverlayWidth = 132;
constexpr int kOverlayHeight = 80;

class DebugOverlay : public SampleHouse {
 protected:
  // The back buffer's pixels of the frame just drawn.
  static std::vector<uint8_t> BackBuffer() {
    CDirectDrawSurface& back = CDirectDrawWindow::BackSurface;
    CSurfaceLock lock(back, SURFACE_LOCK_READ);
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < back.height; ++y) {
      const uint8_t* row = back.Row(y);
      bytes.insert(bytes.end(), row, row + size_t(back.RowBytes()));
    }
    return bytes;
  }
  // `frame` with the lines drawn over it as the overlay draws them, at rows
  // 10, 25, 40, 55 and 70 (an empty text leaves its row out).
  static std::vector<uint8_t> WithLines(std::vector<uint8_t> frame, const std::vector<std::string>& lines) {
    const CDirectDrawSurface& back = CDirectDrawWindow::BackSurface;
    CMemorySurface surface(uint32_t(back.pitch), back.height, back.format, frame.data());
    const unsigned black = 0xFF000000u, white = 0xFFFFFFFFu;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      const int x = int(back.width) - 130, y = 10 + 15 * int(i);
      DrawString(surface, CPoint(x, y), lines[i].c_str(), &black);
      DrawString(surface, CPoint(x - 2, y - 2), lines[i].c_str(), &white);
    }
    return frame;
  }
  // Whether the overlay's corner of the two frames is the same.
  static bool SameCorner(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const CDirectDrawSurface& back = CDirectDrawWindow::BackSurface;
    const size_t bytes = back.format.BytesPerPixel();
    for (int y = 0; y < kOverlayHeight; ++y) {
      const size_t start = size_t(y) * size_t(back.RowBytes()) + (back.width - kOverlayWidth) * bytes;
      if (std::memcmp(a.data() + start, b.data() + start, kOverlayWidth * bytes) != 0) return false;
    }
    return true;
  }
  static std::string Megabytes(const char* label, uint32_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%s: %.2f", label, bytes / 1048576.0);
    return text;
  }
};

TEST_F(DebugOverlay, SWithDevelopmentModeShowsTheScenesLinesAtTheTopRight) {
  EnterHouse();
  MoveMouseTo({100, 300});
  const CScene* hall = Game().GetCurScenePtr();
  ASSERT_NE(hall, nullptr);
  EXPECT_GT(hall->GetSceneBytes(), 0u) << "the hall's picture was read as it was made";
  const std::string scene = Megabytes("Scene", hall->GetSceneBytes());
  const std::string sprites = Megabytes("Sprites", hall->GetSpriteBytes());
  struct Case {
    bool devMode;
    bool held;
    const char* act;  // Lua for the global nActe
    std::vector<std::string> lines;
    const char* why;
  };
  const Case cases[] = {
      {true, true, "3.7", {"Hall", "Acte 3", " 100  300", scene, sprites}, "the act truncated"},
      {true, true, "nil", {"Hall", "", " 100  300", scene, sprites}, "no act: its row stays empty"},
      {true, true, "'2'", {"Hall", "", " 100  300", scene, sprites}, "an act that is no number is not shown"},
      {true, false, "1", {}, "S not held"},
      {false, true, "1", {}, "outside development mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Game().SetDevModeForTests(c.devMode);
    ASSERT_EQ(Game().GetScriptManager()->DoString((std::string("nActe = ") + c.act).c_str()), 0);
    KeyState[kScanS] = 0;
    RunFrames(1);
    const std::vector<uint8_t> without = BackBuffer();
    // Held without its press, which would open the house's slide projector.
    KeyState[kScanS] = c.held ? 1 : 0;
    RunFrames(1);
    EXPECT_TRUE(SameCorner(BackBuffer(), WithLines(without, c.lines)));
  }
  KeyState[kScanS] = 0;
}

}  // namespace
}  // namespace gameboot
