// Pictures, texts and buttons on a booted game: the real display, fonts,
// sprite library and script manager, with the cursor and the mouse button
// set by hand and the queued events delivered to the interface's script,
// which writes them down in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "display/Surface.h"
#include "platform/sprite/SpriteWriter.h"
#include "render3d/Tga.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/SprItem.h"
#include "scene/TgaItem.h"
#include "scene/TxtItem.h"
#include "scene/Interface.h"
#include "script/ScriptManager.h"
#include "tests/JpegMaker.h"
#include "tests/gameboot/ItemEventGame.h"
#include "text/FontSet.h"
#include "text/TextManager.h"

namespace gameboot {
namespace {


constexpr uint32_t kBlack = 0xFF000000;
// One colour per frame, so ButtonSprite can be asked for at most four frames.
const uint32_t kFrameColours[] = {0xFF202020, 0xFF404040, 0xFF606060, 0xFF808080};

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A sprite of `frames` solid 20 x 10 frames.
std::string ButtonSprite(int frames) {
  std::vector<plat::SpriteFrame> list;
  for (int i = 0; i < frames; ++i) {
    plat::SpriteFrame frame;
    // The 200 pixels assigned below are 20 x 10, and must change together with these sizes.
    frame.image.width = 20;
    frame.image.height = 10;
    frame.image.pixels.assign(200, kFrameColours[i]);
    list.push_back(frame);
  }
  std::vector<uint8_t> file;
  std::string error;
  // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
  // return void, and this one returns the file.
  EXPECT_TRUE(plat::WriteSpriteFile(list, file, error)) << error;
  return Bytes(file);
}

// Returns the bytes of a one-colour TGA file. The fill walks the pixels as a single run of width *
// height values, so it relies on a 32-bit surface without padding between its rows.
std::string Tga(int width, int height, uint32_t argb) {
  CMemorySurface picture(width, height, CPixelFormat(PIXEL_A8R8G8B8));
  for (int i = 0; i < width * height; ++i) static_cast<uint32_t*>(picture.pixels)[i] = argb;
  std::ostringstream out;
  EXPECT_TRUE(WriteTga(out, picture));
  return out.str();
}

// The tests read the quadrants as red at the top left, green at the top right, blue at the bottom
// left and white at the bottom right, so a single pixel tells which part of the picture landed
// there.
std::string QuadrantJpeg(int width, int height) {
  return Bytes(MakeJpeg(width, height, [&](int x, int y) { return Quadrants(x, y, width, height); }));
}

// Fixture for the tests below. SetUp gives the game its scripts, texts and pictures, a test then
// calls BootAt, creates items, and drives them directly through OnPaint and Update instead of
// waiting for the game's own frames. Results are read back as screen pixels through Hue and
// ScreenColour, or as the event string from Events.
class ScreenItems : public ItemEventGame {
 protected:
  void SetUp() override {
    ItemEventGame::SetUp();
    AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
    AddGameFile("Scp\\Interface.scp", kEventScript);
    // Text 10 is the caption and text 11 the text item that the script test asks for by number.
    AddGameFile("Txt\\TW9.bin", TextTable({{10, "Play"}, {11, "Quit the game"}}));
    AddGameFile("Spr\\Button2.spr", ButtonSprite(2));
    AddGameFile("Spr\\Button4.spr", ButtonSprite(4));
    // 512 x 384 is half the 1024 x 768 design size each way, while Full800 below has exactly the
    // size of the 800 x 600 screen and can be copied without scaling.
    AddGameFile("Jpg\\Quad512.jpg", QuadrantJpeg(512, 384));
    AddGameFile("Jpg\\Full800.jpg", QuadrantJpeg(800, 600));
    AddGameFile("Tga\\Green.tga", Tga(8, 4, 0xFF00FF00));
    BuildDataFolder();
  }

  // Boots at 800 x 600 (the interface is designed for 1024 x 768).
  void BootAt(const std::string& options = "bScreenResolution=1\n") {
    // The configuration has to be written before Boot. The options replace the default string
    // instead of adding to it, so a test that wants one more setting repeats bScreenResolution=1.
    WriteConfig(options);
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    ASSERT_TRUE(Game().GetCursorState().IsVisible());
    // Pictures are stretched from the main interface's size, which the game
    // sets to the screen's; these tests design for 1024 x 768.
    Game().GetMainInterface()->SetScreenSize(1024, 768);
  }

  CSurface& Screen() { return CDirectDrawWindow::BackSurface; }

  void ClearScreen() {
    const unsigned black = kBlack;
    Clear(CDirectDrawWindow::BackSurface, &black);
  }

