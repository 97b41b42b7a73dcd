#pragma once

class CFrame3D;

// Iterative forms of the world-transform update that the mesh pipeline's
// transform stages run for an object's and a camera's node: they walk up to
// the first valid node (or to the child of `stop`, the root) and compute the
// world values back down. Unlike CFrame3D::UpdateWorldTransform, a world
// scale that comes out 0 stays 0. Both forms give the same values up to
// rounding.
void UpdateWorldTransformPortable(const CFrame3D& node, const CFrame3D* stop);
#if defined(__SSE__)
// Packed single-precision arithmetic.
void UpdateWorldTransformSse(const CFrame3D& node, const CFrame3D* stop);
#endif
