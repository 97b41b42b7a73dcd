/*
 * Drives the game window against a simulated display and input, checking the mode it opens in,
 * when a frame is shown, and how it recovers from losing focus or its target. Tests draw into the
 * static back buffer, call Flip and compare the last frame the display received. Injected events
 * take effect only when a pass of the scheduler runs, so each batch is followed by one before
 * anything is checked. A second suite shows memory surfaces directly, without the back buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HeadlessDisplayFixture.h"
#include "display/ColorFilter.h"
#include "display/Draw.h"
#include "display/PresentSurface.h"

namespace {

using DirectDrawWindowTest = HeadlessDisplayFixture;

// Shared by the whole process because the handler is a plain function; the test that counts must
// set it to zero first.
int g_activations = 0;

// What the core's activation handler does: draw the frame again and show it.
void Redraw(CDirectDrawWindow* window) {
  ++g_activations;
  const unsigned blue = 0xFF0000FF;
  Clear(CDirectDrawWindow::BackSurface, &blue);
  window->Flip();
}

TEST_F(DirectDrawWindowTest, AWindowTakesTheDesktopDepthAndFullScreenTheRequestedOne) {
  // Set before the window opens: a window follows the desktop's 16 bits although 32 were
  // requested, while the full-screen open below keeps the 32 it asks for.
  m_display->SetDesktopMode({1280, 1024, 16});
  OpenWindow(64, 48, CPixelFormat(PIXEL_X8R8G8B8), 0);
  EXPECT_EQ(CDirectDrawWindow::BackSurface.format, CPixelFormat(PIXEL_R5G6B5));
  EXPECT_EQ(CDirectDrawWindow::BackSurface.width, 64u);
  EXPECT_FALSE(m_display->Shape().fullScreen);

  OpenWindow(640, 480, CPixelFormat(PIXEL_X8R8G8B8), 0x21);
  EXPECT_EQ(CDirectDrawWindow::BackSurface.format, CPixelFormat(PIXEL_X8R8G8B8));
  EXPECT_TRUE(m_display->Shape().fullScreen);
  EXPECT_EQ(m_window->GetFlags(), 0x20u) << "a system-memory back buffer is shown by copying";
  EXPECT_EQ(CTask::ScheduledCount(), 1u) << "reshaping starts no second dispatch task";
  EXPECT_EQ(m_display->OpenCount(), 2);
}

TEST_F(DirectDrawWindowTest, AFullScreenModeTheDisplayLacksIsRefused) {
  // The only listed mode differs in size, not depth. After the refusal the window must no longer
  // count as opening, or a later attempt would start from a half-finished state.
  UseModes({{640, 480, 16}});
  try {
    OpenWindow(800, 600, CPixelFormat(PIXEL_R5G6B5), 0x21);
    FAIL() << "opened a mode that is not listed";
  } catch (const Talmor::CDirectDrawException& error) {
    EXPECT_EQ(error.code, DDERR_INVALIDMODE);
    EXPECT_FALSE(m_window->IsOpening());
  }
}

TEST_F(DirectDrawWindowTest, FlipShowsTheBackBufferUnlessMinimized) {
  UseModes({{4, 2, 32}});
  OpenWindow(4, 2, CPixelFormat(PIXEL_X8R8G8B8), 0x21);
  const unsigned red = 0xFFFF0000;
  // The inclusive rectangle covers 2 by 2 pixels, so each row of the 4 by 2 frame is two red
  // pixels followed by two black ones.
  Clear(CDirectDrawWindow::BackSurface, CRect(0, 0, 1, 1), &red);
  m_window->Flip();
  ASSERT_EQ(m_display->FlipCount(), 1);
  EXPECT_EQ(m_display->LastFrame().pixels,
            (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0, 0, 0xFF0000, 0xFF0000, 0, 0}));
  m_display->InjectEvent(plat::DisplayEvent::Minimized);
  Pass();
  // This Flip must show nothing and leave the count at 1. The second frame comes from the exposure
  // event handled in the next pass, without a call to Flip by the test.
  m_window->Flip();
  EXPECT_EQ(m_display->FlipCount(), 1);
  m_display->InjectEvent(plat::DisplayEvent::Restored);
  m_display->InjectEvent(plat::DisplayEvent::Exposed);
  Pass();
  EXPECT_EQ(m_display->FlipCount(), 2) << "a window shown again presents its frame";
}

TEST_F(DirectDrawWindowTest, ALostTargetIsRestoredAndTheFrameShownAgain) {
  OpenWindow(2, 2, CPixelFormat(PIXEL_R5G6B5), 0);
  const unsigned white = 0xFFFFFFFF;
  Clear(CDirectDrawWindow::BackSurface, &white);
  m_display->LoseTarget();
  // One call has to notice the loss, restore the target and still show the frame. White stays
  // 0xFFFFFF although the buffer has 16 bits, since full channels widen to full ones.
  m_window->Flip();
  EXPECT_EQ(m_display->RestoreCount(), 1);
  ASSERT_EQ(m_display->FlipCount(), 1);
  EXPECT_EQ(m_display->LastFrame().pixels, std::vector<uint32_t>(4, 0xFFFFFF));
}

TEST_F(DirectDrawWindowTest, ReactivationReacquiresInputRestoresAndRedraws) {
  g_activations = 0;
  OpenWindow(2, 2, CPixelFormat(PIXEL_R5G6B5), 0);
  const CWindowCallback handler(Redraw);
  m_window->SetActivationHandler(&handler);
  m_display->InjectEvent(plat::DisplayEvent::Deactivated);
  Pass();
  EXPECT_FALSE(m_window->IsActive());
  EXPECT_FALSE(m_input->IsAcquired(plat::InputDevice::Keyboard));
  EXPECT_FALSE(m_input->IsAcquired(plat::InputDevice::Mouse));
  // The target is lost only after the deactivation has been handled, so the first redraw still
  // reaches the display. Activation must then restore the target before the handler runs again,
  // which makes two activations, two flips and one restore.
  m_display->LoseTarget();
  m_display->InjectEvent(plat::DisplayEvent::Activated);
  Pass();
  EXPECT_TRUE(m_window->IsActive());
  EXPECT_TRUE(m_input->IsAcquired(plat::InputDevice::Keyboard));
  EXPECT_EQ(g_activations, 2);
  EXPECT_EQ(m_display->RestoreCount(), 1);
  ASSERT_EQ(m_display->FlipCount(), 2) << "redrawn on deactivation (target still there) and after restoring";
  EXPECT_EQ(m_display->LastFrame().pixels, std::vector<uint32_t>(4, 0x0000FF));
}

TEST_F(DirectDrawWindowTest, TheColourFilterTintsTheBackBufferInSoftware) {
  UseModes({{4, 4, 32}});
  OpenWindow(4, 4, CPixelFormat(PIXEL_X8R8G8B8), 0x21);
  const unsigned grey = 0xFF404040;
  Clear(CDirectDrawWindow::BackSurface, &grey);
  CColorFilter filter(m_window->ColorFilterScreen());
  const unsigned tint = 0xFF200000;
  ASSERT_TRUE(filter.Create(&tint));
  filter.Apply();
  m_window->Flip();
  // Pixel 5 is (1, 1) in a 4-wide frame. Red is 0x40 + 0x20 = 0x60, and the tint has no green or
  // blue to add.
  EXPECT_EQ(m_display->LastFrame().pixels[5], 0x604040u);
}

TEST_F(DirectDrawWindowTest, DestroyingTheWindowReleasesItsSurfacesAndAsksToQuit) {
  OpenWindow(2, 2, CPixelFormat(PIXEL_R5G6B5), 0);
  m_window.reset();
  // The back buffer is static and outlives the window object, so the destructor has to release it
  // explicitly; that is also why it can still be queried here.
  EXPECT_FALSE(CDirectDrawWindow::BackSurface.IsCreated());
  EXPECT_EQ(CDirectDrawWindow::Instance(), nullptr);
  const std::optional<plat::Message> message = plat::PollMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->type, plat::MessageType::Quit);
}

}  // namespace

namespace {

using PresentSurfaceTest = HeadlessDisplayFixture;

// The pixels are read by their size alone, as a device-independent bitmap.
TEST_F(PresentSurfaceTest, ASurfaceIsShownByItsPixelSize) {
  CDirectDrawWindow& window = OpenWindow(640, 480, CPixelFormat(PIXEL_R5G6B5), 0);
  CMemorySurface x555(2, 1, CPixelFormat(PIXEL_R5G5B5));
  CMemorySurface rgb(2, 1, CPixelFormat(PIXEL_R8G8B8));
  CMemorySurface palette(2, 1, CPixelFormat(PIXEL_PALETTE8));
  // Full red in 5-5-5. Read as 5-6-5 the same word would be red 15 and green 32, so the expected
  // 0xFF0000 shows which layout a 16-bit surface is taken to have.
  static_cast<uint16_t*>(x555.pixels)[0] = 0x7C00;
  static_cast<uint16_t*>(x555.pixels)[1] = 0;
  // Three bytes per pixel, blue first: 30 20 10 reads as 0x102030, and FF 00 00 is pure blue.
  const uint8_t bytes[] = {0x30, 0x20, 0x10, 0xFF, 0x00, 0x00};
  std::memcpy(rgb.pixels, bytes, sizeof bytes);
  PresentSurface(window, x555);
  EXPECT_EQ(m_display->LastFrame().pixels, (std::vector<uint32_t>{0xFF0000, 0}));
  EXPECT_EQ(m_display->LastFrame().width, 2) << "one to one, not scaled to the window";
  PresentSurface(window, rgb);
  EXPECT_EQ(m_display->LastFrame().pixels, (std::vector<uint32_t>{0x102030, 0x0000FF}));
  // Neither throws nor presents: the count stays at the two frames shown before.
  PresentSurface(window, palette);
  EXPECT_EQ(m_display->FlipCount(), 2) << "an 8-bit surface shows nothing";
}

}  // namespace
