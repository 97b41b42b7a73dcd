#pragma once

#include <cstddef>
#include <cstdint>

#include "display/Surface.h"

// A small square depth buffer with a pyramid of coarser levels, against which
// the mesh pipeline tests the screen rectangles of meshes and faces before it
// draws them. Depths follow the renderer's convention: larger is nearer, 0 is
// empty (infinitely far). A pyramid cell summarises a square of depths: the
// low 16 bits hold the largest (nearest), the high 16 bits the complement of
// the smallest (farthest), so that one maximum merges both halves.
//
// Per frame: Clear, draw the occluders into a renderer depth surface,
// DownsampleDepth into DepthSurface(), BuildPyramid, then test.
class COcclusionBuffer {
 public:
  static constexpr int kMaxLevels = 16;

  explicit COcclusionBuffer(uint32_t size);

  // size: a power of two, at least 2.
  bool Create(uint32_t size);
  void SetScreenSize(uint32_t width, uint32_t height);
  void Clear();
  void BuildPyramid();
  // 1 when some part of the rectangle (pixels) may be visible at depth 1/z
  // nearest; 0 when the pyramid proves it hidden.
  int TestRect(float left, float top, float right, float bottom, float nearest) const;

  CMipmapSurface& DepthSurface() { return m_depth; }
  uint32_t Size() const { return m_size; }
  // Levels 0 (the depths) to log2(size) (one cell).
  int LevelCount() const { return m_levelCount; }
  uint16_t Depth(uint32_t x, uint32_t y) const;
  uint32_t Cell(int level, uint32_t x, uint32_t y) const;
  // Replaces the processor's feature word for the choice of routines.
  void SetCpuFeatures(uint32_t features) { m_cpuFeatures = features; }
  uint32_t CpuFeatures() const { return m_cpuFeatures; }

 private:
  bool ScanLevel(int level, const uint32_t box[4], uint16_t depth, int& result) const;

  float m_scaleX = 0.0f;
  float m_scaleY = 0.0f;
  float m_largestX = 0.0f;
  float m_largestY = 0.0f;
  uint32_t m_size = 0;
  void* m_levels[kMaxLevels] = {};
  uint32_t m_widths[kMaxLevels] = {};
  uint8_t m_shifts[kMaxLevels] = {};
  int m_levelCount = 0;
  CMipmapSurface m_depth;
  CMipmapSurface m_pyramid;
  uint32_t m_cpuFeatures;
};

// Reduces a renderer depth surface ("d32" or "z32") into a "z16" surface: each
// destination sample is the farthest (smallest) of its source block. Other
// format pairs are left alone. Locks what is not already locked.
void DownsampleDepth(CSurface& destination, CSurface& source, uint32_t cpuFeatures);

// The processor routines behind the buffer's operations. The integer-SSE
// and MMX forms give the same values.
void ClearBufferSse(size_t bytes, void* destination);
void ClearBufferMmx(size_t bytes, void* destination);
// 4 x 4 source samples to one: the top 16 bits of each, saturated as signed
// values (0x8000 and above give 0x7FFF), then the smallest. Row lengths in bytes.
void DownsampleDepthSse(const uint32_t* source, uint16_t* destination, size_t sourceRowBytes,
                        size_t destinationRowBytes, size_t sourceWidthBytes, size_t destinationWidthBytes);
void DownsampleDepthMmx(const uint32_t* source, uint16_t* destination, size_t sourceRowBytes,
                        size_t destinationRowBytes, size_t sourceWidthBytes, size_t destinationWidthBytes);
// The whole pyramid from the side x side depths, with signed 16-bit maxima:
// the first level, then the reduction of each further level.
void BuildDepthPyramidSse(const uint16_t* depths, uint32_t* pyramid, int levelCount, uint32_t side);
void BuildDepthPyramidMmx(const uint16_t* depths, uint32_t* pyramid, int levelCount, uint32_t side);
// The levels after the first, whose rows hold `width` cells.
void ReduceDepthPyramidSse(uint32_t* levelOne, int levelCount, uint32_t width);
void ReduceDepthPyramidMmx(uint32_t* levelOne, int levelCount, uint32_t width);

// The routines for a processor feature word; null where the portable code
// serves. SSE clears with 16-byte stores, integer SSE with 8-byte ones;
// integer SSE reduces and builds with its own minima and maxima, MMX without.
struct OcclusionRoutines {
  void (*clear)(size_t bytes, void* destination) = nullptr;
  void (*downsample)(const uint32_t* source, uint16_t* destination, size_t sourceRowBytes, size_t destinationRowBytes,
                     size_t sourceWidthBytes, size_t destinationWidthBytes) = nullptr;
  void (*pyramid)(const uint16_t* depths, uint32_t* pyramid, int levelCount, uint32_t side) = nullptr;
};
OcclusionRoutines ChooseOcclusionRoutines(uint32_t cpuFeatures);