  // The screen's pixel as 0xRRGGBB.
  uint32_t ScreenColour(int x, int y) {
    // The lock must last until the pixel has been read; it is released on each of the returns
    // below.
    CSurfaceLock lock(Screen(), SURFACE_LOCK_READ);
    const uint8_t* p = Screen().Row(y) + x * Screen().BytesPerPixel();
    // A 32-bit pixel lies in memory as blue, green, red, so the bytes are put back in the opposite
    // order. The fourth byte is dropped: cleared black, 0xFF000000, reads as 0.
    if (Screen().BytesPerPixel() == 4) return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    // A 16-bit pixel is stored low byte first, with 5 bits of red, 6 of green and 5 of blue.
    const uint32_t v = uint32_t(p[0] | p[1] << 8);
    // Each channel is stretched to 0-255, multiplying before dividing so that full strength stays
    // exact: 0xF800 has red 31, 31 * 255 / 31 = 255, and gives 0xFF0000.
    return ((v >> 11) & 31) * 255 / 31 << 16 | ((v >> 5) & 63) * 255 / 63 << 8 | (v & 31) * 255 / 31;
  }

  // The colour's strongest channels, so that codec and dither errors do not
  // matter: 'R', 'G', 'B', 'W' (white), 'K' (black), '?' otherwise.
  char Hue(int x, int y) {
    const uint32_t c = ScreenColour(x, y);
    // Above 160 a channel counts as lit, and below 60 as dark. Anything between is left undecided,
    // so mid grey 0x808080 gives '?', as does a mix of two lit channels such as yellow.
    const bool r = (c >> 16 & 255) > 160, g = (c >> 8 & 255) > 160, b = (c & 255) > 160;
    const bool dark = (c >> 16 & 255) < 60 && (c >> 8 & 255) < 60 && (c & 255) < 60;
    if (r && g && b) return 'W';
    if (dark) return 'K';
    return r && !g && !b ? 'R' : g && !r && !b ? 'G' : b && !r && !g ? 'B' : '?';
  }
};

// Two scales are at work. The item's reported width is 512 / 800 = 0.64 of the screen, but
// painting scales from the design size: 512 * 800 / 1024 = 400 columns and 384 * 600 / 768 = 300
// rows.
TEST_F(ScreenItems, AJpegPictureIsStretchedFromTheDesignSizeAndClippedToTheScreen) {
  BootAt();
  CJpegItem picture;
  ASSERT_TRUE(picture.Create("Back", "Jpg\\Quad512.jpg", nullptr, 0.5f, 0.5f));
  EXPECT_FALSE(picture.IsFullScreen());
  EXPECT_FLOAT_EQ(picture.GetWidth(), 512.0f / 800.0f) << "the item's size is the picture's on the screen";
  ClearScreen();
  picture.OnPaint();
  // 512 x 384 designed for 1024 x 768 covers columns 400-799 and rows 300-599.
  EXPECT_EQ(Hue(399, 300), 'K');
  EXPECT_EQ(Hue(400, 299), 'K');
  // The four samples lie a pixel or so inside the corners, so rounding at the edges of the stretch
  // does not decide the result.
  EXPECT_EQ(Hue(401, 301), 'R');
  EXPECT_EQ(Hue(798, 301), 'G');
  EXPECT_EQ(Hue(401, 598), 'B');
  EXPECT_EQ(Hue(798, 598), 'W');

  // Half off the screen: the whole picture squeezed into the visible part.
  picture.SetPosition(0.9f, 0.0f);
  ClearScreen();
  picture.OnPaint();
  // 0.9 * 800 = 720, which leaves 80 of the 400 columns visible. Cropping would show only the red
  // left half there; finding green at column 798 proves that the whole width was squeezed in.
  EXPECT_EQ(Hue(721, 1), 'R');
  EXPECT_EQ(Hue(798, 1), 'G');
  EXPECT_EQ(Hue(719, 1), 'K');

  picture.SetPosition(1.2f, 0.2f);
  ClearScreen();
  picture.OnPaint();
  // The position is column 960, past the right edge. Row 300 is sampled because the picture would
  // span rows 120 to 419, so anything drawn by mistake across the screen would cross it.
  for (int x = 0; x < 800; x += 50) EXPECT_EQ(Hue(x, 300), 'K') << "wholly off the screen draws nothing";
}

// Boots the game twice, once for each screen depth, and checks that only a picture of the screen's
// size placed exactly at the origin counts as full screen.
TEST_F(ScreenItems, AScreenSizedJpegAtTheOriginIsCopiedUnscaledAtEitherDepth) {
  for (const int bits : {16, 32}) {
    BootAt(bits == 16 ? "bFullScreen=1\nbScreenResolution=1\n" : "bScreenResolution=1\nbUse32BitsScreen=1\n");
    // Stops the test if the options did not give the wanted depth, since the checks below would
    // then run twice on the same format.
    ASSERT_EQ(int(Screen().format.bitsPerPixel), bits);
    CJpegItem picture;
    ASSERT_TRUE(picture.Create("Back", "Jpg\\Full800.jpg", nullptr, 0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(picture.IsFullScreen());
    ClearScreen();
    picture.OnPaint();
    EXPECT_EQ(Hue(0, 0), 'R') << bits;
    EXPECT_EQ(Hue(799, 0), 'G');
    EXPECT_EQ(Hue(0, 599), 'B');
    EXPECT_EQ(Hue(799, 599), 'W');
    CJpegItem lower;
    // Same file and size, but 0.01 * 600 = 6 rows down, which is enough to lose the full-screen
    // state.
    ASSERT_TRUE(lower.Create("Lower", "Jpg\\Full800.jpg", nullptr, 0.0f, 0.01f));
    EXPECT_FALSE(lower.IsFullScreen());

    // A display reset gives back the same picture at the same place.
    picture.PreRefresh();
    picture.Refresh();
    EXPECT_TRUE(picture.IsFullScreen());
    EXPECT_EQ(picture.GetName(), "Back");
    EXPECT_EQ(picture.GetPictureWidth(), 800);
    // The next pass boots again with other options, so the running game is restarted first.
    Restart();
  }
}

// A reset that keeps the screen's format keeps the decoded picture (the file
// is not decoded again: a mark put on it survives); one that changes the
// format decodes it again in the new one.
TEST_F(ScreenItems, AJpegIsDecodedAgainOnlyWhenADisplayResetChangesTheScreenFormat) {
  BootAt("bFullScreen=1\nbScreenResolution=1\n");
  ASSERT_EQ(int(Screen().format.bitsPerPixel), 16);
  CJpegItem picture;
  ASSERT_TRUE(picture.Create("Back", "Jpg\\Full800.jpg", nullptr, 0.0f, 0.0f));
  // Zeroes the first four bytes of the top row: two pixels at 16 bits, one at 32. The picture is
  // red there, so a fresh decode cannot leave all four at zero. The lock ends with the lambda,
  // before the picture is refreshed or painted.
  const auto mark = [&] {
    CSurfaceLock lock(picture.GetPicture(), SURFACE_LOCK_WRITE);
    std::fill_n(picture.GetPicture().Row(0), 4, uint8_t{0});
  };
  const auto marked = [&] {
    CSurfaceLock lock(picture.GetPicture(), SURFACE_LOCK_READ);
    const uint8_t* row = picture.GetPicture().Row(0);
    return std::all_of(row, row + 4, [](uint8_t b) { return b == 0; });
  };
  mark();
  // No display reset happens between these two calls, so the screen's format is the same on both
  // sides and the marked pixels must survive.
  picture.PreRefresh();
  picture.Refresh();
  EXPECT_TRUE(picture.IsLoaded());
  EXPECT_TRUE(picture.IsFullScreen());
  EXPECT_TRUE(marked()) << "the same format keeps the picture";

  // The order matters: the item is prepared first, then the setting is changed and the reset
  // queued. The frame that runs next carries the reset out, and only then does Refresh see the
  // 32-bit format.
  picture.PreRefresh();
  Game().SetMemoVar("bUse32BitsScreen", "1");
  Game().QueueResetDisplay();
  RunFrames(1);
  ASSERT_EQ(int(Screen().format.bitsPerPixel), 32);
  picture.Refresh();
  EXPECT_TRUE(picture.IsLoaded());
  EXPECT_EQ(picture.GetPicture().format, Screen().format);
  EXPECT_FALSE(marked()) << "another format decodes the file again";
  ClearScreen();
  picture.OnPaint();
  EXPECT_EQ(Hue(0, 0), 'R');
  EXPECT_EQ(Hue(799, 599), 'W');
}

// Create reports failure, yet the item still holds a usable 32 x 32 picture in the screen's
// format.
TEST_F(ScreenItems, AMissingJpegFailsAndLeavesACheckerboard) {
  BootAt();
  CJpegItem picture;
  EXPECT_FALSE(picture.Create("Back", "Jpg\\Nothing.jpg", nullptr, 0, 0));
  EXPECT_TRUE(Logged("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !"));
  EXPECT_EQ(picture.GetPictureWidth(), 32);
  ASSERT_EQ(picture.GetPicture().width, 32u);
  // Held to the end of the test, because the lambda below reads the pixel memory directly.
  CSurfaceLock lock(picture.GetPicture(), SURFACE_LOCK_READ);
  // Black has every colour bit clear, white every one set.
  const auto pixel = [&](int x, int y) { return picture.GetPicture().Row(y)[x * picture.GetPicture().BytesPerPixel()]; };
  // The squares are two pixels wide: (2, 0) gives 1 + 0, odd and black, while (2, 2) gives 1 + 1,
  // even and white again.
  EXPECT_EQ(pixel(0, 0), 0xFF) << "white where (x / 2 + y / 2) is even";
  EXPECT_EQ(pixel(2, 0), 0x00);
  EXPECT_EQ(pixel(2, 2), 0xFF);
  EXPECT_EQ(picture.GetPicture().format, CPixelFormat(Game().GetScreenFormatId()));
}

// A picture with notifications is a button: one click a press, however
// long the press is held.
TEST_F(ScreenItems, AJpegWithNotificationsFocusesOnceAndClicksOnceAPress) {
  BootAt();
  CJpegItem picture;
  ASSERT_TRUE(picture.Create("Map", "Jpg\\Quad512.jpg", nullptr, 0.5f, 0.5f));
  NotifyInterface(picture);
  // The last two arguments follow the button: true, false on the press, true, true while it is
  // held, and false, true on the release. The picture covers columns 400-799 and rows 300-599, so
  // (100, 100) is outside it and (500, 400) inside.
  Mouse(100, 100, false, false);
  picture.Update(0);
  EXPECT_EQ(Events(), "");
  Mouse(500, 400, false, false);
  picture.Update(10);
  Mouse(500, 400, true, false);
  picture.Update(20);
  EXPECT_TRUE(Game().m_leftButton) << "the picture does not use the click up";
  Mouse(500, 400, true, true);
  picture.Update(30);
  // Events hands over what was queued since the last call, so the later check sees only the events
  // that follow this one.
  EXPECT_EQ(Events(), "Map:Focus:1;Map:Clic:0;") << "held, no new click";
  Mouse(100, 100, false, false);
  picture.Update(40);
  Mouse(500, 400, false, false);
  // Coming back onto the picture queues no second focus event; the final check would show it
  // before the click.
  picture.Update(50);
  Mouse(500, 400, true, false);
  picture.Update(60);
  EXPECT_EQ(Events(), "Map:Clic:0;") << "leaving queues nothing; the next press clicks";
}

// Unlike a JPEG, a TGA item is still created when its file is missing, and paints a checkerboard
// instead.
TEST_F(ScreenItems, ATgaPictureOrItsCheckerboardIsPaintedAndTraced) {
  BootAt();
  const uint32_t colour = 0xFFFF00FF;
  CTgaItem mask;
  ASSERT_TRUE(mask.Create("Mask", "Tga\\Green.tga", nullptr, 0.0f, 0.0f, &colour));
  EXPECT_TRUE(Logged("Loading : Tga\\Green.tga"));
  EXPECT_EQ(mask.GetColour(), colour);
  ClearScreen();
  mask.OnPaint();
  // 8 x 4 designed for 1024 x 768: 6 x 3 pixels on an 800 x 600 screen.
  EXPECT_EQ(Hue(5, 2), 'G');
  EXPECT_EQ(Hue(6, 2), 'K');
  EXPECT_EQ(Hue(5, 3), 'K');

  CTgaItem missing;
  ASSERT_TRUE(missing.Create("Gone", "Tga\\Gone.tga", nullptr, 0.5f, 0.5f, &colour)) << "still made";
  EXPECT_TRUE(Logged("Missing : Tga\\Gone.tga"));
  EXPECT_EQ(missing.GetPicture().width, 32u);
  missing.OnPaint();
  // The item starts at column 400, in a white square. Column 402 is two pixels on, or 2.56 in the
  // picture after scaling by 1024 / 800, and falls in the next square, which is black.
  EXPECT_EQ(Hue(400, 300), 'W');
  EXPECT_EQ(Hue(402, 300), 'K');
}

TEST_F(ScreenItems, TextItemsTakeTheSizeOfTheirTextOrTheirOwn) {
  BootAt();
  const uint32_t white = 0xFFFFFFFF;
  CTxtItem fitted;
  // A width or height of -1 asks the item to measure its text.
  ASSERT_TRUE(fitted.Create("T", "Quit the game", 0, &white, 0.1f, 0.1f, HA_LEFT, VA_TOP, -1, -1));
  // The box starts at the item's position in pixels, 0.1 * 800 and 0.1 * 600. ComputeTextRect
  // fills in the last two values, the text's width and height, which the item must match as
  // fractions of the screen.
  int box[4] = {80, 60, -1, -1};
  ASSERT_TRUE(Game().GetFontSet()->ComputeTextRect(box, &Screen(), "Quit the game", 0, HA_LEFT, VA_TOP, false));
  EXPECT_FLOAT_EQ(fitted.GetWidth(), float(box[2]) / 800.0f);
  EXPECT_FLOAT_EQ(fitted.GetHeight(), float(box[3]) / 600.0f);
  EXPECT_GT(box[2], 20);

  CTxtItem fixed;
  ASSERT_TRUE(fixed.Create("F", "Quit the game", 0, &white, 0.1f, 0.1f, HA_LEFT, VA_TOP, 0.3f, -1));
  EXPECT_FLOAT_EQ(fixed.GetWidth(), 0.3f);
  // 0.02 * 800 is 16 pixels. The text was just shown to be wider than 20, so it cannot fit on one
  // line, and the fitted height must exceed the single line's box[3].
  fixed.SetSize(0.02f, fixed.GetHeight());
  EXPECT_GT(fixed.CountLines(), 1) << "a narrow item wraps";
  EXPECT_GT(fixed.FitHeight(false), box[3]);

  fixed.SetText("");
  // An empty text is stored as one space.
  EXPECT_STREQ(fixed.GetText(), " ");
  CTxtItem unnamed;
  // A null text is refused, unlike an empty one.
  EXPECT_FALSE(unnamed.Create("N", nullptr, 0, &white, 0, 0, HA_LEFT, VA_TOP, -1, -1));
  EXPECT_TRUE(Logged("Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !"));
}

TEST_F(ScreenItems, TheShadowIsOnePixelRightOfTheTextAndABlankTextHasNoBox) {
  BootAt("bScreenResolution=1\nbUse32BitsScreen=1\n");
  const uint32_t white = 0xFFFFFFFF;
  CTxtItem text;
  ASSERT_TRUE(text.Create("T", "Quit", 2, &white, 0.1f, 0.1f, HA_LEFT, VA_TOP, -1, -1));
  text.shadow = true;
  text.shadowColour = 0xFFFF0000;
  ClearScreen();
  text.OnPaint();
  int whiteRight = -1, redRight = -1, whiteTop = 1000, redTop = 1000;
  // The text starts at (80, 60); the scan begins 20 pixels before it each way, so a shadow drawn
  // to the left or above would be caught too.
  for (int y = 40; y < 140; ++y) {
    for (int x = 60; x < 300; ++x) {
      // Glyph edges are smoothed: count only pixels the text or the
      // shadow covers for the most part.
      const uint32_t c = ScreenColour(x, y);
      const int r = int(c >> 16 & 255), g = int(c >> 8 & 255);
      // White has green and the red shadow has none, so the green channel alone tells text from
      // shadow.
      if (g > 128) whiteRight = std::max(whiteRight, x), whiteTop = std::min(whiteTop, y);
      if (r > 128 && g < 64) redRight = std::max(redRight, x), redTop = std::min(redTop, y);
    }
  }
  // Still -1 if no text pixel was found, which would make the comparisons below meaningless.
  ASSERT_GT(whiteRight, 0);
  EXPECT_EQ(redRight, whiteRight + 1);
  EXPECT_EQ(redTop, whiteTop);

  CTxtItem blank;
  // The size is given, so the box would cover columns 400-479 and rows 300-359 even though there
  // is nothing to write.
  ASSERT_TRUE(blank.Create("B", "", 0, &white, 0.5f, 0.5f, HA_LEFT, VA_TOP, 0.1f, 0.1f));
  blank.background = true;
  blank.backgroundColour = 0xFFFFFFFF;
  ClearScreen();
  blank.OnPaint();
  EXPECT_EQ(ScreenColour(420, 320), 0u) << "no box behind a blank";
  blank.SetText("Play");
  blank.OnPaint();
  // Sampled near the box's lower right corner, away from the top left where the text starts, so
  // that the background is what shows.
  EXPECT_NE(ScreenColour(470, 350), 0u) << "the box behind a text";
}

// Follows one button through its states. Of the sprite's four frames, 0 is idle, 1 hovered, 2
// disabled and 3 pressed, and the caption's colour changes with hovering and disabling.
TEST_F(ScreenItems, AClickSequenceOnAButtonGivesItsEventsInOrder) {
  BootAt();
  CButtonItem button;
  // Side by side: a 20 x 10 sprite for 640 x 480 (25 x 12 pixels here).
  ASSERT_TRUE(button.Create("Ok", "Spr\\Button4.spr", "Play", 0, 0.01f, 0.1f, 0.1f, 640, 480, 0.0f, 3));
  NotifyInterface(button);
  CSprItem* sprite = button.GetSprItem();
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->GetFrameCount(), 4);
  // The sprite starts at (80, 60), from 0.1 of the screen each way, and covers 25 x 12 pixels, so
  // this point lies 5 columns and 3 rows inside it.
  const int x = 85, y = 63;  // on the sprite

  Mouse(10, 10, false, false);
  button.Update(0);
  EXPECT_EQ(sprite->GetFrame(), 0);
  Mouse(x, y, false, false);
  button.Update(10);
  EXPECT_EQ(sprite->GetFrame(), 1);
  EXPECT_EQ(button.GetTxtItem()->colour, 0xFFC4544Bu);
  Mouse(x, y, true, false);
  button.Update(20);
  // Clearing the game's flag is what keeps an item updated later from taking the same click.
  EXPECT_FALSE(Game().m_leftButton) << "the click is used up";
  EXPECT_EQ(sprite->GetFrame(), 3);
  Mouse(x, y, true, true);
  button.Update(30);
  EXPECT_EQ(sprite->GetFrame(), 3) << "pressed while held";
  Mouse(x, y, false, true);
  button.Update(40);
  // Released with the cursor still on the button, so it returns to the hovered frame, not the idle
  // one.
  EXPECT_EQ(sprite->GetFrame(), 1);
  Mouse(10, 10, false, false);
  button.Update(50);
  button.Update(60);
  EXPECT_EQ(sprite->GetFrame(), 0);
  EXPECT_EQ(button.GetTxtItem()->colour, 0xFFFFFFFFu);
  // One click for the whole press: neither the held update nor the release adds an event. Reading
  // the events here also empties them for the next step.
  EXPECT_EQ(Events(), "Ok:Focus:1;Ok:Clic:0;Ok:Focus:0;");

  // Arriving with a click: the click is queued before the focus.
  Mouse(x, y, true, false);
  button.Update(70);
  EXPECT_EQ(Events(), "Ok:Clic:0;Ok:Focus:1;");

  button.SetEnabled(false);
  button.Update(80);
  EXPECT_EQ(sprite->GetFrame(), 2);
  EXPECT_EQ(button.GetTxtItem()->colour, 0xFFC0C0C0u);
  // The cursor is still on the button, yet disabling it queues no loss of focus.
  EXPECT_EQ(Events(), "");
}

// Both buttons occupy the same place. The first one updated uses up the click, so the second sees
// only the cursor: it gets the focus but no click. Update order therefore decides who is clicked,
// while focus is not exclusive.
TEST_F(ScreenItems, ATwoFrameButtonKeepsItsFrameWhenDisabledAndOverlappingButtonsClickOnce) {
  BootAt();
  CButtonItem first, second;
  ASSERT_TRUE(first.Create("A", "Spr\\Button2.spr", nullptr, 0, 0.0f, 0.1f, 0.1f, 640, 480, 0.0f, 3));
  ASSERT_TRUE(second.Create("B", "Spr\\Button2.spr", nullptr, 0, 0.0f, 0.1f, 0.1f, 640, 480, 0.0f, 3));
  NotifyInterface(first);
  NotifyInterface(second);
  Mouse(85, 63, true, false);
  first.Update(0);
  second.Update(0);
  EXPECT_EQ(Events(), "A:Clic:0;A:Focus:1;B:Focus:1;");
  // With only frames 0 and 1 there is no pressed frame 3, so the button falls back to the hovered
  // one.
  EXPECT_EQ(first.GetSprItem()->GetFrame(), 1) << "pressed shows the hovered frame";
  first.SetEnabled(false);
  first.Update(10);
  EXPECT_EQ(first.GetSprItem()->GetFrame(), 1) << "no disabled frame to show";
}

TEST_F(ScreenItems, TooltipsStayOnTheScreen) {
  BootAt();
  const uint32_t none = 0;
  (void)none;
  struct Case {
    float x, y;
  };
  // One button near the right edge, one at the top and one at the left. The first starts at 0.97,
  // already past the tooltip's right limit of 0.95, so its tip has to be moved left.
  for (const Case& c : {Case{0.97f, 0.5f}, Case{0.5f, 0.0f}, Case{0.0f, 0.5f}}) {
    CButtonItem button;
    ASSERT_TRUE(button.Create("Tip", nullptr, 0, "Play", 0, 4, c.x, c.y, 0.02f, 0.02f, false));
    ASSERT_TRUE(button.AddTips("Starts a new game from the beginning"));
    const CTxtItem* tip = button.GetTooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetName(), "ToolTips");
    // The small margin allows for float rounding in the sum.
    EXPECT_LE(tip->GetX() + tip->GetWidth(), 0.95f + 1e-6f);
    EXPECT_GE(tip->GetX(), 0.0078125f - 1e-6f);
    EXPECT_GE(tip->GetY(), 0.001f - 1e-6f);
    // A null text removes the tooltip instead of leaving an empty one.
    ASSERT_TRUE(button.AddTips(nullptr));
    EXPECT_EQ(button.GetTooltip(), nullptr);
  }
}

TEST_F(ScreenItems, ButtonCreationRefusesWhatItCannotPlace) {
  BootAt();
  CButtonItem empty;
  EXPECT_FALSE(empty.Create("E", nullptr, 0, nullptr, 0, 0, 0.1f, 0.1f, 0.2f, 0.1f, false));
  EXPECT_TRUE(Logged("Erreur vous ne pouvez pas créer de bouton sans texte ni sprite !"));
  // These alignment codes are refused even though the sprite exists; 4 is accepted for the same
  // sprite further down.
  for (const int code : {7, 8, 11, -1}) {
    CButtonItem button;
    EXPECT_FALSE(button.Create("C", "Spr\\Button4.spr", code, nullptr, 0, 0, 0.1f, 0.1f, 0.2f, 0.1f, false)) << code;
  }
  EXPECT_TRUE(Logged("Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !"));

  // Aligned: the sprite centred in the rectangle, the caption laid out in it.
  CButtonItem centred;
  ASSERT_TRUE(centred.Create("C", "Spr\\Button4.spr", 4, "Play", 0, 1, 0.1f, 0.1f, 0.2f, 0.1f, false));
  const CSprItem* sprite = centred.GetSprItem();
  // The rectangle's middle less half the sprite: 0.1 + 0.1 - 0.015625 = 0.184375. The sprite's
  // size is taken against 640 x 480 here, not the interface's 1024 x 768.
  EXPECT_NEAR(sprite->GetX(), 0.1f + 0.1f - 20.0f / 640 / 2, 1e-5f);
  EXPECT_NEAR(sprite->GetY(), 0.1f + 0.05f - 10.0f / 480 / 2, 1e-5f);
  // Caption code 1 means centred at the bottom, and the caption takes the rectangle's full width
  // to be laid out in.
  EXPECT_EQ(centred.GetTxtItem()->GetHAlign(), HA_CENTER);
  EXPECT_EQ(centred.GetTxtItem()->GetVAlign(), VA_BOTTOM);
  EXPECT_FLOAT_EQ(centred.GetTxtItem()->GetWidth(), 0.2f);

  CButtonItem2 beside;
  ASSERT_TRUE(beside.Create("Side", 0.5f, 0.5f, "Spr\\Button4.spr", "Play", 0, -1, 0, 0, 0.01f, false));
  const float sw = beside.GetSprItem()->GetWidth();
  const CTxtItem* caption = beside.GetTxtItem();
  // The given position is the middle of the sprite, not of the whole button: the sprite starts
  // half its width to the left, and the caption follows its right edge after the 0.01 gap.
  EXPECT_NEAR(caption->GetX(), 0.5f - sw / 2 + sw + 0.01f, 1e-5f) << "right of the sprite";
  EXPECT_NEAR(beside.GetX(), 0.5f - sw / 2, 1e-5f);
  // The reported width is the sprite plus the caption; the 0.01 gap is not counted.
  EXPECT_NEAR(beside.GetWidth(), sw + caption->GetWidth(), 1e-5f);
  CButtonItem2 none;
  EXPECT_FALSE(none.Create("N", 0.5f, 0.5f, nullptr, nullptr, 0, -1, 0, 0, 0.0f, false));
  EXPECT_TRUE(Logged("Erreur, vous ne pouvez pas créer de bouton sans texte et sans sprite."));
}

// Results are stored in fields of the script's INTERFACE table, since DoString itself only returns
// a status, and are read back with ScriptValue.
TEST_F(ScreenItems, ScriptsCreateAndDriveTheirItems) {
  BootAt();
  CScriptManager& scripts = *Game().GetScriptManager();
  const std::string handle = std::to_string(Game().GetMainInterface()->GetScriptHandle());
  // Backslashes are escaped twice, once for C++ and once for the script, so four here make one in
  // the path. The two calls after the creation connect the button to the interface's script, so
  // its events reach Events as in the other tests.
  ASSERT_EQ(scripts.DoString(("local b = CreateButtonItem('Go', 'Spr\\\\Button4.spr', 10, 0, 0.01, 0.1, 0.1, 0, 640, 480)\n"
                              "SetNotifyItem('Go', INTERFACE.this, 1)\n"
                              "SetScriptItem('Go', " + handle + ")\n"
                              "INTERFACE.name = GetItemName(b)\n"
                              "INTERFACE.colours = SetColorTxtButtonItem('Go', 300, 0, 0, 1, 2, 3, 4, 5, 6)\n"
                              "INTERFACE.lower = CreateTextItem('T', 11, 0, 0.1, 0.5, -1, -1, 1, 2, 3, 'ha_left', 'VA_TOP')\n"
                              "INTERFACE.text = CreateTextItem('T', 11, 0, 0.1, 0.5, -1, -1, 1, 2, 3, 'HA_LEFT', 'VA_TOP')\n"
                              "INTERFACE.jpeg = CreateJpegItem('J', 'Jpg\\\\Quad512.jpg', 0.1, 0.1, 0, 0)\n"
                              "INTERFACE.tga = CreateTgaItem('M', 'Tga\\\\Gone.tga', 0, 0, 1, 2, 3)\n"
                              "INTERFACE.nojpeg = CreateJpegItem('X', 'Jpg\\\\Gone.jpg', 0.1, 0.1, 0.5, 0.5)\n")
                                 .c_str()),
            0);
  EXPECT_EQ(ScriptValue("INTERFACE.name"), "'Go'");
  // The nine numbers are three colours of red, green and blue: the first is the idle caption and
  // the last the disabled one, as checked further down.
  EXPECT_EQ(ScriptValue("INTERFACE.colours"), "0");
  EXPECT_EQ(ScriptValue("INTERFACE.lower"), "nil") << "alignment names are matched exactly";
  EXPECT_EQ(ScriptValue("INTERFACE.nojpeg"), "nil");
  // A failed creation leaves no item behind under that name.
  EXPECT_EQ(Game().FindItem("X"), nullptr);
  auto* button = dynamic_cast<CButtonItem*>(Game().FindItem("go"));
  ASSERT_NE(button, nullptr) << "script items are found whatever the case";
  // The script passed text number 10, which the text table resolves to this caption.
  EXPECT_EQ(button->GetTxtItem()->GetText(), std::string("Play"));
  auto* jpeg = dynamic_cast<CJpegItem*>(Game().FindItem("J"));
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->GetPictureWidth(), 512) << "a width of 0 keeps the picture's size";
  auto* tga = dynamic_cast<CTgaItem*>(Game().FindItem("M"));
  ASSERT_NE(tga, nullptr);
  // The script gives only red, green and blue; full alpha is added.
  EXPECT_EQ(tga->GetColour(), 0xFF010203u);

