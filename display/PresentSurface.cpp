/*
 * Hands a surface's pixels to the display backend as one frame, and does nothing without a window
 * or a supported pixel size.
 */
#include "display/PresentSurface.h"

#include <optional>

#include "display/DirectDraw.h"

namespace {

std::optional<plat::FrameLayout> LayoutOfSize(uint32_t bitsPerPixel) {
  // Rounds down to whole bytes, so 15 bits count as 8 and give no layout.
  switch (bitsPerPixel / 8 * 8) {
    case 16: return plat::FrameLayout::R5G5B5;
    case 24: return plat::FrameLayout::B8G8R8;
    case 32: return plat::FrameLayout::X8R8G8B8;
    default: return std::nullopt;
  }
}

}  // namespace

void PresentSurface(CMSWindowBase& window, CSurface& surface) {
  const std::optional<plat::FrameLayout> layout = LayoutOfSize(surface.format.bitsPerPixel);
  if (!window.HasWindow() || !layout) return;
  CSurfaceLock lock(surface, SURFACE_LOCK_READ);
  // Tested under the lock, because locking can change the surface's pointer and size.
  if (surface.IsEmpty()) return;
  const plat::Frame frame{surface.pixels, static_cast<int>(surface.width), static_cast<int>(surface.height),
                          static_cast<int>(surface.RowBytes()), *layout};
  DisplayBackend().Present(frame);
}
