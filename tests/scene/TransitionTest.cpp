#include "scene/Transition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "scene/DissolveTransition.h"
#include "scene/FaderTransition.h"
#include "script/ScriptManager.h"
#include "tests/display/HeadlessDisplayFixture.h"

namespace {

constexpr uint32_t kWidth = 7;  // odd, so no routine can count on pairs of pixels
constexpr uint32_t kHeight = 3;

using Pixels = std::vector<uint32_t>;

// The back buffer in one pixel layout, with pictures written into it and
// read back pixel by pixel.
class TransitionTest : public HeadlessDisplayFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    HeadlessDisplayFixture::SetUp();
    CDirectDrawWindow::BackSurface.Initialize(kWidth, kHeight, Format(), DDSURFACE_SYSTEM_MEMORY);
  }
  void TearDown() override {
    CDirectDrawWindow::BackSurface.Release();
    HeadlessDisplayFixture::TearDown();
  }

  virtual CPixelFormat Format() const { return CPixelFormat(GetParam()); }
  int Bytes() const { return Format().BytesPerPixel(); }

  // Pixels with every bit the layout holds chosen at random.
  Pixels Picture(unsigned seed) const {
    const CPixelFormat format = Format();
    const uint32_t used = format.redMask | format.greenMask | format.blueMask | format.alphaMask |
                          (format.bitsPerPixel == 32 ? 0xFF000000u : 0u);
    std::mt19937 rng(seed);
    Pixels pixels(kWidth * kHeight);
    for (uint32_t& p : pixels) p = rng() & used;
    return pixels;
  }

  void Draw(const Pixels& pixels) {
    CSurface& screen = CDirectDrawWindow::BackSurface;
    CSurfaceLock lock(screen, SURFACE_LOCK_WRITE);
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) std::memcpy(screen.Row(y) + x * Bytes(), &pixels[y * kWidth + x], Bytes());
  }

  Pixels Shown() {
    CSurface& screen = CDirectDrawWindow::BackSurface;
    CSurfaceLock lock(screen, SURFACE_LOCK_READ);
    Pixels pixels(kWidth * kHeight, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) std::memcpy(&pixels[y * kWidth + x], screen.Row(y) + x * Bytes(), Bytes());
    return pixels;
  }

  // Half of each: every field (bytes for 32-bit pixels) the mean of the two,
  // rounded down.
  Pixels HalfWay(const Pixels& a, const Pixels& b) const {
    const CPixelFormat format = Format();
    std::vector<uint32_t> masks;
    if (format.bitsPerPixel == 32) {
      masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000u};
    } else {
      masks = {format.redMask, format.greenMask, format.blueMask};
    }
    Pixels mixed(a.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
      for (uint32_t mask : masks) {
        const int shift = MaskShift(mask);
        mixed[i] |= ((((a[i] & mask) >> shift) + ((b[i] & mask) >> shift)) / 2) << shift;
      }
    return mixed;
  }
};

// The old picture is on screen at the start; the first frame drawn after it
// is the new one. Later frames are drawn too, and change nothing: the new
// picture is frozen at its first frame.
TEST_P(TransitionTest, ADissolveShowsTheOldPictureTheMixAndTheNewPictureExactly) {
  const Pixels before = Picture(1), after = Picture(2), later = Picture(3);
  CDissolveTransition dissolve;
  const int duration = 350;
  dissolve.SetParameters(std::span<const int>(&duration, 1));
  Draw(before);
  dissolve.Start();

  Draw(after);
  EXPECT_TRUE(dissolve.Update(1000));
  EXPECT_FALSE(dissolve.Step());
  EXPECT_EQ(Shown(), before) << "t = 0";

  // Each step mixes from the old picture as it was captured, not from what
  // the step before put on screen: a second step at one time shows the same.
  for (const char* when : {"t = 1/2", "t = 1/2 again"}) {
    Draw(later);
    dissolve.Update(1175);
    EXPECT_FALSE(dissolve.Step());
    EXPECT_EQ(Shown(), HalfWay(before, after)) << when;
  }

  Draw(later);
  dissolve.Update(1350);
  EXPECT_FALSE(dissolve.Step());
  EXPECT_EQ(Shown(), after) << "t = 1";

  Draw(later);
  dissolve.Update(1351);
  EXPECT_TRUE(dissolve.Step()) << "done past its length";
  EXPECT_EQ(Shown(), after) << "the last step still draws the new picture whole";
  EXPECT_TRUE(dissolve.IsFinished());
}

