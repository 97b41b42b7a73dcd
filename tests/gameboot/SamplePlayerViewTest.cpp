// The sample game as a player sees it, read from the presented frames at the
// screen sizes the game offers: the menu's pages go when the menu goes, the
// cursor shows on them after the intro, doors are drawn where their zones
// answer, the title fills the screen, the title's spinner stays on the title
// and Return enters the house from the title only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ScanCodes.h"
#include "display/InputDispatch.h"
#include "scene/Menu.h"
#include "scene/Page.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

struct Colour {
  int r, g, b;
};

Colour ColourOf(uint32_t pixel) { return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; }

// Within a JPEG's error of the colour it was drawn with.
bool Near(uint32_t pixel, Colour expected, int tolerance = 24) {
  const Colour c = ColourOf(pixel);
  return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
         std::abs(c.b - expected.b) <= tolerance;
}

int Luminance(uint32_t pixel) {
  const Colour c = ColourOf(pixel);
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

struct Box {
  int left, top, right, bottom;  // right and bottom excluded
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The hall's doors as gen_sample_rooms draws them and their zones in
// data/Lvl/Sample.txt.in: pixels of 640x480, scaled to the screen.
const Colour kHallDoor{70, 40, 20};
struct Door {
  const char* zone;
  Box box;
};
const Door kHallDoors[] = {{"KitchenDoor", {400, 100, 600, 400}}, {"RoomDoor", {40, 100, 240, 400}}};

// The screen sizes of bScreenResolution 0, 1 and 2.
struct ScreenSize {
  int option, width, height;
};
const ScreenSize kScreenSizes[] = {{0, 640, 480}, {1, 800, 600}, {2, 1024, 768}};

class PlayerView : public SampleHouse {
 protected:
  // A first start with these options (the intro left out unless they say):
  // no player profile yet, so that the options' screen size holds.
  void BootWith(const std::string& options) {
    Restart();
    std::filesystem::remove_all(Folder() / "Users");
    WriteConfig(options.find("bIntro") == std::string::npos ? "bIntro=0\n" + options : options);
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);
    FinishTransition();
  }
  uint32_t Pixel(int x, int y) const {
    const plat::FrameImage& frame = m_display->LastFrame();
    return frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] & 0xFFFFFF;
  }
  void Tap(uint8_t scanCode) {
    PressKey(scanCode);
    RunFrames(1);
    ReleaseKey(scanCode);
    RunFrames(2);
  }
  void ClickAtPixel(CPoint point) {
    MoveMouseTo(point);
    Click();
  }
  // The pixels that differ between two frames of the same size, outside `skip`.
  static int Differences(const plat::FrameImage& a, const plat::FrameImage& b, const std::vector<Box>& skip) {
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const size_t at = size_t(y) * size_t(a.width) + size_t(x);
        if ((a.pixels[at] & 0xFFFFFF) == (b.pixels[at] & 0xFFFFFF)) continue;
        bool skipped = false;
        for (const Box& box : skip) skipped = skipped || box.Holds(x, y);
        if (!skipped) ++count;
      }
    }
    return count;
  }
  // Inside the arrow cursor's white fill, relative to its tip.
  bool ArrowAt(CPoint tip) const {
    return Pixel(tip.x + 1, tip.y + 2) == 0xFFFFFF && Pixel(tip.x + 2, tip.y + 5) == 0xFFFFFF &&
           Pixel(tip.x + 4, tip.y + 8) == 0xFFFFFF;
  }
};

// ---- The pause page ----

// The pause page's pictures, unscaled at (0.34375, 0.6 / 0.72 / 0.84) on 800x600.
const CPoint kResume{435, 400};
const CPoint kPausedQuit{435, 472};
// The Scenes button on 640x480.
const CPoint kScenes{380, 443};

TEST_F(PlayerView, ThePausePageGoesWithTheMenuAndItsQuitNoLongerAnswers) {
  struct Way {
    const char* name;
    const char* options;
    bool byResumeButton;
  };
  const Way ways[] = {{"Escape", "bUseHardware=0\n", false},
                      {"Resume", "bUseHardware=0\n", true},
                      {"Escape with the 3D device", "bUseHardware=1\n", false},
                      {"Resume with the 3D device", "bUseHardware=1\n", true}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    BootWith(std::string("bScreenResolution=1\n") + way.options);
    MoveMouseTo({2, 2});
    const plat::FrameImage title = m_display->LastFrame();
    Tap(kScanEscape);
    ASSERT_TRUE(Game().IsMenuMode());
    if (way.byResumeButton) {
      ClickAtPixel(kResume);
      MoveMouseTo({2, 2});
    } else {
      Tap(kScanEscape);
    }
    ASSERT_FALSE(Game().IsMenuMode());
    RunFrames(2);
    // The spinner turns meanwhile and the cursor is drawn at the mouse.
    const std::vector<Box> moving = {{376, 384, 424, 432}, {0, 0, 16, 24}};
    EXPECT_EQ(Differences(title, m_display->LastFrame(), moving), 0) << "the title shows as it was";
    ClickAtPixel(kPausedQuit);
    EXPECT_FALSE(Exited()) << "nothing of the pause page is left under the mouse";
  }
}

