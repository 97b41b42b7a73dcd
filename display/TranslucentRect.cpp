/*
 * Blends a colour over part of a surface. DrawTranslucentRect offers the rectangle to the
 * installed drawer first, and a false answer sends it to the software path, which clips, converts
 * the colour once and blends row by row. The drawer pointer is shared by the whole program and is
 * not owned here.
 */
#include "display/TranslucentRect.h"

#include <algorithm>

#include "base/Rect.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "display/TranslucentRectDrawer.h"

namespace {

// r5g6b5 / 8-bit channels with the top bit of each channel cleared.
constexpr uint16_t kHalfMask16 = 0x7BEF;
constexpr uint32_t kHalfMask32 = 0x7F7F7F;

ITranslucentRectDrawer* g_drawer = nullptr;

}  // namespace

// White over white gives 0x7BEF + 0x7BEF = 0xF7DE, slightly darker than 0xFFFF because the low
// bits are dropped.
void BlendHalfRow16(uint16_t* pixels, int count, uint16_t color) {
  const uint16_t halfColor = static_cast<uint16_t>((color >> 1) & kHalfMask16);
  for (int i = 0; i < count; ++i) {
    pixels[i] = static_cast<uint16_t>(halfColor + ((pixels[i] >> 1) & kHalfMask16));
  }
}

// The mask also clears the top byte, so the result has zero there whatever the pixel held.
void BlendHalfRow32(uint32_t* pixels, int count, uint32_t color) {
  const uint32_t halfColor = (color >> 1) & kHalfMask32;
  for (int i = 0; i < count; ++i) pixels[i] = halfColor + ((pixels[i] >> 1) & kHalfMask32);
}

void SetTranslucentRectDrawer(ITranslucentRectDrawer* drawer) { g_drawer = drawer; }

ITranslucentRectDrawer* GetTranslucentRectDrawer() { return g_drawer; }

void DrawTranslucentRect(CSurface& surface, const CRect& rect, uint32_t colour) {
  if (g_drawer != nullptr && g_drawer->Draw(surface, rect, colour)) return;
  // Callers pass rectangles worked out from item positions: hold them to the
  // surface so that nothing is written outside it.
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, static_cast<int>(surface.width));
  const int bottom = std::min(rect.bottom, static_cast<int>(surface.height));
  const int bytes = surface.format.BytesPerPixel();
  if (left >= right || top >= bottom || (bytes != 2 && bytes != 4)) return;

  const uint32_t pixel = ColorToPixel(surface.format, &colour);
  CSurfaceLock lock(surface, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  // Tested only once locked, since pixels may be null until then.
  if (surface.IsEmpty()) return;
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = surface.Row(y);
    if (bytes == 4) {
      BlendHalfRow32(reinterpret_cast<uint32_t*>(row) + left, right - left, pixel);
    } else {
      BlendHalfRow16(reinterpret_cast<uint16_t*>(row) + left, right - left, static_cast<uint16_t>(pixel));
    }
  }
}
