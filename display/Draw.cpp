/*
 * Draws rectangles, lines, text and checkerboards straight into a surface's pixels. A typical
 * routine cuts its area to the surface, converts the colour to a pixel value once, and passes a
 * loop to WithDrawable, which runs it for the surface's pixel size. Rectangles include all four
 * edges. FillRect and ClearSurface lock the surface themselves; the other routines take no lock,
 * so the caller must already have the pixels accessible. Empty surfaces and formats that cannot be
 * drawn are left alone without an error.
 */
#include "display/Draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "display/PixelAccess.h"

namespace {

bool IsDrawable(const CPixelFormat& format) {
  const uint32_t bits = format.bitsPerPixel;
  if (format.flags & PF_PALETTED) return bits == 8 || bits == 16;
  if (format.flags & PF_RGB) return bits == 8 || bits == 16 || bits == 24 || bits == 32;
  return false;
}

// A surface without width or height gets right or bottom -1, which IsEmptyRect reports as empty.
CRect Bounds(const CSurface& surface) {
  return CRect(0, 0, static_cast<int>(surface.width) - 1, static_cast<int>(surface.height) - 1);
}

// Rectangles that lie apart give an inverted result: columns 0..9 and 20..29 meet as left 20,
// right 9.
CRect Intersect(const CRect& a, const CRect& b) {
  return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
}

bool IsEmptyRect(const CRect& rect) { return rect.left > rect.right || rect.top > rect.bottom; }

bool Contains(const CRect& rect, int x, int y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// Runs `body(PixelSize<n>{})` when the surface has pixels in a drawable format.
template <class Body>
void WithDrawable(const CSurface& surface, Body&& body) {
  // The size travels as a type, so the body's loops are compiled for each pixel size and need no
  // test per pixel.
  if (surface.IsEmpty() || !IsDrawable(surface.format)) return;
  WithPixelSize(surface.BytesPerPixel(), body);
}

template <int Bytes>
void Plot(const CSurface& surface, int x, int y, uint32_t value) {
  WritePixel<Bytes>(surface.Row(y) + x * Bytes, value);
}

template <int Bytes>
void FillArea(const CSurface& surface, const CRect& rect, uint32_t value) {
  // The rectangle must already be clipped and not empty: a negative count would become a huge size
  // in memset.
  const int count = rect.right - rect.left + 1;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    uint8_t* row = surface.Row(y) + rect.left * Bytes;
    if constexpr (Bytes == 1) {
      std::memset(row, static_cast<int>(value), static_cast<size_t>(count));
    } else {
      for (int x = 0; x < count; ++x) WritePixel<Bytes>(row + x * Bytes, value);
    }
  }
}

// Bresenham between two ends, both drawn, along the longer axis. Pixels
// outside `clip` are skipped: ClipLine may leave an end outside when the
// line only grazes a corner of the clip.
template <int Bytes>
void LineArea(const CSurface& surface, int x0, int y0, int x1, int y1, const CRect& clip, uint32_t value) {
  // Swapping the axes lets one loop serve steep and flat lines, and swapping the ends makes x run
  // upwards; px and py undo the axis swap before plotting.
  const bool alongY = std::abs(x1 - x0) < std::abs(y1 - y0);
  if (alongY) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int major = x1 - x0;
  const int minor = std::abs(y1 - y0);
  const int step = y1 > y0 ? 1 : -1;
  // From (0, 0) to (4, 2) major is 4 and minor 2, so error starts at 0 and goes on -4, 0, -4, 0,
  // while y takes 0, 1, 1, 2, 2.
  int error = 2 * minor - major;
  for (int x = x0, y = y0; x <= x1; ++x) {
    const int px = alongY ? y : x;
    const int py = alongY ? x : y;
    if (Contains(clip, px, py)) Plot<Bytes>(surface, px, py, value);
    if (error < 0) {
      error += 2 * minor;
    } else {
      error += 2 * (minor - major);
      y += step;
    }
  }
}

// 1 and 2 stand for right and left, 4 and 8 for below and above in the order 8 and 4;
// MoveOntoBorder picks the pairs with the masks 3 and 12. A point off a corner has one bit of each
// pair.
int Outcode(const CRect& clip, int x, int y) {
  return (x < clip.left ? 2 : 0) | (x > clip.right ? 1 : 0) | (y < clip.top ? 4 : 0) | (y > clip.bottom ? 8 : 0);
}

int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

// Where the line through (a, b) and (fromA, fromB) meets a = edge: the b
// coordinate there, rounded half up.
int Crossing(int edge, int a, int b, int fromA, int fromB) {
  const double slope = (static_cast<double>(b) - fromB) / (static_cast<double>(a) - fromA);
  return RoundHalfUp(fromB + (static_cast<double>(edge) - fromA) * slope);
}

// Moves the end (x, y), outside the clip with `code`, onto the clip border
// along the line through (fromX, fromY). A crossing with a horizontal edge
// wins over one with a vertical edge; false when neither lies on the border.
bool MoveOntoBorder(const CRect& clip, int code, int& x, int& y, int fromX, int fromY) {
  bool found = false;
  int newX = x, newY = y;
  // The inequality keeps the slope from dividing by zero. With a clip of 0..99 both ways, an end
  // at (150, 70) seen from (50, 50) has slope 0.2 and crosses column 99 at 59.8, so it moves to
  // (99, 60).
  if ((code & 3) && x != fromX) {
    const int edge = (code & 1) ? clip.right : clip.left;
    const int crossing = Crossing(edge, x, y, fromX, fromY);
    if (crossing >= clip.top && crossing <= clip.bottom) {
      newX = edge;
      newY = crossing;
      found = true;
    }
  }
  // Still works from the original x and y, since the first result waits in newX and newY.
  if ((code & 12) && y != fromY) {
    const int edge = (code & 8) ? clip.bottom : clip.top;
    const int crossing = Crossing(edge, y, x, fromY, fromX);
    if (crossing >= clip.left && crossing <= clip.right) {
      newX = crossing;
      newY = edge;
      found = true;
    }
  }
  if (found) {
    x = newX;
    y = newY;
  }
  return found;
}

template <int Bytes>
void CheckerArea(const CSurface& surface, int width, int height, int cell, uint32_t black, uint32_t white) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Plot<Bytes>(surface, x, y, ((x / cell + y / cell) & 1) ? black : white);
}

}  // namespace