TEST_F(PlayerView, ARoomPickedFromTheRoomsListShowsNothingOfThePausePage) {
  BootWith("bScreenResolution=1\n");
  Tap(kScanEscape);
  ClickAtPixel({435, 544});  // Scenes
  ClickAtPixel({160, 105});  // the list's first line, the hall
  FinishTransition();
  ASSERT_EQ(CurrentScene(), "Hall");
  MoveMouseTo({2, 590});
  // Where the volume's label and knob were, the hall's wall and door show.
  int left = 0;
  for (int y = 120; y < 200; ++y) {
    for (int x = 640; x < 800; ++x) left += Near(Pixel(x, y), {200, 180, 140}) || Near(Pixel(x, y), kHallDoor) ? 0 : 1;
  }
  EXPECT_EQ(left, 0);
}

// ---- The cursor on the menu's pages ----

TEST_F(PlayerView, TheMenuPagesShowTheCursorWhetherTheIntroPlayedOrNot) {
  for (const char* intro : {"bIntro=1\n", "bIntro=0\n"}) {
    SCOPED_TRACE(intro);
    BootWith(intro);
    if (ScriptValue("INTERFACE.state") == "'intro'") {
      Tap(kScanEscape);  // skips the movie
      FinishTransition();
    }
    ASSERT_EQ(ScriptValue("INTERFACE.state"), "'title'");
    MoveMouseTo({300, 200});
    Tap(kScanEscape);
    ASSERT_TRUE(Game().IsMenuMode());
    RunFrames(2);
    EXPECT_TRUE(ArrowAt(MousePosition)) << "on the pause page";
    ClickAtPixel(kScenes);
    ASSERT_EQ(Game().GetMenu()->GetActivePage()->GetName(), "Scenes");
    MoveMouseTo({500, 100});
    EXPECT_TRUE(ArrowAt(MousePosition)) << "on the rooms page";
  }
}

// ---- Doors, zones and the title at every screen size ----

TEST_F(PlayerView, TheHallsDoorsAreDrawnWhereTheirZonesAnswerAtEveryScreenSize) {
  for (const ScreenSize& size : kScreenSizes) {
    SCOPED_TRACE(size.width);
    BootWith("bScreenResolution=" + std::to_string(size.option) + "\n");
    ASSERT_EQ(Game().GetScreenWidth(), size.width) << Folder();
    Tap(kScanReturn);
    RunFrames(2);
    FinishTransition();
    ASSERT_EQ(CurrentScene(), "Hall");
    MoveMouseTo({size.width - 3, 3});  // over the wall, away from the points read
    for (const Door& door : kHallDoors) {
      SCOPED_TRACE(door.zone);
      const Box b = {door.box.left * size.width / 640, door.box.top * size.height / 480,
                     door.box.right * size.width / 640, door.box.bottom * size.height / 480};
      const std::vector<CPoint> inside = {
          {b.left + 8, b.top + 8}, {b.right - 8, b.bottom - 8}, {(b.left + b.right) / 2, (b.top + b.bottom) / 2}};
      const std::vector<CPoint> outside = {{b.left - 8, (b.top + b.bottom) / 2}, {b.right + 8, (b.top + b.bottom) / 2}};
      for (const CPoint& point : inside) {
        EXPECT_TRUE(Near(Pixel(point.x, point.y), kHallDoor)) << point.x << "," << point.y << " is drawn as the door";
      }
      for (const CPoint& point : outside) {
        EXPECT_FALSE(Near(Pixel(point.x, point.y), kHallDoor)) << point.x << "," << point.y << " is drawn as wall";
      }
      for (const CPoint& point : inside) {
        MoveMouseTo(point);
        EXPECT_EQ(ScriptValue("HOVERED"), std::string("'") + door.zone + "'") << point.x << "," << point.y;
      }
      for (const CPoint& point : outside) {
        MoveMouseTo(point);
        EXPECT_EQ(ScriptValue("HOVERED"), "nil") << point.x << "," << point.y;
      }
    }
  }
}

