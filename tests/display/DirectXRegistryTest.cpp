/*
 * Checks the shared DirectX state on the headless display: what the driver list offers, that a
 * release clears every object asked about here, and that a failed open leaves no trace. The
 * fixture makes the driver current before each test.
 */
#include <gtest/gtest.h>

#include "HeadlessDisplayFixture.h"

namespace {

using DirectXRegistryTest = HeadlessDisplayFixture;

TEST_F(DirectXRegistryTest, OneDisplayDriverListedOnceWithTheDisplayModes) {
  const auto first = CDirectDraw::DriverBegin();
  ASSERT_NE(first, CDirectDraw::DriverEnd());
  EXPECT_EQ(first->name, "display");
  EXPECT_EQ(std::next(first), CDirectDraw::DriverEnd());
  EXPECT_EQ(CDirectDraw::DriverBegin(), first) << "listed on the first call only";
  EXPECT_EQ(CDirectDraw::GetDriver(), &*first);
  EXPECT_EQ(CDirectDraw::Modes().size(), 8u) << "four sizes at 16 and 32 bits";
  EXPECT_EQ(CDirectDraw::Modes().front().format, CPixelFormat(PIXEL_R5G6B5));
  EXPECT_TRUE(CDirect3D::Devices().empty()) << "no hardware 3D device yet";
}

TEST_F(DirectXRegistryTest, ReleasingEverythingTwiceLeavesNothingBehind) {
  OpenWindow(4, 4, CPixelFormat(PIXEL_R5G6B5), 0);
  CDirect3DViewport::Viewport(CRect(0, 0, 639, 479));
  // The borders of a CRect are inclusive, so 639 and 479 stand for 640 by 480 pixels.
  const CRect viewport = CDirect3DViewport::Viewport();
  EXPECT_EQ(viewport.right, 639);
  EXPECT_EQ(viewport.bottom, 479);
  ReleaseAllDirectX();
  // The second call finds everything already released and has to cope with that.
  ReleaseAllDirectX();
  EXPECT_FALSE(CDirect3DViewport::Exists());
  EXPECT_EQ(CDirect3D::GetDevice(), nullptr);
  EXPECT_FALSE(CDirectDraw::IsCreated());
  EXPECT_FALSE(CDirectDrawWindow::BackSurface.IsCreated());
  EXPECT_FALSE(m_window->IsActive());
}

TEST_F(DirectXRegistryTest, AWindowThatCannotBeMadeThrowsTheEngineException) {
  CDirectDrawWindow window;
  try {
    window.Open(0, 480, CPixelFormat(PIXEL_R5G6B5), 0, nullptr, "test");
    FAIL() << "a window of no width opened";
  } catch (const Talmor::CException& error) {
    EXPECT_STREQ(error.what(), "CMSWindowBase::Open, cannot create window");
  }
  // An opened window schedules its dispatch task; a failed one must not leave a task running
  // without a window.
  EXPECT_EQ(CTask::ScheduledCount(), 0u);
  EXPECT_FALSE(window.IsOpening()) << "a failed open leaves input readable";
}

}  // namespace
