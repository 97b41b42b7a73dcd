#include <algorithm>

#include "display/Blit.h"
#include "display/PixelAccess.h"

namespace {

// Halves every pixel of destination rows [top, bottom] and columns
// [left, right], both already limited to the surface.
void HalveBlock(CSurface& destination, int top, int bottom, int left, int right, uint16_t halving) {
  for (int y = top; y <= bottom; ++y) {
    uint8_t* row = destination.Row(y);
    for (int x = left; x <= right; ++x) WritePixel<2>(row + 2 * x, (ReadPixel<2>(row + 2 * x) >> 1) & halving);
  }
}

struct CDarkenRow {
  CSurface& destination;
  const uint8_t* mapRow;
  int top, bottom;  // destination rows of this map row
  float sx;
  uint16_t halving;

  void Block(float j) const {
    const int last = static_cast<int>(destination.width) - 1;
    HalveBlock(destination, top, bottom, static_cast<int>(j), std::min(static_cast<int>(j + sx) - 1, last),
               halving);
  }

  // Darkens the blocks of map pixels [x0, x0 + count); `reachesEdge` adds the
  // block after the last darkened one, as the run touches the face's edge.
  void Run(int x0, int count, bool reachesEdge) const {
    float j = x0 * sx;
    float lastEnd = -1.0f;
    uint32_t previous = 0x0FFF;
    for (int x = x0; x < x0 + count; ++x, j += sx) {
      const uint32_t value = ReadPixel<2>(mapRow + 2 * x);
      if (!(value == 0x0FFF && previous == 0x0FFF)) {
        Block(j);
        lastEnd = j + sx;
      }
      previous = value;
    }
    if (reachesEdge && lastEnd >= 0.0f) Block(lastEnd);
  }
};

}  // namespace

void DarkenTileRuns(CSurface& destination, CSurface&, CSurface& map, const CTileMaskRows& mask) {
  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE | SURFACE_LOCK_DRAW);
  CSurfaceLock mapLock(map, SURFACE_LOCK_READ);
  const CPixelFormat& format = destination.format;
  const bool usable = format.bitsPerPixel == 16 && map.format.bitsPerPixel == 16 && !destination.IsEmpty() &&
                      !map.IsEmpty() && map.width > 0 && map.height > 0 && mask.rows && mask.tileSize > 0;
  if (usable) {
    const uint16_t halving = static_cast<uint16_t>(((format.redMask >> 1) & format.redMask) |
                                                   ((format.greenMask >> 1) & format.greenMask) | 0x000F);
    const float sx = static_cast<float>(destination.width) / static_cast<float>(map.width);
    const float sy = static_cast<float>(destination.height) / static_cast<float>(map.height);
    const int lastRow = std::min({mask.lastDirtyRow, mask.rowCount - 1, static_cast<int>(map.height) - 1});
    const int columns = std::clamp(mask.columnCount, 0, 64);
    const int mapEdge = mask.tileSize * columns;
    const int mapWidth = static_cast<int>(map.width);
    float u = static_cast<float>(mask.firstDirtyRow) * sy;
    for (int r = mask.firstDirtyRow; r <= lastRow; ++r, u += sy) {
      if (r < 0) continue;
      const int bottom = std::min(static_cast<int>(u + sy) - 1, static_cast<int>(destination.height) - 1);
      const CDarkenRow row{destination, map.Row(r), static_cast<int>(u), bottom, sx, halving};
      const uint64_t bits = mask.rows[r];
      for (int b = 0; b < 64;) {
        if (!(bits >> b & 1)) {
          ++b;
          continue;
        }
        int c = 0;
        while (b + c < 64 && (bits >> (b + c) & 1)) ++c;
        const int x0 = mask.tileSize * (columns - c - b);
        // A run past the map (a mask wider than the face) is cut at its edge.
        const int start = std::max(x0, 0);
        const int end = std::min(x0 + mask.tileSize * c, mapWidth);
        if (end > start) row.Run(start, end - start, x0 + mask.tileSize * c == mapEdge);
        b += c;
      }
    }
  }
  destinationLock.Unlock();
  mapLock.Unlock();
}
