#pragma once

class CFrame3D;

// Iterative forms of the world-transform update that the mesh pipeline's
// processor stage sets run for an object's and a camera's node: they walk up
// to the first valid node (or to the child of `stop`, the root) and compute
// the world values back down. Unlike CFrame3D::UpdateWorldTransform, a world
// scale that comes out 0 stays 0, so that a node scaled to nothing collapses.
// The three forms give the same values up to rounding.

// Products and sums in extended precision, rounded to floats as they are stored.
void UpdateWorldTransformX87(const CFrame3D& node, const CFrame3D* stop);
// Packed single-precision arithmetic.
void UpdateWorldTransformSse(const CFrame3D& node, const CFrame3D* stop);
// Single-precision arithmetic in pairs of lanes.
void UpdateWorldTransform3DNow(const CFrame3D& node, const CFrame3D* stop);
