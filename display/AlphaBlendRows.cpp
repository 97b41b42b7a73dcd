/*
 * Blends a frame row by row with the routine PixelRows supplies for the pixel format; the three
 * entry points differ only in that routine and the pixel size.
 */
#include "display/AlphaBlendRows.h"

#include <cstdint>

#include "display/PixelRows.h"

namespace {

using BlendRow = void (*)(uint8_t* to, const uint8_t* from, int count, int alpha);

int BlendRows(BlendRow blend, int bytes, const void* source, void* destination, int alpha, int width, int rows,
              int pitch) {
  if (width <= 0) return 0;
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int row = 0; row < rows; ++row) {
    // The offsets are worked out in 64 bits, so a large frame cannot overflow an int.
    blend(to + int64_t(row) * pitch * bytes, from + int64_t(row) * width * bytes, width, alpha);
  }
  // With width 640, pitch 1024 and 2-byte pixels the skip is 384 x 2 = 768 bytes.
  return (pitch - width) * bytes;
}

}  // namespace

int AlphaBlendRows32(const void* s, void* d, int alpha, int w, int r, int p) {
  return BlendRows(PixelRows().blend32, 4, s, d, alpha, w, r, p);
}

int AlphaBlendRows565(const void* s, void* d, int alpha, int w, int r, int p) {
  return BlendRows(PixelRows().blend565, 2, s, d, alpha, w, r, p);
}

int AlphaBlendRows555(const void* s, void* d, int alpha, int w, int r, int p) {
  return BlendRows(PixelRows().blend555, 2, s, d, alpha, w, r, p);
}
