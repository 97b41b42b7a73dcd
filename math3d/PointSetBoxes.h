#pragma once

#include <vector>

#include "math3d/3DVector.h"
#include "math3d/BoundingBox.h"
#include "math3d/OrientedBox.h"

// Bounding volumes of a point cloud (a mesh's vertices). An empty cloud
// gives boxes built from the empty start values.
CBoundingBox& ComputeBoundingBox(CBoundingBox& out, const std::vector<C3DVector>& points);
// Along the coordinate axes.
COrientedBox ComputeAxisBox(const std::vector<C3DVector>& points);
// Along the principal axes of the hull's surface; a cloud whose hull has no
// facets (too few points, flat) gets the axis box.
COrientedBox ComputeHullBox(const std::vector<C3DVector>& points);
// The hull box unless the axis box has a strictly smaller volume.
COrientedBox ComputeOrientedBox(const std::vector<C3DVector>& points);
