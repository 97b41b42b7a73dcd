#pragma once

#include "raster/RasterState.h"

// The portable warp routines: a perspective-correct mapping of one convex
// polygon of the vertex buffer from a face texture onto the destination,
// exact every 32 pixels and linear between. Texture coordinates reach the
// spans as texels in 24.8 fixed point. They take no arguments: everything
// passes through the raster and warp states.
void WarpSetupC();
// Fills `edge` from two vertices in either order, or empties it (dxdy is
// then the largest float). A right-only edge carries no attributes.
void WarpEdgeSetupC(const RasterVertex& a, const RasterVertex& b, RasterEdge& edge, bool rightOnly);
void WarpWalkC();

void WarpSpan16C();
void WarpSpan32C();
void WarpSpan24C();
void WarpSpan16BilinearC();
void WarpSpan32BilinearC();
void WarpSpan24BilinearC();
void WarpSpanZ32C();
void WarpSpanZ16C();
