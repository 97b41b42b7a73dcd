#pragma once

#include "raster/RasterState.h"

// The portable warp routines: a perspective-correct mapping of one convex
// polygon of the vertex buffer from a face texture onto the destination,
// exact every 32 pixels and linear between. Texture coordinates reach the
// spans as texels in 24.8 fixed point. They take no arguments: everything
// passes through the raster and warp states.
void WarpSetupC();
// Moves a vertex to pixel centres and premultiplies its texture coordinates
// by w, in the bound texture's scale.
void WarpTransform(RasterVertex& vertex);
// Fills `edge` from two vertices in either order, or empties it (dxdy is
// then the largest float). A right-only edge carries no attributes.
void WarpEdgeSetupC(const RasterVertex& a, const RasterVertex& b, RasterEdge& edge, bool rightOnly);
// The same with the caller's reciprocal, for set-ups that trade precision
// for speed.
using WarpReciprocal = float (*)(float);
void WarpEdgeSetup(const RasterVertex& a, const RasterVertex& b, RasterEdge& edge, bool rightOnly,
                   WarpReciprocal reciprocal);
// One set of gradients (w, u·w, v·w per column, and per 32 columns) serves
// a whole triangle; both edges carry attributes.
void WarpGradients(const RasterEdge& left, const RasterEdge& right, WarpReciprocal reciprocal);
void WarpWalkC();

void WarpSpan16C();
void WarpSpan32C();
void WarpSpan24C();
void WarpSpan16BilinearC();
void WarpSpan32BilinearC();
void WarpSpan24BilinearC();
void WarpSpanZ32C();
void WarpSpanZ16C();
