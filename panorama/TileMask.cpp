/*
 * Keeps a 64-bit mask for each pixel row of a cube face, one bit per tile column, and uses the
 * masks to save and restore the marked pixels. Rectangles and polygons set bits through SetColumns
 * and widen the dirty extents, which let Clear wipe only the touched rows. CFaceBackup::Save packs
 * the marked runs of all faces into one buffer without their positions; Restore walks the masks
 * again to find them, so masks and face surfaces must stay unchanged between the two.
 */
#include "panorama/TileMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/Surface.h"

namespace {

// Tile columns of a row mask, left to right from bit 63.
uint64_t ColumnBits(int32_t first, int32_t last) {
  // The signed shift repeats the top bit. For columns 2 to 4, shifting by 2 sets bits 63 to 61,
  // and the unsigned shift by 2 moves them to 61 to 59. Needs first <= last, both within 0 to 63.
  const uint64_t run = uint64_t(int64_t(INT64_MIN) >> (last - first));
  return run >> first;
}

struct PolygonBounds {
  int32_t minX, maxX, minY, maxY;
};

// Reads the first point, so count must be at least 1; both fill methods turn 0 away first.
PolygonBounds BoundsOf(const int32_t (*points)[2], uint32_t count) {
  PolygonBounds b{points[0][0], points[0][0], points[0][1], points[0][1]};
  for (uint32_t i = 1; i < count; ++i) {
    b.minX = std::min(b.minX, points[i][0]);
    b.maxX = std::max(b.maxX, points[i][0]);
    b.minY = std::min(b.minY, points[i][1]);
    b.maxY = std::max(b.maxY, points[i][1]);
  }
  return b;
}

// A value of 0 gives 1, which keeps the tile width a valid divisor for very narrow faces.
uint32_t NextPowerOfTwo(uint32_t value) {
  uint32_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

}  // namespace

void CTileMask::SetClean() {
  // The empty extents are inverted, so the first mark's min and max replace them.
  m_firstRow = std::numeric_limits<int32_t>::max();
  m_lastRow = std::numeric_limits<int32_t>::min();
  m_rightX = std::numeric_limits<int32_t>::min();
  m_leftX = std::numeric_limits<int32_t>::max();
  m_dirty = false;
}

void CTileMask::Init(uint32_t width, uint32_t height) {
  m_rows.assign(height, 0);
  SetClean();
  // A width of 800 gives 12 and then 16, so 50 columns cover the face.
  m_tileWidth = NextPowerOfTwo(width / kColumns);
  m_maxX = width - 1;
}

void CTileMask::Clear() {
  if (!m_dirty) return;
  // Must come before SetClean, which forgets the row range.
  if (!m_rows.empty() && m_firstRow <= m_lastRow)
    std::fill(m_rows.begin() + m_firstRow, m_rows.begin() + m_lastRow + 1, 0);
  SetClean();
}

void CTileMask::SetColumns(int32_t row, int32_t firstColumn, int32_t lastColumn) {
  firstColumn = std::clamp<int32_t>(firstColumn, 0, kColumns - 1);
  lastColumn = std::clamp<int32_t>(lastColumn, 0, kColumns - 1);
  if (firstColumn <= lastColumn) m_rows[size_t(row)] |= ColumnBits(firstColumn, lastColumn);
}

// Right and bottom belong to the rectangle: with tile width 16, x from 10 to 32 marks columns 0 to
// 2.
void CTileMask::MarkRect(const CRect& rect) {
  const int32_t rows = int32_t(m_rows.size());
  const int32_t top = std::max(rect.top, 0);
  const int32_t bottom = std::min(rect.bottom, rows - 1);
  if (top > bottom || rect.left > rect.right) return;
  m_firstRow = std::min(m_firstRow, top);
  m_lastRow = std::max(m_lastRow, bottom);
  m_leftX = std::min(m_leftX, rect.left);
  m_rightX = std::max(m_rightX, rect.right);
  m_dirty = true;
  const int32_t first = std::max(rect.left, 0) / int32_t(m_tileWidth);
  const int32_t last = std::min<int32_t>(rect.right, int32_t(m_maxX)) / int32_t(m_tileWidth);
  for (int32_t row = top; row <= bottom; ++row) SetColumns(row, first, last);
}

bool CTileMask::IsOutside(const int32_t (*points)[2], uint32_t count) const {
  const PolygonBounds b = BoundsOf(points, count);
  return b.minY >= int32_t(m_rows.size()) || b.minX >= int32_t(m_maxX) || b.maxY <= 0 || b.maxX <= 0;
}

void CTileMask::FillPolygon(const int32_t (*points)[2], uint32_t count) {
  if (count == 0 || IsOutside(points, count)) return;
  // A triangle is y-monotone by itself, which also ends the recursion below after one level.
  if (count > 3) {
    uint32_t top = 0;
    for (uint32_t i = 1; i < count; ++i)
      if (points[i][1] < points[top][1]) top = i;
    // From its top corner a y-monotone outline goes down and then up, one change; flat edges do
    // not count. Corner heights 0, 10, 5, 20 go down, up, down, up: three changes, so the polygon
    // is cut into a fan of triangles around corner 0.
    int changes = 0, direction = 0;
    for (uint32_t step = 0; step < count; ++step) {
      const auto& from = points[(top + step) % count];
      const auto& to = points[(top + step + 1) % count];
      const int edge = to[1] > from[1] ? 1 : to[1] < from[1] ? -1 : 0;
      if (edge == 0) continue;
      if (direction != 0 && edge != direction) ++changes;
      direction = edge;
    }
    if (changes > 1) {
      for (uint32_t k = 1; k + 1 < count; ++k) {
        const int32_t triangle[3][2] = {{points[0][0], points[0][1]},
                                        {points[k][0], points[k][1]},
                                        {points[k + 1][0], points[k + 1][1]}};
        FillPolygon(triangle, 3);
      }
      return;
    }
  }
  ScanPolygon(points, count);
}

// Skips FillPolygon's direction count, so the caller must pass a y-monotone outline; otherwise a
// row's span would also cover its gaps.
void CTileMask::FillConvexPolygon(const int32_t (*points)[2], uint32_t count) {
  if (count == 0 || IsOutside(points, count)) return;
  ScanPolygon(points, count);
}

// Each row's span runs between the outermost crossings of the polygon's
// edges with that row, which for a y-monotone polygon is its one interval.
void CTileMask::ScanPolygon(const int32_t (*points)[2], uint32_t count) {
  const auto [minX, maxX, minY, maxY] = BoundsOf(points, count);
  const int32_t rows = int32_t(m_rows.size());
  const float toColumn = 1.0f / float(m_tileWidth);
  for (int32_t y = std::max(minY, 0); y <= std::min(maxY, rows - 1); ++y) {
    // The inverted infinities let the first crossing set both ends; a row without one is skipped.
    float left = INFINITY, right = -INFINITY;
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t* a = points[i];
      const int32_t* b = points[(i + 1) % count];
      if (y < std::min(a[1], b[1]) || y > std::max(a[1], b[1])) continue;
      // A flat edge would divide by zero below, so both its ends count instead.
      if (a[1] == b[1]) {
        left = std::min({left, float(a[0]), float(b[0])});
        right = std::max({right, float(a[0]), float(b[0])});
        continue;
      }
      // The edge from (0, 0) to (10, 4) crosses row 2 at x 5.
      const float x = float(a[0]) + float(b[0] - a[0]) * float(y - a[1]) / float(b[1] - a[1]);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left > right) continue;
    left = std::clamp(left, 0.0f, float(m_maxX));
    right = std::clamp(right, 0.0f, float(m_maxX));
    SetColumns(y, int32_t(std::floor(left * toColumn)), int32_t(std::floor(right * toColumn)));
  }
  // Clipped to the mask's rows because Clear uses these extents as indices.
  m_firstRow = std::min(m_firstRow, std::max(minY, 0));
  m_lastRow = std::max(m_lastRow, std::min(maxY, rows - 1));
  m_leftX = std::min(m_leftX, std::max(minX, 0));
  m_rightX = std::max(m_rightX, std::min(maxX, int32_t(m_maxX)));
  m_dirty = true;
}

