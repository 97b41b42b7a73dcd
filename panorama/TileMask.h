#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/Rect.h"

class CSurface;

// Which parts of one panorama face are dirty, as 64 tile columns per pixel
// row: bit 63 of a row is tile column 0. Sprite-world figures mark what they
// will cover; the face backup saves and restores those tiles.
class CTileMask {
 public:
  static constexpr uint32_t kColumns = 64;

  void Init(uint32_t width, uint32_t height);
  // Zeroes the dirty rows only.
  void Clear();
  // Inclusive pixels; marks the whole tiles the rectangle touches. Callers
  // keep rectangles inside the face; anything outside is cut off.
  void MarkRect(const CRect& rect);
  // Scan-converts a polygon in face pixels; one that is not y-monotone is
  // split into a fan of triangles.
  void FillPolygon(const int32_t (*points)[2], uint32_t count);
  // The same without the split: exact only for y-monotone polygons.
  void FillConvexPolygon(const int32_t (*points)[2], uint32_t count);

  bool IsDirty() const { return m_dirty; }
  const std::vector<uint64_t>& Rows() const { return m_rows; }
  int32_t GetFirstRow() const { return m_firstRow; }
  int32_t GetLastRow() const { return m_lastRow; }
  int32_t GetLeftX() const { return m_leftX; }
  int32_t GetRightX() const { return m_rightX; }
  uint32_t GetTileWidth() const { return m_tileWidth; }
  uint32_t GetMaxX() const { return m_maxX; }

 private:
  void SetClean();
  void SetColumns(int32_t row, int32_t firstColumn, int32_t lastColumn);
  void ScanPolygon(const int32_t (*points)[2], uint32_t count);
  bool IsOutside(const int32_t (*points)[2], uint32_t count) const;

  std::vector<uint64_t> m_rows;
  int32_t m_firstRow = std::numeric_limits<int32_t>::max();
  int32_t m_lastRow = std::numeric_limits<int32_t>::min();
  int32_t m_rightX = std::numeric_limits<int32_t>::min();
  int32_t m_leftX = std::numeric_limits<int32_t>::max();
  uint32_t m_tileWidth = 1;
  uint32_t m_maxX = 0;
  bool m_dirty = false;
};

// Saves the face pixels under the marked tiles of the six faces and puts
// them back, so that figures painted into the faces leave them clean. The
// faces must be locked by the caller for both.
class CFaceBackup {
 public:
  static constexpr int kFaceCount = 6;
  static constexpr size_t kGrowStep = 4096;

  void SetFace(int face, CSurface* surface) { m_faces[face] = surface; }
  CSurface* GetFace(int face) const { return m_faces[face]; }
  void Save(const CTileMask masks[kFaceCount]);
  // Reads back what the matching Save wrote with the same masks.
  void Restore(const CTileMask masks[kFaceCount]);
  size_t GetBufferSize() const { return m_buffer.size(); }

 private:
  template <class CopyRun>
  void WalkDirtyRuns(const CTileMask masks[kFaceCount], CopyRun copyRun) const;

  CSurface* m_faces[kFaceCount] = {};
  std::vector<uint8_t> m_buffer;
};
