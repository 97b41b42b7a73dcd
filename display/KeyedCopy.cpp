/*
 * Copies a rectangle between two surfaces of the same 16- or 32-bit RGB format with a colour key
 * and without scaling. Both surfaces are locked, the two rectangles are clipped together, and the
 * rows go one by one to a routine chosen by pixel size.
 */
#include <algorithm>

#include "display/Blit.h"
#include "display/PixelRows.h"

namespace {

// The part of both rectangles that lies on both surfaces: a corner outside
// its surface moves inside and drags the other rectangle's corner along, the
// extent is the smaller of the two clipped extents.
struct CKeyedSpan {
  // A width or height of 0 means that nothing is left to copy.
  int destinationLeft, destinationTop, sourceLeft, sourceTop, width, height;
};

// Both rectangles are inclusive. With to.left -3, to.right 6, from.left 2, from.right 20, a source
// 8 wide and a destination 100 wide, the shift is 3: the copy starts at 0 and 5, and min(6 - 0, 7
// - 5) + 1 gives 3 columns.
CKeyedSpan ClipKeyedRects(const CSurface& destination, CRect to, const CSurface& source, CRect from) {
  // One shift serves both rectangles, the larger of the two overhangs, so that destination and
  // source pixels stay paired.
  const int shiftX = std::max({0, -to.left, -from.left});
  const int shiftY = std::max({0, -to.top, -from.top});
  const int64_t toRight = std::min<int64_t>(to.right, static_cast<int64_t>(destination.width) - 1);
  const int64_t toBottom = std::min<int64_t>(to.bottom, static_cast<int64_t>(destination.height) - 1);
  const int64_t fromRight = std::min<int64_t>(from.right, static_cast<int64_t>(source.width) - 1);
  const int64_t fromBottom = std::min<int64_t>(from.bottom, static_cast<int64_t>(source.height) - 1);
  CKeyedSpan span{to.left + shiftX, to.top + shiftY, from.left + shiftX, from.top + shiftY, 0, 0};
  const int64_t width = std::min(toRight - span.destinationLeft, fromRight - span.sourceLeft) + 1;
  const int64_t height = std::min(toBottom - span.destinationTop, fromBottom - span.sourceTop) + 1;
  // Rectangles that miss a surface give a negative extent, which becomes 0.
  span.width = static_cast<int>(std::max<int64_t>(width, 0));
  span.height = static_cast<int>(std::max<int64_t>(height, 0));
  return span;
}

// The source's pixel size serves both surfaces, so the caller must have checked that their formats
// are equal.
void CopyKeyed(CSurface& destination, const CSurface& source, const CKeyedSpan& span, uint32_t key) {
  const int bytes = source.BytesPerPixel();
  const CPixelRows& rows = PixelRows();
  const auto copyRow = bytes == 2 ? rows.keyed16 : rows.keyed32;
  for (int y = 0; y < span.height; ++y)
    copyRow(destination.Row(span.destinationTop + y) + span.destinationLeft * bytes,
            source.Row(span.sourceTop + y) + span.sourceLeft * bytes, span.width, key);
}

// Only these two depths have a row routine in CopyKeyed.
bool IsKeyedCopyFormat(const CPixelFormat& format) {
  return (format.flags & PF_RGB) && (format.bitsPerPixel == 16 || format.bitsPerPixel == 32);
}

}  // namespace

void CopyRectColorKey(CSurface& destination, const CRect& destinationRect, CSurface& source,
                      const CRect& sourceRect, uint32_t keyColour) {
  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE);
  CSurfaceLock sourceLock(source, SURFACE_LOCK_READ);
  const CPixelFormat& format = source.format;
  // Surfaces that fail this test are left uncopied without an error, and the locks are still
  // released below.
  if (IsKeyedCopyFormat(format) && destination.format == format && !destination.IsEmpty() && !source.IsEmpty()) {
    const CKeyedSpan span = ClipKeyedRects(destination, destinationRect, source, sourceRect);
    const uint32_t key = ColorToPixel(format, &keyColour);
    CopyKeyed(destination, source, span, key);
  }
  destinationLock.Unlock();
  sourceLock.Unlock();
}
