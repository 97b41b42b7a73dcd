/*
 * Follows a DirectDrawManager through its life on a headless display: opening the library, opening
 * a device, changing modes, drawing, presenting and closing. Open and OpenDevice are separate
 * steps. Open fills the device and mode lists, while surfaces need the device that OpenDevice
 * opens. Calls answer 1 or a pointer on success and 0 or null on failure, and the reason is then
 * read from the last error code and detail.
 */
#include "video/DirectDrawManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/video/DirectDrawFixture.h"

namespace {

// The detail is printed in hexadecimal, and where it appears depends on the message: 0x1f follows
// in brackets as (1f), 0x40 stands inside the sentence, and the texts for -2060 and -9999 leave it
// out. A tab parts the code from the message.
TEST(DirectDrawErrors, TextsCarryTheCodeTheMessageAndTheDetail) {
  EXPECT_STREQ(DirectDrawManager::FormatError(-2510, 0x1f), "Direct Draw Manager Error -2510\tCan't create surface. (1f)");
  EXPECT_STREQ(DirectDrawManager::FormatError(-9999, 0), "Direct Draw Manager Error -9999\tUndefined error.");
  EXPECT_STREQ(DirectDrawManager::FormatError(-2060, 7), "Direct Draw Manager Error -2060\tDirectDraw Manager is not open.");
  EXPECT_STREQ(DirectDrawManager::FormatError(-2430, 0), "Direct Draw Manager Error -2430\tNo DirectDraw Installed (0).");
  EXPECT_STREQ(DirectDrawManager::FormatError(-2120, 0x40), "Direct Draw Manager Error -2120\tcannot allocate memory(40).");
}

TEST_F(DirectDrawManagerTest, AnotherVersionWarnsAndThenOpensAsTheLibrarysOwn) {
  DirectDrawManager manager;
  // A version mismatch only warns. The fixture's responder answers the box with Ok, and Open goes
  // on and succeeds.
  EXPECT_EQ(manager.Open(100000, false), 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  // The fixture stores a box as its caption, a bar and its text.
  EXPECT_EQ(m_boxes[0],
            "WARNING...|VESKDD.H reports to be at version 102026\nand LIBRARY indicates version 100000.\n"
            "Check out for updated library\nat technical direction offices.");
  EXPECT_EQ(manager.GetBanner(), "Vesk DirectDraw Library Version 1.02.2 DX6");
  ASSERT_EQ(manager.GetDeviceCount(), 1) << "the display is the one device";
  // These are the five modes given to the display in SetUp, so 0 to 4 are valid indices and 5
  // already answers null.
  EXPECT_EQ(manager.GetModeCount(manager.GetDevice(0)), 5);
  EXPECT_EQ(manager.GetDevice(1), nullptr);
  EXPECT_EQ(manager.GetMode(manager.GetDevice(0), 5), nullptr);

  // A second manager is used because the first one is open by now. The true argument asks for the
  // installed DirectDraw version to be checked as well.
  DirectDrawManager checking;
  EXPECT_EQ(checking.Open(DirectDrawManager::kVersion, true), 0) << "no installed DirectDraw to read a version from";
  EXPECT_EQ(checking.GetLastErrorCode(), DirectDrawManager::kErrorNotInstalled);
}

TEST_F(DirectDrawManagerTest, OpenDeviceChecksItsArgumentsAndRefusesASecondOpen) {
  DirectDrawManager manager;
  ASSERT_EQ(manager.Open(DirectDrawManager::kVersion, false), 1);
  DDDeviceRecord wrongSize;
  wrongSize.size = 44;
  // Its size is left at the default, so it gets past the size check and fails only because it is
  // not a record from this manager's list.
  DDDeviceRecord stranger;
  struct Case {
    plat::IDisplay* window;
    const DDDeviceRecord* device;
    int mode;
    int code, detail;
  };
  // Each row spoils one argument. For a bad parameter the detail is the position of that argument,
  // counted from 1; an unknown device has its own code and a detail of 0.
  for (const Case& c : {Case{nullptr, manager.GetDevice(0), 2, DirectDrawManager::kErrorBadParameter, 1},
                        Case{m_display, &wrongSize, 2, DirectDrawManager::kErrorBadParameter, 2},
                        Case{m_display, manager.GetDevice(0), 3, DirectDrawManager::kErrorBadParameter, 3},
                        Case{m_display, &stranger, 2, DirectDrawManager::kErrorDeviceId, 0}}) {
    EXPECT_EQ(manager.OpenDevice(c.window, c.device, c.mode, 0), 0);
    EXPECT_EQ(manager.GetLastErrorCode(), c.code);
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail);
    // IsOpen speaks of the device, so it stays false here although Open has succeeded.
    EXPECT_FALSE(manager.IsOpen());
  }
  // The refused attempts leave nothing half open: the same manager can still open its device,
  // once.
  EXPECT_EQ(manager.OpenDevice(m_display, manager.GetDevice(0), DirectDrawManager::kWindowed, 0), 1);
  EXPECT_EQ(manager.OpenDevice(m_display, manager.GetDevice(0), DirectDrawManager::kWindowed, 0), 0);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorOpenTwice);
}