TEST_F(PlayerView, TheTitlePictureFillsTheScreenAtEverySize) {
  for (const ScreenSize& size : kScreenSizes) {
    SCOPED_TRACE(size.width);
    BootWith("bScreenResolution=" + std::to_string(size.option) + "\n");
    MoveMouseTo({size.width / 2, 2});
    // The picture's night sky at the top and its ground at the bottom reach the corners.
    const Colour sky{18, 28, 70}, ground{16, 22, 38};
    EXPECT_TRUE(Near(Pixel(size.width - 2, 2), sky, 12)) << "top right";
    EXPECT_TRUE(Near(Pixel(size.width - 2, size.height - 2), ground, 12)) << "bottom right";
    EXPECT_TRUE(Near(Pixel(2, size.height - 2), ground, 12)) << "bottom left";
  }
}

// ---- Both render modes ----

// The pixels of two frames that differ by more than a filter's rounding.
int FarApart(const plat::FrameImage& a, const plat::FrameImage& b) {
  int count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) count += Near(a.pixels[i], ColourOf(b.pixels[i]), 40) ? 0 : 1;
  return count;
}

TEST_F(PlayerView, TheThreeDDeviceLaysTheTitleAndTheAboutBoxOutAsTheSoftwarePathDoes) {
  for (const ScreenSize& size : kScreenSizes) {
    SCOPED_TRACE(size.width);
    std::vector<plat::FrameImage> frames;
    for (const char* hardware : {"bUseHardware=0\n", "bUseHardware=1\n"}) {
      SCOPED_TRACE(hardware);
      BootWith("bScreenResolution=" + std::to_string(size.option) + "\n" + hardware);
      ClickAtPixel({size.width * 35 / 100, size.height * 835 / 1000});  // About
      ASSERT_EQ(ScriptValue("INTERFACE.state"), "'about'");
      MoveMouseTo({2, 2});
      frames.push_back(m_display->LastFrame());
    }
    ASSERT_EQ(frames[0].pixels.size(), frames[1].pixels.size());
    EXPECT_LT(FarApart(frames[0], frames[1]), int(frames[0].pixels.size() / 200))
        << "the buttons, their captions and the box with its text and OK lie where they lie in software";
  }
}

// ---- The sample game in its house ----

TEST_F(PlayerView, TheSpinnerStaysOnTheTitleAndTheDoorCursorIsNotIt) {
  EnterHouse();
  MoveMouseTo({620, 20});
  // Where the spinner turns on the title, the hall's wall shows.
  const Colour wall{200, 180, 140};
  int spinnerPixels = 0;
  for (int y = 302; y < 350; ++y) {
    for (int x = 296; x < 344; ++x) spinnerPixels += Near(Pixel(x, y), wall) ? 0 : 1;
  }
  EXPECT_EQ(spinnerPixels, 0);
  // The cursor over a door is drawn white and black, not in the spinner's amber.
  const CPoint door{500, 250};
  MoveMouseTo(door);
  int white = 0, amber = 0;
  for (int y = door.y - 24; y < door.y + 24; ++y) {
    for (int x = door.x - 24; x < door.x + 24; ++x) {
      const uint32_t pixel = Pixel(x, y);
      white += pixel == 0xFFFFFF ? 1 : 0;
      amber += Near(pixel, {255, 191, 32}, 40) ? 1 : 0;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_EQ(amber, 0);
}

TEST_F(PlayerView, ReturnInARoomKeepsThePlayerThere) {
  EnterHouse();
  ClickAtPixel({500, 250});
  ASSERT_EQ(CurrentScene(), "Kitchen");
  const std::string path = ScriptValue("SCENE_PATH");
  Tap(kScanReturn);
  RunFrames(4);
  FinishTransition();
  EXPECT_EQ(CurrentScene(), "Kitchen");
  EXPECT_EQ(ScriptValue("SCENE_PATH"), path) << "the level was not loaded again";
}

TEST_F(PlayerView, TheRoomsListsLinesReadWellOnTheirBackground) {
  BootWith("");
  Tap(kScanEscape);
  ClickAtPixel(kScenes);
  MoveMouseTo({620, 460});
  // The first line, the selected one, and the second, at the list's text
  // margins: the line's most distant pixel from the background.
  const int left = int(640 * (0.1f + 0.03754693f)), right = left + 120;
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const int top = int(480 * (0.125f + 0.03338898f + 0.0333f * float(line)));
    const int background = Luminance(Pixel(right + 20, top + 4));
    int contrast = 0;
    for (int y = top; y < top + int(480 * 0.0333f); ++y) {
      for (int x = left; x < right; ++x) contrast = std::max(contrast, std::abs(Luminance(Pixel(x, y)) - background));
    }
    EXPECT_GE(contrast, 100);
  }
}

}  // namespace
}  // namespace gameboot