void FillRect(CSurface& surface, const CRect& rect, const unsigned* argb) {
  CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
  const CRect area = Intersect(rect, Bounds(surface));
  if (IsEmptyRect(area)) return;
  const uint32_t value = ColorToPixel(surface.format, argb);
  WithDrawable(surface, [&](auto size) { FillArea<decltype(size)::value>(surface, area, value); });
}

void ClearSurface(CSurface& surface, const unsigned* argb) {
  CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
  if (surface.IsEmpty() || !IsDrawable(surface.format)) return;
  // Rows without gaps take a zero colour in one run; other cases go row by row through FillRect,
  // which locks again inside this lock, so locks have to nest.
  if (*argb == 0 && surface.pitch == static_cast<int32_t>(surface.width)) {
    std::memset(surface.pixels, 0, static_cast<size_t>(surface.width) * surface.height * surface.BytesPerPixel());
    return;
  }
  FillRect(surface, Bounds(surface), argb);
}

void PutPixel(CSurface& surface, const CPoint& point, const CRect& clip, const unsigned* argb) {
  if (!Contains(Intersect(clip, Bounds(surface)), point.x, point.y)) return;
  const uint32_t value = ColorToPixel(surface.format, argb);
  WithDrawable(surface, [&](auto size) { Plot<decltype(size)::value>(surface, point.x, point.y, value); });
}

void PutPixel(CSurface& surface, const CPoint& point, const unsigned* argb) {
  PutPixel(surface, point, Bounds(surface), argb);
}

// False means the line misses the clip: both ends lie beyond one side, or no crossing falls on the
// border. With a clip of 0..9, the line from (5, 20) to (20, 5) passes column 9 at row 16 and is
// dropped.
bool ClipLine(const CRect& clip, int& x0, int& y0, int& x1, int& y1) {
  const int code0 = Outcode(clip, x0, y0);
  const int code1 = Outcode(clip, x1, y1);
  if ((code0 | code1) == 0) return true;
  if (code0 & code1) return false;
  bool movedSecond = false;
  if (code1 != 0) {
    if (!MoveOntoBorder(clip, code1, x1, y1, x0, y0)) return false;
    movedSecond = true;
  }
  // The first end is moved along the line to the already moved second. If that fails, the moved
  // second end still lets the line be drawn, and the clip test in LineArea skips what lies
  // outside.
  if (code0 != 0 && !MoveOntoBorder(clip, code0, x0, y0, x1, y1)) return movedSecond;
  return true;
}

