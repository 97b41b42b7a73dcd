#pragma once

#include <cstdint>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/BoundingBox.h"
#include "math3d/Frame3D.h"
#include "math3d/OrientedBox.h"

// Bounding volumes carried between node spaces. Axis-aligned boxes travel by
// their eight corners and are bounded again (larger when rotated); oriented
// boxes travel exactly. Extents follow the scale rule: an operand or product
// of exactly 0 stands for 1.0.
CBoundingBox& TransformBoxToWorld(CBoundingBox& out, const CFrame3D& node, const CBoundingBox& box);
CBoundingBox& TransformBoxToLocal(CBoundingBox& out, const CFrame3D& node, const CBoundingBox& box);
CBoundingBox& TransformBoxBetweenFrames(CBoundingBox& out, const CFrame3D& to, const CFrame3D& from,
                                        const CBoundingBox& box);
COrientedBox& TransformOrientedBoxToWorld(COrientedBox& out, const CFrame3D& node,
                                          const COrientedBox& box);
COrientedBox& TransformOrientedBoxToLocal(COrientedBox& out, const CFrame3D& node,
                                          const COrientedBox& box);
COrientedBox& TransformOrientedBoxBetweenFrames(COrientedBox& out, const CFrame3D& to,
                                                const CFrame3D& from, const COrientedBox& box);

// The axis-aligned bounds, in reference's space, of a multi-part object whose
// vertex array holds each part's vertices in part order (counts per part).
COrientedBox& ComputePartsBox(COrientedBox& out, const CFrame3D& reference,
                              const std::vector<const CFrame3D*>& parts,
                              const std::vector<C3DVector>& vertices,
                              const std::vector<uint16_t>& counts);
