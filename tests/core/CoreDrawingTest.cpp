/*
 * Checks on an in-memory surface that a filled rectangle is held to the 640 x 480 screen and not
 * merely to the surface it is drawn on.
 */
#include "core/CoreDrawing.h"

#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "base/Rect.h"
#include "display/Surface.h"

namespace {

void ClearSurfaceTo(CMemorySurface& surface, uint8_t value) {
  for (uint32_t y = 0; y < surface.height; ++y) {
    std::fill_n(surface.Row(static_cast<int>(y)), surface.width * surface.BytesPerPixel(), value);
  }
}

using FillScreenRectTest = coretest::CoreTest;

TEST_F(FillScreenRectTest, HoldsTheRectangleToTheScreen) {
  Core().ReadDisplayOptions();  // 640 x 480
  // The surface is 60 pixels wider than the screen, so a fill held only to the surface would reach
  // pixel 641.
  CMemorySurface surface(700, 2, CPixelFormat(PIXEL_X8R8G8B8));
  const uint32_t white = 0xFFFFFFFF;
  ClearSurfaceTo(surface, 0);
  FillScreenRect(CRect(-10, -10, 699, 0), white, surface, true);
  const auto* row = reinterpret_cast<const uint32_t*>(surface.Row(0));
  EXPECT_NE(row[0], 0u);
  EXPECT_NE(row[639], 0u);
  EXPECT_EQ(row[641], 0u) << "nothing beyond the screen width";
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(surface.Row(1))[0], 0u);
  EXPECT_FALSE(surface.IsLocked());
}

}  // namespace
