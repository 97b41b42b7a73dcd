#pragma once

#include "math3d/3DLine.h"
#include "math3d/3DTriangle.h"
#include "math3d/3DVector.h"
#include "math3d/PointPair.h"

// Shortest distances between linear components, points and triangles. Each
// routine writes the parameters of the closest points (on every path) and
// returns the distance. First component parameter s, second t.
float DistanceLineLine(const C3DLine& first, const C3DLine& second, float* s, float* t);
float DistanceLineRay(const C3DLine& line, const C3DLine& ray, float* s, float* t);
float DistanceLineSegment(const C3DLine& line, const C3DLine& segment, float* s, float* t);
float DistanceRayRay(const C3DLine& first, const C3DLine& second, float* s, float* t);
float DistanceRaySegment(const C3DLine& ray, const C3DLine& segment, float* s, float* t);
float DistanceSegmentSegment(const C3DLine& first, const C3DLine& second, float* s, float* t);

// s along edge0, t along edge1.
float DistancePointTriangle(const C3DVector& point, const C3DTriangle& triangle, float* s,
                            float* t);
float DistanceSegmentTriangle(const C3DLine& segment, const C3DTriangle& triangle,
                              float* segmentParam, float* s, float* t);

// The closest points of segment a-b and triangle q0 q1 q2.
CPointPair ClosestPointsSegmentTriangle(const C3DVector& a, const C3DVector& b,
                                        const C3DVector& q0, const C3DVector& q1,
                                        const C3DVector& q2);
