#pragma once

#include <cstring>
#include <initializer_list>

#include "display/Surface.h"
#include "raster/Rasterizer.h"

// A portable rasterizer drawing into a small 16-bit target with a 32-bit z
// surface, the whole target as clip rectangle.
struct RasterTarget {
  RasterTarget(uint32_t w, uint32_t h, int destFormat = PIXEL_R5G6B5)
      : dest(w, h, CPixelFormat(destFormat)), z(w, h, CPixelFormat(PIXEL_Z32)) {
    std::memset(dest.pixels, 0, static_cast<size_t>(dest.RowBytes()) * h);
    std::memset(z.pixels, 0, static_cast<size_t>(z.RowBytes()) * h);
    rasterizer.SetProcessorClass(0);
    rasterizer.SetClipRect(CRect(0, 0, static_cast<int>(w) - 1, static_cast<int>(h) - 1));
    rasterizer.SetDestination(&dest);
    rasterizer.SetZBuffer(&z);
    rasterizer.BeginScene(0);
  }

  // Selects by flags and checks that the named row serves them.
  bool Use(uint32_t flags, const char* rowName) {
    rasterizer.SetRenderFlags(flags);
    return std::strcmp(RasterState.routineName, rowName) == 0;
  }

  void Draw(std::initializer_list<RasterVertex> vertices) {
    RasterVertex* out = RasterState.vertexBuffer;
    for (const RasterVertex& v : vertices) *out++ = v;
    RasterState.vertexEnd = out;
    RasterState.setupRoutine();
  }

  uint32_t Pixel(int x, int y) const {
    const uint8_t* row = dest.Row(y);
    switch (dest.BytesPerPixel()) {
      case 2: return reinterpret_cast<const uint16_t*>(row)[x];
      case 3: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
      default: return reinterpret_cast<const uint32_t*>(row)[x];
    }
  }
  uint32_t& Depth(int x, int y) { return reinterpret_cast<uint32_t*>(z.Row(y))[x]; }

  CMemorySurface dest;
  CMemorySurface z;
  CRasterizer rasterizer;
};

// Vertex at (x, y) with texture coordinates, depth and intensity.
inline RasterVertex Vertex(float x, float y, float u = 0, float v = 0, float z = 1, float intensity = 0) {
  return RasterVertex{x, y, z, u, v, 0, 0, intensity, 0};
}
