#pragma once

#include <cstdint>

// What only the warp renderer and its routines read. It shares the target,
// clip, vertex, edge and selection words of the raster state, whose meaning
// is the same for both renderers; its texture words and channel masks mean
// other things, so they live here and a rasterizer draw after a panorama
// never sees them.
struct WarpStateRecord {
  const void* texturePixels;
  int32_t texturePitch;  // texels
  int32_t textureWidth;
  int32_t textureHeight;
  float uScale;
  float vScale;
  int32_t lastRowOffset;  // (height - 1) x pitch
  const void* depthTexturePixels;
  uint32_t coordShift[2];  // shift from 10.6 coordinates to texel indices, then 0
  uint32_t pitchWords[2];  // copy: (pitch << 16) | 1
  uint32_t channelPairMask[2];  // 16-bit destinations: blue pair, green pair
  uint32_t channelByteMask[2];  // red shift, then 0
  const uint64_t* tileRows;
  int32_t tileHalfWidth;
  int32_t tileShift;
  uint32_t tileAlignMask;
  // Depth planes in texel coordinates for the depth spans: 1 / (a U + b V + c)
  // scales each depth texel.
  float depthPlaneA32, depthPlaneB32, depthPlaneC32;
  float depthPlaneA16, depthPlaneB16, depthPlaneC16;
  int32_t depthBase16;
};

extern WarpStateRecord WarpState;