TEST_F(DirectDrawManagerTest, AWindowTakesTheDesktopsDepthAndTheLargestModeBelowIt) {
  DirectDrawManager manager;
  OpenDevice(manager);
  // In a window the request is only a wish. The desktop is 1024 x 768 x 16, so the depth of 32
  // gives way to 16, 1280 x 1024 is too large, and 1024 x 768 equals the desktop and is not below
  // it. That leaves 800 x 600. The call still answers 1, so a caller has to read the size back.
  EXPECT_EQ(manager.SetDisplayMode(1280, 1024, 32, 0), 1);
  EXPECT_EQ(manager.GetWidth(), 800);
  EXPECT_EQ(manager.GetHeight(), 600);
  EXPECT_EQ(manager.GetBitDepth(), 16);
  EXPECT_EQ(m_display->Shape().width, 800);
  EXPECT_FALSE(m_display->Shape().fullScreen);

  EXPECT_EQ(manager.SetFullScreen(), 1);
  EXPECT_TRUE(m_display->Shape().fullScreen);
  EXPECT_EQ(manager.SetFullScreen(), 0) << "already in full screen";
  EXPECT_EQ(manager.ToggleFullScreen(), 1);
  EXPECT_FALSE(manager.IsFullScreen());
}

TEST_F(DirectDrawManagerTest, PresentShowsTheBackSurfaceWithBlitsAndColourKeys) {
  DirectDrawManager manager;
  OpenDevice(manager);
  CMemorySurface* back = manager.GetBackSurface();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 640u);
  EXPECT_EQ(manager.ColorToPixel(back, 255, 0, 0, 0), 0xF800u);

  // Creation succeeds although an error code remains: the manager falls back to system memory once
  // the faster kinds have been refused.
  CDDSURFACE* sprite = manager.CreateSurfaceObject(2, 2, 0);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorCreateSurface) << "no video or AGP memory here";
  auto* pixels = static_cast<uint16_t*>(sprite->surface->pixels);
  // Top row red and blue, bottom row green and blue. Blue is then made the key colour.
  pixels[0] = 0xF800;
  pixels[1] = 0x001F;
  pixels[2] = 0x07E0;
  pixels[3] = 0x001F;
  EXPECT_EQ(manager.SetColorKeyRGB(sprite->surface, DirectDrawManager::kColorKeySourceBlit, 0, 0, 255, 0), 1);
  // The scales are percentages, so the 2 x 2 sprite covers 4 x 2 pixels from (10, 20): red at
  // columns 10 and 11, nothing at 12 and 13.
  EXPECT_EQ(manager.BlitScaled(10, 20, sprite->surface, 200, 100, false), 1);
  const auto* screen = static_cast<const uint16_t*>(back->pixels);
  EXPECT_EQ(screen[20 * 640 + 10], 0xF800);
  EXPECT_EQ(screen[20 * 640 + 11], 0xF800) << "stretched twice as wide";
  EXPECT_EQ(screen[20 * 640 + 12], 0) << "the key colour is left out";
  EXPECT_EQ(screen[21 * 640 + 10], 0x07E0);
  const int flips = m_display->FlipCount();
  EXPECT_EQ(manager.Present(), 1);
  EXPECT_EQ(m_display->FlipCount(), flips + 1);
  // The frame on the display widens a full 5-bit red to 255, while SplitColor below only shifts
  // it: 31 * 8 = 248.
  EXPECT_EQ(m_display->LastFrame().pixels[20 * 640 + 10], 0xFF0000u);

  EXPECT_EQ(manager.FindSurfaceObject(sprite->surface), sprite);
  EXPECT_EQ(manager.DeleteSurfaceObject(sprite), 1);
  EXPECT_EQ(manager.DeleteSurfaceObject(sprite), 0) << "no longer registered";
  DDPixelFormatInfo info;
  ASSERT_EQ(manager.GetPixelFormatInfo(back, &info), 1);
  int r = 0, g = 0, b = 0, a = 0;
  DirectDrawManager::SplitColor(0xF800, &info, &r, &g, &b, &a);
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g + b + a, 0);
}

TEST_F(DirectDrawManagerTest, AClosedManagerAndMissingMemoryAnswerTheirCodes) {
  DirectDrawManager manager;
  // Only the library is open at this point, so creating a surface is still refused.
  ASSERT_EQ(manager.Open(DirectDrawManager::kVersion, false), 1);
  EXPECT_EQ(manager.CreateOffscreenSurface(4, 4, 0), nullptr);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorNotOpen);
  // The fixture calls Open once more on the manager that is already open, and that has to answer 1
  // again.
  OpenDevice(manager);
  // Video memory asked for by name has no fallback to system memory, unlike a request that names
  // no memory.
  EXPECT_EQ(manager.CreateOffscreenSurface(4, 4, DirectDrawManager::kCapsVideoMemory), nullptr);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorCreateSurface);
  manager.Close();
  EXPECT_FALSE(manager.IsOpen());
  EXPECT_EQ(manager.GetBackSurface(), nullptr);
  // Close gives up the device and its back surface but keeps the device list, so GetDevice(0)
  // works without another Open.
  EXPECT_EQ(manager.OpenDevice(m_display, manager.GetDevice(0), DirectDrawManager::kFullScreen, 0), 1)
      << "the device opens again after Close";
}

}  // namespace
