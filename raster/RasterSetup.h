#pragma once

#include "raster/RasterState.h"

// The portable set-up and edge walker, shared by every portable row (and, for
// now, by the processor rows), and the wireframe set-up of row 0.
//
// Fill rule: pixel (i, j) has its centre at (i + 0.5, j + 0.5). A centre on a
// top or left boundary is outside, on a bottom or right boundary inside; the
// set-up realises it by adding 0.5 to x and y once and truncating, so shared
// edges of adjacent triangles are drawn exactly once.

// Draws the vertex buffer as a fan around vertex 0, rewriting the vertices.
void RasterTriangleSetup();
// One edge from a to b, pre-stepped to the centre of its first clipped row;
// `positionOnly` skips the attributes of an edge known to be a right edge.
void RasterEdgeSetup(const RasterVertex* a, const RasterVertex* b, RasterEdge* out, bool positionOnly);
// Walks the first edge pair and then the second, calling the span routine
// for every non-empty clipped span.
void RasterEdgeWalker();
void RasterWalkEdgePair(int firstRow, int endRow, RasterEdge* left, RasterEdge* right);
// Row 0: white outlines of every fan triangle, vertices left as written.
void RasterWireframe();

inline bool IsEmptyEdge(const RasterEdge& edge) { return edge.dxdy == kRasterFar; }
