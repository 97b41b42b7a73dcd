#pragma once

#include <cstdint>

#include "math3d/3DVector.h"
#include "math3d/HitRecords.h"
#include "math3d/PointPair.h"

// Point, line, segment, plane, triangle and sphere routines on values.
// A line through A and B is infinite; a segment is A + t (B - A), t in [0, 1].
// Each routine writes the caller's record and returns it.

// Crossing directions accepted by the triangle tests: along the normal
// (V1 - V0) x (V2 - V0), against it, or both; a hit adds kHitFace.
enum : unsigned {
  kCrossFront = 1,
  kCrossBack = 2,
  kCrossBoth = 3,
  kHitFace = 8,
};

// (s, t) with P - A = s (B - A) + t (C - A), solved in the first coordinate
// plane (x-z, x-y, z-y) where the triangle is not degenerate.
float* BarycentricCoordinates(float out[2], const C3DVector& P, const C3DVector& A,
                              const C3DVector& B, const C3DVector& C);

C3DVector& ClosestPointOnLine(C3DVector& out, const C3DVector& P, const C3DVector& A,
                              const C3DVector& B);
C3DVector& ClosestPointOnLineDir(C3DVector& out, const C3DVector& O, const C3DVector& D,
                                 const C3DVector& P);
C3DVector& ClosestPointOnSegment(C3DVector& out, const C3DVector& P, const C3DVector& A,
                                 const C3DVector& B);
C3DVector& ClosestPointOnPlane(C3DVector& out, const C3DVector& P, const C3DVector& n, float d);

float SquaredDistancePointLine(const C3DVector& P, const C3DVector& A, const C3DVector& B);
float DistancePointLine(const C3DVector& P, const C3DVector& A, const C3DVector& B);
float SquaredDistancePointSegment(const C3DVector& P, const C3DVector& A, const C3DVector& B);
float DistancePointSegment(const C3DVector& P, const C3DVector& A, const C3DVector& B);
bool LineNearPoint(const C3DVector& A, const C3DVector& B, const C3DVector& P, float r);
bool SegmentNearPoint(const C3DVector& A, const C3DVector& B, const C3DVector& P, float r);

// Parallel lines give a0 twice.
CPointPair& ClosestPointsOfLines(CPointPair& out, const C3DVector& a0, const C3DVector& a1,
                                 const C3DVector& b0, const C3DVector& b1);
CPointPair& ClosestPointsOfSegments(CPointPair& out, const C3DVector& A0, const C3DVector& A1,
                                    const C3DVector& B0, const C3DVector& B1);

// The line through A and B against the plane through Q with normal n.
CPointHit& IntersectLinePlane(CPointHit& out, const C3DVector& A, const C3DVector& B,
                              const C3DVector& n, const C3DVector& Q);
// Touching the plane with an end point is no crossing.
CPointHit& IntersectSegmentPlane(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                 const C3DVector& n, const C3DVector& Q);
// Against the plane n . p = d; nearly parallel lines (|n . (B - A)| <= 0.001) miss.
CPointHit& IntersectLinePlaneDistance(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                      const C3DVector& n, float d);
CPointHit& IntersectSegmentPlaneDistance(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                         const C3DVector& n, float d);

// A hit gives (point, side | kHitFace); a miss (S0, 0).
CPointCode& IntersectSegmentTriangle(CPointCode& out, const C3DVector& S0, const C3DVector& S1,
                                     const C3DVector& V0, const C3DVector& V1, const C3DVector& V2,
                                     unsigned flags);
CPointCode& IntersectLineTriangle(CPointCode& out, const C3DVector& S0, const C3DVector& S1,
                                  const C3DVector& V0, const C3DVector& V1, const C3DVector& V2,
                                  unsigned flags);

bool PointInSphere(const C3DVector& P, const C3DVector& C, float r);
// Touching spheres do not intersect.
bool SpheresIntersect(const C3DVector& C1, float r1, const C3DVector& C2, float r2);
CPenetration& SpherePenetration(CPenetration& out, const C3DVector& C1, float r1,
                                const C3DVector& C2, float r2);
// First the point farther along from A, then the nearer one.
CPointPairHit& IntersectLineSphere(CPointPairHit& out, const C3DVector& A, const C3DVector& B,
                                   const C3DVector& C, float r);
// First centre position along A to B where a sphere of radius r touches V.
CPointHit& SweepSphereToPoint(CPointHit& out, const C3DVector& A, const C3DVector& B,
                              const C3DVector& V, float r);
// Centre position along P0 to P1 where a sphere of radius r touches the line
// E0-E1. A motion parallel to the line never starts touching it: a miss.
CPointHit& SweepSphereToLine(CPointHit& out, const C3DVector& P0, const C3DVector& P1,
                             const C3DVector& E0, const C3DVector& E1, float r);
// Where the line A-B meets the surface at distance r around the line C-D.
CPointPairHit& IntersectLineCylinder(CPointPairHit& out, const C3DVector& A, const C3DVector& B,
                                     const C3DVector& C, const C3DVector& D, float r);
