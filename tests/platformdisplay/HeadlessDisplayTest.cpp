/*
 * Checks the conversion of frames to 32-bit pixels, then drives the display that has no screen.
 * The conversion cases each place one raw pixel in a padded frame and read it back as 0x00RRGGBB.
 * The display tests share a fixture that gives each test a fresh, unopened display, so a test must
 * open it before a frame can be shown. Events, lost targets and refreshes are fed in or counted by
 * the display itself, which makes the results repeatable.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/display/HeadlessDisplay.h"

namespace {

struct ConversionCase {
  plat::FrameLayout layout;
  uint32_t pixel;
  uint32_t expected;
  const char* why;
};

TEST(FrameConversion, WidensEachLayoutToFullIntensity) {
  // A narrow field is widened by repeating its top bits below itself: blue 16 of 31 becomes (16 <<
  // 3) | (16 >> 2) = 128 + 4 = 0x84, and 31 becomes 255.
  const ConversionCase cases[] = {
      {plat::FrameLayout::R5G6B5, 0xFFFF, 0xFFFFFF, "all bits set stay white"},
      {plat::FrameLayout::R5G6B5, 0xF800, 0xFF0000, "red field"},
      {plat::FrameLayout::R5G6B5, 0x07E0, 0x00FF00, "six green bits"},
      {plat::FrameLayout::R5G6B5, 0x0010, 0x000084, "blue 16 repeats its top bits"},
      {plat::FrameLayout::R5G5B5, 0x7C00, 0xFF0000, "red field of 5-5-5"},
      {plat::FrameLayout::R5G5B5, 0x83E0, 0x00FF00, "the unused top bit is ignored"},
      {plat::FrameLayout::B8G8R8, 0x102030, 0x102030, "bytes blue, green, red"},
      {plat::FrameLayout::X8R8G8B8, 0xAB123456, 0x123456, "the x byte is cleared"},
  };
  for (const ConversionCase& c : cases) {
    // Two rows with a padded pitch, the pixel in the second row's second column.
    std::vector<uint8_t> bytes(2 * 16, 0);
    const int size = plat::BitsPerPixel(c.layout) / 8;
    // Copies the low bytes of the value, relying on little-endian order: 0x102030 is stored as 30
    // 20 10, that is blue, green, red. Offset 16 skips the first row with its padding, and size
    // skips one column.
    std::memcpy(bytes.data() + 16 + size, &c.pixel, static_cast<size_t>(size));
    const plat::Frame frame{bytes.data(), 2, 2, 16, c.layout};
    // The filler shows that each output pixel is really written: out[0] must become 0, top byte
    // included. The output has no padding, so row 1, column 1 of a frame 2 wide is index 3.
    std::vector<uint32_t> out(4, 0xDEADBEEF);
    plat::ConvertFrameToXrgb(frame, out.data());
    EXPECT_EQ(out[3], c.expected) << c.why;
    EXPECT_EQ(out[0], 0u) << c.why;
  }
}

class HeadlessDisplayTest : public ::testing::Test {
 protected:
  // The frame only points into the vector, which must outlive it and not be resized meanwhile.
  // Rows are packed at 2 bytes a pixel.
  plat::Frame FrameOf(std::vector<uint16_t>& pixels, int width, int height) {
    return {pixels.data(), width, height, width * 2, plat::FrameLayout::R5G6B5};
  }

  plat::HeadlessDisplay display;
};

TEST_F(HeadlessDisplayTest, OpeningActivatesOnceAndReshapingKeepsTheWindow) {
  ASSERT_TRUE(display.Open({64, 48, false, "title"}));
  // A second Open takes the new shape and is counted, but queues no second Activated event.
  ASSERT_TRUE(display.Open({32, 24, true, "other"}));
  EXPECT_EQ(display.OpenCount(), 2);
  EXPECT_TRUE(display.Shape().fullScreen);
  EXPECT_EQ(display.PollEvent(), plat::DisplayEvent::Activated);
  EXPECT_EQ(display.PollEvent(), std::nullopt);
  EXPECT_FALSE(display.Open({0, 24, false, ""}));
}

TEST_F(HeadlessDisplayTest, KeepsTheLastFrameAndCountsFlips) {
  std::vector<uint16_t> pixels = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  EXPECT_EQ(display.Present(FrameOf(pixels, 2, 2)), plat::PresentResult::Failed) << "no window yet";
  display.Open({2, 2, false, ""});
  // Only this frame counts as a flip; the one refused before Open does not.
  EXPECT_EQ(display.Present(FrameOf(pixels, 2, 2)), plat::PresentResult::Shown);
  plat::FrameImage image;
  ASSERT_TRUE(display.ReadFrame(image));
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  EXPECT_EQ(display.FlipCount(), 1);
}

TEST_F(HeadlessDisplayTest, ALostTargetRefusesFramesUntilRestored) {
  std::vector<uint16_t> pixels(4, 0xFFFF);
  display.Open({2, 2, false, ""});
  display.PollEvent();
  display.LoseTarget();
  EXPECT_EQ(display.Present(FrameOf(pixels, 2, 2)), plat::PresentResult::Lost);
  EXPECT_TRUE(display.Restore());
  EXPECT_EQ(display.Present(FrameOf(pixels, 2, 2)), plat::PresentResult::Shown);
  EXPECT_EQ(display.RestoreCount(), 1);
  EXPECT_EQ(display.FlipCount(), 1);
}

// A hook that writes down each event with its own name.
void NoteEvent(void* notes, plat::DisplayEvent event) {
  static_cast<std::vector<std::pair<int, plat::DisplayEvent>>*>(notes)->push_back({0, event});
}
void NoteEventSecond(void* notes, plat::DisplayEvent event) {
  static_cast<std::vector<std::pair<int, plat::DisplayEvent>>*>(notes)->push_back({1, event});
}

TEST_F(HeadlessDisplayTest, AnEventHookSeesEachEventBeforeThePollerAndGivesBackTheOneItReplaced) {
  std::vector<std::pair<int, plat::DisplayEvent>> notes;
  EXPECT_EQ(display.SetEventHook({&NoteEvent, &notes}).procedure, nullptr);
  display.InjectEvent(plat::DisplayEvent::Exposed);
  EXPECT_EQ(display.PollEvent(), plat::DisplayEvent::Exposed) << "the poller still gets the event";
  const plat::IDisplay::EventHook replaced = display.SetEventHook({&NoteEventSecond, &notes});
  EXPECT_EQ(replaced.procedure, &NoteEvent);
  EXPECT_EQ(replaced.userData, &notes);
  display.InjectEvent(plat::DisplayEvent::CloseRequested);
  // Polled before the hook is removed, so the second hook notes CloseRequested; Minimized,
  // injected after the removal, reaches neither.
  display.PollEvent();
  display.SetEventHook({});
  display.InjectEvent(plat::DisplayEvent::Minimized);
  display.PollEvent();
  EXPECT_EQ(notes, (std::vector<std::pair<int, plat::DisplayEvent>>{{0, plat::DisplayEvent::Exposed},
                                                                    {1, plat::DisplayEvent::CloseRequested}}));
}

TEST_F(HeadlessDisplayTest, CountsTheRefreshesWaitedFor) {
  display.WaitForRefresh();
  display.WaitForRefresh();
  EXPECT_EQ(display.RefreshWaitCount(), 2);
}

TEST(DisplayFactory, WithoutAScreenTheDisplayIsHeadless) {
  // The tests run with SDL's dummy video driver.
  EXPECT_TRUE(plat::CreateDisplay()->IsHeadless());
}

}  // namespace