void DrawLine(CSurface& surface, const CPoint& from, const CPoint& to, const CRect& clip, const unsigned* argb) {
  const CRect area = Intersect(clip, Bounds(surface));
  if (IsEmptyRect(area)) return;
  int x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  // Clipping first spares the loop pixels far outside; moved ends are rounded, so the line may
  // differ slightly from the unclipped one.
  if (!ClipLine(area, x0, y0, x1, y1)) return;
  const uint32_t value = ColorToPixel(surface.format, argb);
  WithDrawable(surface, [&](auto size) { LineArea<decltype(size)::value>(surface, x0, y0, x1, y1, area, value); });
}

void DrawLine(CSurface& surface, const CPoint& from, const CPoint& to, const unsigned* argb) {
  DrawLine(surface, from, to, Bounds(surface), argb);
}

// Clips each side on its own, so a rectangle reaching past the clip shows only the parts of its
// outline that lie inside.
void DrawRect(CSurface& surface, const CRect& rect, const CRect& clip, const unsigned* argb) {
  const CPoint topLeft(rect.left, rect.top), topRight(rect.right, rect.top);
  const CPoint bottomLeft(rect.left, rect.bottom), bottomRight(rect.right, rect.bottom);
  DrawLine(surface, topLeft, topRight, clip, argb);
  DrawLine(surface, topRight, bottomRight, clip, argb);
  DrawLine(surface, bottomRight, bottomLeft, clip, argb);
  DrawLine(surface, bottomLeft, topLeft, clip, argb);
}

void DrawRect(CSurface& surface, const CRect& rect, const unsigned* argb) {
  DrawRect(surface, rect, Bounds(surface), argb);
}

void DrawString(CSurface& surface, const CPoint& origin, const char* text, const CRect& clip,
                const unsigned* argb) {
  const CRect area = Intersect(clip, Bounds(surface));
  if (text == nullptr || IsEmptyRect(area)) return;
  const uint8_t* glyphs = BitmapFontGlyphs();
  const int cellWidth = BitmapFontCellWidth();
  const int cellHeight = BitmapFontCellHeight();
  // A glyph row is one byte, so at most 8 columns have bits, however wide the cell.
  const int columns = std::min(cellWidth, 8);
  const uint32_t value = ColorToPixel(surface.format, argb);
  WithDrawable(surface, [&](auto size) {
    constexpr int Bytes = decltype(size)::value;
    for (int i = 0; text[i] != '\0'; ++i) {
      // The cast keeps characters above 127 from indexing backwards where char is signed.
      const uint8_t* glyph = glyphs + static_cast<uint8_t>(text[i]) * BITMAP_GLYPH_ROWS;
      // Bit 0 is the rightmost column: with cells 8 wide and origin x 10, the first character's
      // bits 7 to 0 land on columns 11 to 18. The 64-bit sum keeps a long text from overflowing.
      const int64_t right = static_cast<int64_t>(origin.x) + static_cast<int64_t>(cellWidth) * (i + 1);
      if (right - (columns - 1) > area.right) break;  // this cell and every later one lie right of the clip
      // cellHeight must not exceed BITMAP_GLYPH_ROWS, or the rows run into the next glyph.
      for (int r = 0; r < cellHeight; ++r) {
        const int y = origin.y + r;
        if (y < area.top || y > area.bottom) continue;
        for (int b = 0; b < columns; ++b) {
          const int64_t x = right - b;
          if ((glyph[r] >> b & 1) && x >= area.left && x <= area.right)
            Plot<Bytes>(surface, static_cast<int>(x), y, value);
        }
      }
    }
  });
}

void DrawString(CSurface& surface, const CPoint& origin, const char* text, const unsigned* argb) {
  DrawString(surface, origin, text, Bounds(surface), argb);
}

void DrawCheckerboard(CSurface& surface, int cell, const CRect& rect) {
  // A cell of 0 would divide by zero in CheckerArea.
  if (cell < 1) return;
  // Counted in 64 bits, since the width of a rectangle spanning the whole int range does not fit
  // an int.
  const int width = std::min<int64_t>(static_cast<int64_t>(rect.right) - rect.left + 1, surface.width);
  const int height = std::min<int64_t>(static_cast<int64_t>(rect.bottom) - rect.top + 1, surface.height);
  const unsigned blackColour = 0xFF000000, whiteColour = 0xFFFFFFFF;
  const uint32_t black = ColorToPixel(surface.format, &blackColour);
  const uint32_t white = ColorToPixel(surface.format, &whiteColour);
  WithDrawable(surface, [&](auto size) {
    CheckerArea<decltype(size)::value>(surface, width, height, cell, black, white);
  });
}

void DrawCheckerboard(CSurface& surface, int cell) { DrawCheckerboard(surface, cell, Bounds(surface)); }
