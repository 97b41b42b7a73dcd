#pragma once

#include <cstdint>

#include "raster/RasterState.h"

// The processor-style warp families. They draw the same fan of triangles as
// the portable routines, but take top, middle and bottom by row, hand each
// other edges and columns through their own record rather than through the
// raster state, and (all but the x87 16-bit span) step texture coordinates
// as 16-bit words in 10.6 fixed point: face textures of these families are
// at most 1024 texels wide and high, and face coordinates wrap at 1024.
//
// x87: exact divisions. PII: the same with branch-free clamps. K63D: the
// approximate reciprocal of the 3DNow! processors (14 bits) for edges,
// gradients and block ends.
void WarpSetupX87();
void WarpWalkX87();
void WarpWalkX87Masked();
void WarpSetupPII();
void WarpWalkPII();
void WarpWalkPIIMasked();
void WarpSetupK63D();
void WarpWalkK63D();
void WarpWalkK63DMasked();

// Spans: what the walkers above call, reading their record.
void WarpSpan16P5();  // 24.8 coordinates, the texel offset kept by carries
void WarpSpan16MMX();
void WarpSpan32MMX();
void WarpSpan24MMX();
void WarpSpan16BilinearMMX();
void WarpSpan32BilinearMMX();
void WarpSpan24BilinearMMX();
void WarpSpanZ32MMX();
void WarpSpanZ16MMX();
void WarpSpanZ32CopyMMX();
void WarpSpanZ16SSE2();
void WarpSpan16K63D();
void WarpSpan32K63D();
void WarpSpan24K63D();
void WarpSpanZ32K63D();
void WarpSpanZ16K63D();

// What a set-up hands its walker and a walker its span. One family runs at a
// time.
struct WarpVariantRecord {
  RasterEdge edges[3];  // long, upper, lower
  RasterEdge* left;
  RasterEdge* right;
  RasterEdge* lowerLeft;  // null when the triangle has one half
  RasterEdge* lowerRight;
  int32_t firstHalfEnd;
  uint8_t* destRow;
  uint8_t* zRow;
  const RasterEdge* spanEdge;
  int32_t spanFirst;
  int32_t spanEnd;  // exclusive
};

extern WarpVariantRecord WarpVariant;
