// The engine menu's pages in the sample house (the pause page, its scenes
// page and the encyclopedia): every click on a drawn button acts once,
// wherever on the button it lands and however soon after the page opened,
// with the button held as long as a person holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scene/Menu.h"
#include "scene/Page.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

// A rectangle of screen pixels, both corners inside.
struct PixelBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
};

// What a click on a button does.
enum class Effect { kLeavesTheMenu, kQuits, kShowsScenes, kShowsPause, kPrints };

// A page's button: the colour of its picture (data/CMakeLists.txt), a point
// on its top edge as its page's script places it (a fraction of the screen
// and pixels), and what a click on it does.
struct PageButton {
  const char* page;
  const char* name;
  uint32_t colour;
  float x;
  int dx;
  float y;
  Effect effect;
};

const PageButton kButtons[] = {
    {"Pause", "Resume", 0x2E6B3A, 0.5f, 0, 0.6f, Effect::kLeavesTheMenu},
    {"Pause", "Quit", 0x7A2A2A, 0.5f, 0, 0.72f, Effect::kQuits},
    {"Pause", "Scenes", 0x2A4A7A, 0.5f, 0, 0.84f, Effect::kShowsScenes},
    {"Scenes", "Back", 0x2E6B3A, 0.5f, 0, 0.84f, Effect::kShowsPause},
    {"Encyclopedia", "Print", 0x2A4A7A, 0.62f, 0, 0.86f, Effect::kPrints},
    {"Encyclopedia", "Back", 0x2E6B3A, 0.0f, 120, 0.86f, Effect::kLeavesTheMenu},
};

// At each screen size of bScreenResolution.
class SampleMenuPages : public SampleHouse, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    SampleHouse::SetUp();
    WriteConfig("bIntro=0\nbScreenResolution=" + std::to_string(GetParam()) + "\nsPrintFolder=" +
                PrintFolder().string() + "\n");
  }
  std::filesystem::path PrintFolder() const { return Folder() / "printouts"; }
  int Printed() const {
    std::error_code ignored;
    int files = 0;
    for (auto it = std::filesystem::directory_iterator(PrintFolder(), ignored); it != std::filesystem::directory_iterator();
         ++it) {
      ++files;
    }
    return files;
  }

  void Run(const std::string& lua) { ASSERT_EQ(Game().GetScriptManager()->DoString(lua.c_str()), 0) << lua; }
  std::string ActivePage() const {
    CMenu* menu = Game().GetMenu();
    const CPage* page = Game().IsMenuMode() && menu != nullptr ? menu->GetActivePage() : nullptr;
    return page != nullptr ? page->GetName() : "";
  }
  void Tap(uint8_t key) {
    PressKey(key);
    RunFrames(1);
    ReleaseKey(key);
    RunFrames(1);
  }
  // The page as a player brings it up: its key in the house, then, for the
  // scenes page, what the pause page's Scenes button runs.
  void Open(const PageButton& button) {
    Tap(std::string(button.page) == "Encyclopedia" ? kScanE : kScanTab);
    if (std::string(button.page) == "Scenes") Run("ActivatePage(GetMenuPtr(), 'Scenes')");
    RunFrames(1);
    ASSERT_EQ(ActivePage(), button.page);
  }
  // Back in the hall with the menu closed, whatever the click did.
  void Close() {
    Run("QUITS = 0 INTERFACE.state = 'playing' ActivatePage(GetMenuPtr(), 'Pause') DisplayMenu(0)");
    RunFrames(2);
    FinishTransition();
  }
  // The picture as drawn in the presented frame: the pixels within 40
  // levels of its colour that reach the seed, a point on the picture.
  PixelBox DrawnBox(const PageButton& button) const {
    const auto& frame = m_display->LastFrame();
    const int width = int(frame.width), height = int(frame.height);
    const auto near = [&](int x, int y) {
      const uint32_t pixel = frame.pixels[size_t(y) * frame.width + size_t(x)];
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((pixel >> shift) & 0xFF) - int((button.colour >> shift) & 0xFF)) > 40) return false;
      }
      return true;
    };
    const CPoint seed{int(button.x * float(width)) + button.dx, int(button.y * float(height)) + 4};
    PixelBox box{seed.x, seed.y, seed.x - 1, seed.y - 1};
    if (!near(seed.x, seed.y)) return box;
    std::vector<bool> seen(size_t(width) * size_t(height));
    std::vector<CPoint> todo{seed};
    seen[size_t(seed.y) * size_t(width) + size_t(seed.x)] = true;
    while (!todo.empty()) {
      const CPoint at = todo.back();
      todo.pop_back();
      box = PixelBox{std::min(box.left, at.x), std::min(box.top, at.y), std::max(box.right, at.x),
                     std::max(box.bottom, at.y)};
      for (const CPoint step : {CPoint{1, 0}, CPoint{-1, 0}, CPoint{0, 1}, CPoint{0, -1}}) {
        const CPoint next{at.x + step.x, at.y + step.y};
        if (next.x < 0 || next.y < 0 || next.x >= width || next.y >= height) continue;
        const size_t index = size_t(next.y) * size_t(width) + size_t(next.x);
        if (seen[index] || !near(next.x, next.y)) continue;
        seen[index] = true;
        todo.push_back(next);
      }
    }
    return box;
  }
  // Whether the click did what the button does, once.
  bool Acted(Effect effect, int printedBefore) const {
    switch (effect) {
      case Effect::kLeavesTheMenu: return !Game().IsMenuMode();
      case Effect::kQuits: return ScriptValue("QUITS") == "1";
      case Effect::kShowsScenes: return ActivePage() == "Scenes";
      case Effect::kShowsPause: return ActivePage() == "Pause";
      case Effect::kPrints: return Printed() == printedBefore + 1;
    }
    return false;
  }
};

