/*
 * Takes the surface's write lock, then hands its pixel layout to the platform text context.
 */
#include "display/SurfaceTextContext.h"

namespace {

// An empty surface or one without PF_RGB gives the default buffer, with no pixels set.
plat::PixelBuffer PixelsOf(const CSurface& surface) {
  plat::PixelBuffer buffer;
  if (surface.IsEmpty() || (surface.format.flags & PF_RGB) == 0) return buffer;
  buffer.pixels = surface.pixels;
  buffer.width = static_cast<int>(surface.width);
  buffer.height = static_cast<int>(surface.height);
  buffer.pitchBytes = static_cast<int>(surface.RowBytes());
  buffer.bitsPerPixel = static_cast<int>(surface.format.bitsPerPixel);
  buffer.redMask = surface.format.redMask;
  buffer.greenMask = surface.format.greenMask;
  buffer.blueMask = surface.format.blueMask;
  return buffer;
}

}  // namespace

// m_lock is declared before m_context, so PixelsOf runs under the lock.
CSurfaceTextContext::CSurfaceTextContext(CSurface& surface)
    : m_lock(surface, SURFACE_LOCK_WRITE), m_context(PixelsOf(surface)) {}