  Mouse(85, 63, true, false);
  button->Update(0);
  EXPECT_EQ(Events(), "Go:Clic:0;Go:Focus:1;");
  button->SetEnabled(false);
  button->Update(10);
  // 4, 5, 6 from the script's last colour.
  EXPECT_EQ(button->GetTxtItem()->colour, 0xFF040506u);
  ASSERT_EQ(scripts.DoString("SetColorTxtButtonItem('Go', 300, 0, 0, 0, 0, 0, 0, 0, 0)"), 0);
  button->SetEnabled(true);
  Mouse(10, 10, false, false);
  // The idle colour shows only once the button is enabled and the cursor is off it, so both are
  // set before this update.
  button->Update(20);
  EXPECT_EQ(button->GetTxtItem()->colour, 0xFF2C0000u) << "300 AND 255 = 44";

  // Hiding keeps the item, so the button pointer stays usable below. Destroying returns 0 the
  // first time and -1 once no item has that name.
  ASSERT_EQ(scripts.DoString("INTERFACE.hide = SetVisibleItem('Go', 0)\n"
                             "INTERFACE.gone = DestroyItemByName('T')\n"
                             "INTERFACE.again = DestroyItemByName('T')\n"),
            0);
  EXPECT_FALSE(button->IsVisible());
  EXPECT_EQ(ScriptValue("INTERFACE.gone"), "0");
  EXPECT_EQ(ScriptValue("INTERFACE.again"), "-1");
  EXPECT_EQ(Game().FindItem("T"), nullptr);
}

}  // namespace
}  // namespace gameboot
