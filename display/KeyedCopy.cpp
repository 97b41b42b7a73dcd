#include <algorithm>

#include "display/Blit.h"
#include "display/PixelAccess.h"

namespace {

// The part of both rectangles that lies on both surfaces: a corner outside
// its surface moves inside and drags the other rectangle's corner along, the
// extent is the smaller of the two clipped extents.
struct CKeyedSpan {
  int destinationLeft, destinationTop, sourceLeft, sourceTop, width, height;
};

CKeyedSpan ClipKeyedRects(const CSurface& destination, CRect to, const CSurface& source, CRect from) {
  const int shiftX = std::max({0, -to.left, -from.left});
  const int shiftY = std::max({0, -to.top, -from.top});
  const int64_t toRight = std::min<int64_t>(to.right, static_cast<int64_t>(destination.width) - 1);
  const int64_t toBottom = std::min<int64_t>(to.bottom, static_cast<int64_t>(destination.height) - 1);
  const int64_t fromRight = std::min<int64_t>(from.right, static_cast<int64_t>(source.width) - 1);
  const int64_t fromBottom = std::min<int64_t>(from.bottom, static_cast<int64_t>(source.height) - 1);
  CKeyedSpan span{to.left + shiftX, to.top + shiftY, from.left + shiftX, from.top + shiftY, 0, 0};
  const int64_t width = std::min(toRight - span.destinationLeft, fromRight - span.sourceLeft) + 1;
  const int64_t height = std::min(toBottom - span.destinationTop, fromBottom - span.sourceTop) + 1;
  span.width = static_cast<int>(std::max<int64_t>(width, 0));
  span.height = static_cast<int>(std::max<int64_t>(height, 0));
  return span;
}

template <int Bytes>
void CopyKeyed(CSurface& destination, const CSurface& source, const CKeyedSpan& span, uint32_t key) {
  for (int y = 0; y < span.height; ++y) {
    const uint8_t* from = source.Row(span.sourceTop + y) + span.sourceLeft * Bytes;
    uint8_t* to = destination.Row(span.destinationTop + y) + span.destinationLeft * Bytes;
    for (int x = 0; x < span.width; ++x) {
      // Writing the old value back under the key keeps the loop free of
      // branches, so it vectorises; the destination ends the same.
      const uint32_t pixel = ReadPixel<Bytes>(from + x * Bytes);
      const uint32_t kept = ReadPixel<Bytes>(to + x * Bytes);
      WritePixel<Bytes>(to + x * Bytes, pixel == key ? kept : pixel);
    }
  }
}

bool IsKeyedCopyFormat(const CPixelFormat& format) {
  return (format.flags & PF_RGB) && (format.bitsPerPixel == 16 || format.bitsPerPixel == 32);
}

}  // namespace

void CopyRectColorKey(CSurface& destination, const CRect& destinationRect, CSurface& source,
                      const CRect& sourceRect, uint32_t keyColour) {
  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE);
  CSurfaceLock sourceLock(source, SURFACE_LOCK_READ);
  const CPixelFormat& format = source.format;
  if (IsKeyedCopyFormat(format) && destination.format == format && !destination.IsEmpty() && !source.IsEmpty()) {
    const CKeyedSpan span = ClipKeyedRects(destination, destinationRect, source, sourceRect);
    const uint32_t key = ColorToPixel(format, &keyColour);
    if (format.bitsPerPixel == 16)
      CopyKeyed<2>(destination, source, span, key & 0xFFFF);
    else
      CopyKeyed<4>(destination, source, span, key);
  }
  destinationLock.Unlock();
  sourceLock.Unlock();
}
