// The sample game as a player sees it, read from the presented frames at the
// screen sizes the game offers: the menu's pages go when the menu goes, the
// cursor shows on them after the intro, doors are drawn where their zones
// answer, the title fills the screen, its buttons' captions lie on their
// pictures, the About box holds its text and its OK, the menu's pages lie
// inside the screen without overlaps, the title's spinner stays on the title
// and Return enters the house from the title only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/ScanCodes.h"
#include "display/InputDispatch.h"
#include "scene/Item.h"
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
  bool Holds(const Box& b) const { return b.left >= left && b.right <= right && b.top >= top && b.bottom <= bottom; }
  bool Meets(const Box& b) const { return b.left < right && left < b.right && b.top < bottom && top < b.bottom; }
  bool Empty() const { return left >= right; }
  Box Grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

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
  // no player profile yet, so that nothing of an earlier start shows.
  void BootWith(const std::string& options) {
    Restart();
    std::filesystem::remove_all(UserDataFolder() / "Users");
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
  // The smallest box around the pixels of `area` in that colour; empty
  // (left = right) when there are none.
  Box Around(Colour colour, const Box& area, int tolerance) const {
    Box found{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (!Near(Pixel(x, y), colour, tolerance)) continue;
        found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                 std::max(found.bottom, y + 1)};
      }
    }
    return found.left < found.right ? found : Box{0, 0, 0, 0};
  }
  // Boots the game at each screen size in each render mode and checks it.
  void AtEverySetting(const std::function<void(const ScreenSize&)>& check) {
    for (const char* mode : {"bUseHardware=0\n", "bUseHardware=1\n"}) {
      for (const ScreenSize& size : kScreenSizes) {
        const std::string options = "bScreenResolution=" + std::to_string(size.option) + "\n" + mode;
        SCOPED_TRACE(options);
        BootWith(options);
        if (HasFatalFailure()) return;
        check(size);
      }
    }
  }
  // A menu page item's rectangle in screen pixels.
  Box ItemPixels(const char* page, const char* name, const ScreenSize& size) {
    const CItem* item = Game().GetMenu()->FindPagePtr(page)->FindItemPtr(name);
    EXPECT_NE(item, nullptr) << name;
    if (item == nullptr) return {0, 0, 0, 0};
    const auto column = [&](float x) { return int(x * float(size.width) + 0.5f); };
    const auto row = [&](float y) { return int(y * float(size.height) + 0.5f); };
    return {column(item->GetX()), row(item->GetY()), column(item->GetX() + item->GetWidth()),
            row(item->GetY() + item->GetHeight())};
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

// ---- What the title, its About box and the menu's pages hold, at every size ----

// The title's button picture (gen_sample_pictures.py) and its captions' colour
// (game/MainInterface.cpp).
const Colour kButtonFill{214, 196, 150};
const Colour kCaption{48, 32, 16};

TEST_F(PlayerView, TheTitlesButtonCaptionsLieOnTheirPictures) {
  AtEverySetting([this](const ScreenSize& size) {
    const int width = size.width, height = size.height;
    MoveMouseTo({width / 2, 2});
    for (const int centre : {width * 35 / 100, width * 65 / 100}) {
      const Box around = {centre - 120, height * 835 / 1000 - 40, centre + 120, height * 835 / 1000 + 40};
      const Box picture = Around(kButtonFill, around, 10);
      const Box caption = Around(kCaption, around, 12);
      ASSERT_FALSE(picture.Empty()) << "a button at " << centre;
      ASSERT_FALSE(caption.Empty()) << "its caption";
      EXPECT_TRUE(picture.Grown(-2).Holds(caption)) << "caption " << caption << " on picture " << picture;
      EXPECT_NEAR((caption.left + caption.right) / 2, (picture.left + picture.right) / 2, 3) << "centred";
    }
  });
}

// The About box picture's frame (gen_sample_pictures.py), 4 pixels wide; its
// message and its button's label are black.
const Colour kBoxFrame{120, 96, 70};
constexpr int kBoxFrameWidth = 4;
const Colour kBlack{0, 0, 0};

TEST_F(PlayerView, TheAboutBoxHoldsItsTextAndItsOkButton) {
  AtEverySetting([this](const ScreenSize& size) {
    const int width = size.width, height = size.height;
    ClickAtPixel({width * 35 / 100, height * 835 / 1000});  // About
    ASSERT_EQ(ScriptValue("INTERFACE.state"), "'about'");
    MoveMouseTo({2, 2});
    const Box frame = Around(kBoxFrame, {width / 2 - 250, height / 2 - 150, width / 2 + 250, height / 2 + 150}, 10);
    ASSERT_FALSE(frame.Empty());
    const Box box = frame.Grown(-kBoxFrameWidth);
    // Short of the title's buttons, below the box.
    const Box around = frame.Grown(40);
    const Box text = Around(kBlack, around, 12);
    const Box ok = Around(kButtonFill, around, 10);
    ASSERT_FALSE(text.Empty());
    ASSERT_FALSE(ok.Empty()) << "the OK button";
    EXPECT_TRUE(box.Holds(text)) << "text " << text << " in box " << box;
    EXPECT_TRUE(box.Holds(ok)) << "OK " << ok << " in box " << box;
    ClickAtPixel({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'") << "OK closes the box";
  });
}

TEST_F(PlayerView, ThePausePageLiesInsideTheScreenWithoutOverlaps) {
  AtEverySetting([this](const ScreenSize& size) {
    const Box screen{0, 0, size.width, size.height};
    Tap(kScanEscape);
    ASSERT_TRUE(Game().IsMenuMode());
    std::vector<Box> placed;
    for (const char* name : {"Resume", "Quit", "Scenes", "VolumeLabel", "Volume"}) {
      SCOPED_TRACE(name);
      const Box box = ItemPixels("Pause", name, size);
      EXPECT_TRUE(screen.Holds(box)) << box;
      for (const Box& other : placed) EXPECT_FALSE(other.Meets(box)) << box << " meets " << other;
      placed.push_back(box);
    }
  });
}

// The scenes list's background (gen_sample_controls.py).
const Colour kListFill{120, 132, 156};

TEST_F(PlayerView, TheRoomsPagesBackButtonLiesInsideTheScreenClearOfTheList) {
  AtEverySetting([this](const ScreenSize& size) {
    const Box screen{0, 0, size.width, size.height};
    Tap(kScanEscape);
    // Below the Quit button, which the Scenes button may overlap.
    const Box scenes = ItemPixels("Pause", "Scenes", size);
    ClickAtPixel({(scenes.left + scenes.right) / 2, scenes.bottom - 4});
    ASSERT_EQ(Game().GetMenu()->GetActivePage()->GetName(), "Scenes");
    MoveMouseTo({2, 2});
    const Box list = Around(kListFill, screen, 6);
    const Box back = ItemPixels("Scenes", "Back", size);
    EXPECT_TRUE(screen.Holds(back)) << back;
    EXPECT_FALSE(list.Meets(back)) << "the list " << list << " and Back " << back;
  });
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
