#pragma once

#include <cstddef>
#include <vector>

#include "math3d/3DVector.h"

// Facets of the convex hull of a point cloud as triples of indices into
// points (increasing order, winding not normalised), in a stable order for a
// given input. Empty when the cloud is too small or flat to enclose, or when
// the working stores overflow.
std::vector<std::vector<int>> ComputeHullTriangles(const std::vector<C3DVector>& points);

// The same with a given tetrahedron store size (normally 6n + 36), so tests
// can reach the store's limit.
std::vector<std::vector<int>> ComputeHullTrianglesWithCapacity(const std::vector<C3DVector>& points,
                                                               size_t tetraCapacity);