// Runs of marked tiles: faces ascending, rows ascending, and within a row
// from the rightmost run to the leftmost. A run is cut at the row's end for
// faces narrower than 64 whole tiles.
template <class CopyRun>
void CFaceBackup::WalkDirtyRuns(const CTileMask masks[kFaceCount], CopyRun copyRun) const {
  for (int face = 0; face < kFaceCount; ++face) {
    const CTileMask& mask = masks[face];
    const CSurface* surface = m_faces[face];
    if (!mask.IsDirty() || surface == nullptr || surface->pixels == nullptr) continue;
    const int bytesPerPixel = surface->BytesPerPixel();
    const uint32_t tile = mask.GetTileWidth();
    const int32_t lastRow = std::min<int32_t>(mask.GetLastRow(), int32_t(surface->height) - 1);
    for (int32_t row = std::max(mask.GetFirstRow(), 0); row <= lastRow; ++row) {
      uint64_t bits = mask.Rows()[size_t(row)];
      uint8_t* rowBytes = surface->Row(row);
      unsigned u = 0;
      while (bits != 0) {
        // The lowest bit is the rightmost column. For columns 2 to 4, bits 59 to 61, skip is 59
        // and length 3, so x is (64 - 59 - 3) * tile, two tiles in.
        const unsigned skip = unsigned(__builtin_ctzll(bits));
        u += skip;
        bits >>= skip;
        // A full mask has no zero bit to count up to, and a shift by 64 is undefined, so length 64
        // is handled apart here and below.
        const unsigned length = bits == ~uint64_t{0} ? 64 : unsigned(__builtin_ctzll(~bits));
        const uint32_t x = (64 - u - length) * tile;
        if (x < surface->width) {
          const uint32_t pixels = std::min(length * tile, surface->width - x);
          copyRun(rowBytes + size_t(x) * bytesPerPixel, size_t(pixels) * bytesPerPixel);
        }
        u += length;
        bits = length == 64 ? 0 : bits >> length;
      }
    }
  }
}

void CFaceBackup::Save(const CTileMask masks[kFaceCount]) {
  if (m_buffer.empty()) m_buffer.resize(kGrowStep);
  size_t offset = 0;
  WalkDirtyRuns(masks, [&](const uint8_t* face, size_t length) {
    if (offset + length > m_buffer.size()) {
      // Grows by whole steps, one more than fit in the excess, so the run has room. Bytes copied
      // earlier survive the resize.
      const size_t excess = offset + length - m_buffer.size();
      m_buffer.resize(m_buffer.size() + excess / kGrowStep * kGrowStep + kGrowStep);
    }
    std::memcpy(m_buffer.data() + offset, face, length);
    offset += length;
  });
}

void CFaceBackup::Restore(const CTileMask masks[kFaceCount]) {
  if (m_buffer.empty()) return;
  size_t offset = 0;
  // The same walk gives the same runs in the same order, so the running offset meets each run's
  // saved bytes. A run that would pass the buffer's end is left out.
  WalkDirtyRuns(masks, [&](uint8_t* face, size_t length) {
    if (offset + length > m_buffer.size()) return;
    std::memcpy(face, m_buffer.data() + offset, length);
    offset += length;
  });
}
