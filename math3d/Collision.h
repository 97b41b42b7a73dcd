#pragma once

#include <cstdint>

#include "math3d/3DVector.h"
#include "math3d/Frame3D.h"
#include "math3d/HitRecords.h"
#include "math3d/Matrix3x3.h"
#include "math3d/MeshFaces.h"
#include "math3d/OrientedBox.h"

// Oriented-box and mesh-face collision. The slab of box axis i holds the
// points p with |(p - centre) . axis[i]| <= extent[i].

// Result codes.
enum : uint32_t {
  kContactFront = 1,   // the query starts on the front side of the face plane
  kContactBack = 2,
  kContactEdge = 4,
  kContactFace = 8,
  kContactVertex = 16,
  kContactInside = 32,     // the centre starts inside the box
  kContactTouching = 128,  // the sphere starts touching the box
};

// Flags of the resting-sphere and segment tests: which sides to accept
// (kContactFront, kContactBack) and which contacts to report (kContactEdge,
// kContactFace).

bool PointInOrientedBox(const C3DVector& P, const COrientedBox& box);
bool SphereInsideOrientedBox(const C3DVector& C, float r, const COrientedBox& box);
bool SphereTouchesOrientedBox(const C3DVector& C, float r, const COrientedBox& box);
CPointHit& SphereOrientedBoxContact(CPointHit& out, const C3DVector& P, float r,
                                    const COrientedBox& box);
// Separating-axis test of box B (half-extents b, axes R in A's frame as
// columns, centre T in A's frame) against box A (half-extents a, at the
// origin of its own axes). Touching boxes overlap.
bool OrientedBoxesOverlap(const float a[3], const float b[3], const CMatrix3x3& R,
                          const C3DVector& T);
bool NodeOrientedBoxesOverlap(const CFrame3D& nodeA, const COrientedBox& boxA,
                              const CFrame3D& nodeB, const COrientedBox& boxB);

// Where the segment enters the box through a face from outside (the first
// qualifying face in axis order).
CPointHit& IntersectSegmentOrientedBox(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                       const COrientedBox& box);
CPointPairHit& ClipSegmentToOrientedBox(CPointPairHit& out, const C3DVector& A, const C3DVector& B,
                                        const COrientedBox& box);

// First contact of a sphere whose centre moves from A to B: (centre at
// contact, contact point, code).
CPointPairCode& SweepSphereOrientedBox(CPointPairCode& out, const C3DVector& A, const C3DVector& B,
                                       float r, const COrientedBox& box);
CPointCode& SphereOrientedBoxCollision(CPointCode& out, const C3DVector& C, float r,
                                       const COrientedBox& box, int flags);
CPointCode& IntersectSegmentMeshFace(CPointCode& out, const C3DVector& A, const C3DVector& B,
                                     const CMeshFaces& mesh, uint16_t face, int flags);
CPointCode& SphereMeshFace(CPointCode& out, const C3DVector& C, float r, const CMeshFaces& mesh,
                           uint16_t face, int flags, float margin);
// Only spheres starting in front of the face are swept.
CPointPairCode& SweepSphereMeshFace(CPointPairCode& out, const C3DVector& A, const C3DVector& B,
                                    float r, const CMeshFaces& mesh, uint16_t face);
