#pragma once

#include <vector>

#include "math3d/3DVector.h"

// Facets of the convex hull of a point cloud as triples of indices into
// points (increasing order, winding not normalised), in a stable order for a
// given input. Empty when the cloud is too small or flat to enclose, or when
// the working stores overflow.
std::vector<std::vector<int>> ComputeHullTriangles(const std::vector<C3DVector>& points);