// The cross-fade blends with the frame just drawn, every step.
TEST_P(TransitionTest, ACrossFadeFollowsTheFramesDrawnDuringIt) {
  const Pixels before = Picture(4), first = Picture(5), second = Picture(6);
  CTransition fade;
  Draw(before);
  fade.Start();
  Draw(first);
  fade.Update(0);
  fade.Step();
  EXPECT_EQ(Shown(), before);
  Draw(second);
  fade.Update(500);
  fade.Step();
  EXPECT_EQ(Shown(), HalfWay(before, second));
  Draw(second);
  fade.Update(1000);
  fade.Step();
  EXPECT_EQ(Shown(), second);
}

TEST_P(TransitionTest, AFaderGoesToBlackAndTellsItsScriptOnce) {
  CCore* core = new CCore;
  CCore::SetInstance(core);
  ASSERT_TRUE(core->GetScriptManager()->Create(nullptr));
  const Pixels before = Picture(7);
  CFaderTransition fader;
  const int parameters[] = {700, 42};
  fader.SetParameters(parameters);
  Draw(before);
  fader.Start();
  fader.Update(100);
  fader.Step();
  EXPECT_EQ(Shown(), before);
  fader.Update(450);
  fader.Step();
  EXPECT_EQ(Shown(), HalfWay(before, Pixels(before.size(), 0)));
  EXPECT_EQ(core->GetScriptManager()->GetEventCount(), 0u);
  Draw(before);
  fader.Update(801);
  EXPECT_TRUE(fader.Step());
  EXPECT_EQ(Shown(), Pixels(before.size(), 0));
  EXPECT_EQ(core->GetScriptManager()->GetEventCount(), 1u) << "\"Fader\" / \"Black\" once";
  CCore::SetInstance(nullptr);
}

// A held effect draws nothing and does not end; let go, it jumps to the time
// elapsed since its first update.
TEST_P(TransitionTest, AHeldDissolveDrawsNothingUntilItIsLetGo) {
  const Pixels before = Picture(8), after = Picture(9);
  CDissolveTransition dissolve;
  Draw(before);
  dissolve.Start();
  dissolve.SetState(false);
  Draw(after);
  EXPECT_TRUE(dissolve.Update(0)) << "a hold before the first update has no effect";
  dissolve.Step();
  dissolve.SetState(false);
  Draw(after);
  EXPECT_FALSE(dissolve.Update(5000));
  EXPECT_FALSE(dissolve.Step());
  EXPECT_EQ(Shown(), after) << "the frame as drawn";
  EXPECT_FALSE(dissolve.IsFinished());
  dissolve.SetState(true);
  dissolve.Update(5000);
  EXPECT_TRUE(dissolve.Step());
  EXPECT_EQ(Shown(), after);
}

std::string LayoutName(const ::testing::TestParamInfo<int>& info) {
  return info.param == PIXEL_R5G6B5 ? "R5G6B5" : info.param == PIXEL_R5G5B5 ? "R5G5B5" : "X8R8G8B8";
}

INSTANTIATE_TEST_SUITE_P(Layouts, TransitionTest, ::testing::Values(PIXEL_R5G6B5, PIXEL_R5G5B5, PIXEL_X8R8G8B8),
                         LayoutName);

using OtherLayout = HeadlessDisplayFixture;

// A screen layout without a 5-, 6- or 8-bit green is copied but never blended.
TEST_F(OtherLayout, IsCopiedUnblendedAndEndsOnTime) {
  CDirectDrawWindow::BackSurface.Initialize(4, 2, CPixelFormat(PIXEL_A4R4G4B4), DDSURFACE_SYSTEM_MEMORY);
  const unsigned red = 0xFFFF0000, blue = 0xFF0000FF;
  Clear(CDirectDrawWindow::BackSurface, &red);
  CDissolveTransition dissolve;
  dissolve.Start();
  Clear(CDirectDrawWindow::BackSurface, &blue);
  dissolve.Update(0);
  dissolve.Step();
  dissolve.Update(200);
  dissolve.Step();
  {
    CSurfaceLock lock(CDirectDrawWindow::BackSurface, SURFACE_LOCK_READ);
    uint16_t pixel = 0;
    std::memcpy(&pixel, CDirectDrawWindow::BackSurface.Row(0), 2);
    EXPECT_EQ(pixel, 0xFF00) << "the old picture, copied back unblended";
  }
  dissolve.Update(1001);
  EXPECT_TRUE(dissolve.Step());
  CDirectDrawWindow::BackSurface.Release();
}

}  // namespace
