#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "display/Surface.h"
#include "panorama/WarpRasterizer.h"
#include "raster/RasterState.h"

// Binds the surfaces, selects, and draws one polygon the way the cube mesh
// does. The clip (or tile mask) is the caller's.
inline void DrawWarpBound(CWarpRasterizer& warp, CSurface* dest, CSurface* z, CSurface* texture, CSurface* depth,
                          uint32_t mode, const std::vector<RasterVertex>& polygon) {
  warp.SetDestination(dest);
  warp.SetZBuffer(z);
  warp.BeginFrame();
  warp.SetTexture(texture);
  warp.SetDepthTexture(depth);
  warp.SelectRoutine(mode);
  ASSERT_NE(RasterState.setupRoutine, nullptr);
  RasterVertex* out = RasterState.vertexBuffer;
  for (const RasterVertex& v : polygon) *out++ = v;
  RasterState.vertexEnd = out;
  RasterState.setupRoutine();
  warp.EndFrame();
}

// A colour polygon, without a Z buffer or a depth texture.
inline void DrawWarpPolygon(CWarpRasterizer& warp, CSurface& dest, CSurface& texture, const CRect& clip,
                            uint32_t mode, const std::vector<RasterVertex>& polygon) {
  warp.SetClipRect(clip);
  DrawWarpBound(warp, &dest, nullptr, &texture, nullptr, mode, polygon);
}

// A depth polygon: a Z buffer and a depth texture, no destination.
inline void DrawWarpDepthPolygon(CWarpRasterizer& warp, CSurface& zBuffer, CSurface& depthTexture, uint32_t mode,
                                 const std::vector<RasterVertex>& polygon) {
  DrawWarpBound(warp, nullptr, &zBuffer, nullptr, &depthTexture, mode, polygon);
}