// A grid of clicks over each drawn button, each the first click after its
// page opened.
TEST_P(SampleMenuPages, EveryClickOnADrawnButtonActsOnce) {
  EnterHouse();
  // Quit counts its clicks instead of ending the game.
  Run("QUITS = 0 function ExitGame() QUITS = QUITS + 1 end");
  constexpr int kColumns = 6, kRows = 3, kInset = 2;
  for (const PageButton& button : kButtons) {
    Open(button);
    const PixelBox drawn = DrawnBox(button);
    Close();
    ASSERT_GT(drawn.right - drawn.left, 100) << button.page << " " << button.name << " is drawn";
    ASSERT_GT(drawn.bottom - drawn.top, 20) << button.page << " " << button.name << " is drawn";
    int missed = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const CPoint at{drawn.left + kInset + (drawn.right - drawn.left - 2 * kInset) * column / (kColumns - 1),
                        drawn.top + kInset + (drawn.bottom - drawn.top - 2 * kInset) * row / (kRows - 1)};
        Open(button);
        const int printed = Printed();
        ClickAt(at);
        if (!Acted(button.effect, printed)) {
          ++missed;
          ADD_FAILURE() << button.page << " " << button.name << " missed a click at " << at.x << ", " << at.y;
        }
        Close();
      }
    }
    EXPECT_EQ(missed, 0) << button.page << " " << button.name;
  }
}

// The Escape that closes the pause page is still held in the frames after:
// it opens nothing else, and the next Tab shows the pause page again.
TEST_P(SampleMenuPages, TheEscapeThatClosesThePausePageOpensNothingElse) {
  EnterHouse();
  Tap(kScanTab);
  RunFrames(1);
  ASSERT_EQ(ActivePage(), "Pause");
  PressKey(kScanEscape);
  RunFrames(kClickHoldFrames);
  ReleaseKey(kScanEscape);
  RunFrames(3);
  FinishTransition();
  EXPECT_FALSE(Game().IsMenuMode());
  EXPECT_EQ(RunningModule(), "") << "the game's menus stay shut";
  Tap(kScanTab);
  RunFrames(1);
  EXPECT_EQ(ActivePage(), "Pause");
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, SampleMenuPages, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace gameboot
