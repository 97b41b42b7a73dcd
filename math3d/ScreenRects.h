#pragma once

#include "base/Rect.h"
#include "math3d/3DVector.h"
#include "math3d/Camera.h"
#include "math3d/Frame3D.h"
#include "math3d/OrientedBox.h"
#include "math3d/Sphere.h"

// What a camera sees of a volume, bounded on its screen.

struct CRectHit {
  CRect rect;
  bool valid = false;
};

struct CRectDepthHit {
  CRect rect;
  float nearestInvZ = 0.0f;
  bool valid = false;
};

struct CRectDepthRange {
  CRect rect;
  float nearInvZ = 0.0f;
  float farInvZ = 0.0f;
};

struct CAngularSize {
  float cosine = 0.0f;
  bool valid = false;
};

// The box's screen rectangle widened by one pixel (edges crossing the near
// plane clipped there); not valid when nothing of the box is visible.
CRectHit& ComputeBoxScreenRect(CRectHit& out, const CCamera& camera, const CFrame3D& node,
                               const COrientedBox& box);
// The same with the largest 1/z of the visible part.
CRectDepthHit& ComputeBoxScreenRectDepth(CRectDepthHit& out, const CCamera& camera,
                                         const CFrame3D& node, const COrientedBox& box);
// Grows rect {minX, maxX, minY, maxY} by the projection of the point of the
// camera-space line a-b at depth near.
void ExtendRectAtNearPlane(const CCamera& camera, float rect[4], const C3DVector& a,
                           const C3DVector& b);
// The rectangle on view's screen covering the directions of rect's corners
// as other sees them; exact for cameras sharing their position.
CRectHit& ProjectViewRect(CRectHit& out, const CCamera& view, const CCamera& other,
                          const CRect& rect);
// The part of a's viewport, on a's screen, that b also sees.
CRectHit& ComputeOverlapRect(CRectHit& out, const CCamera& a, const CCamera& b);
CRectDepthRange& ComputeSphereScreenRect(CRectDepthRange& out, const CCamera& camera,
                                         const CFrame3D& node, const CSphere& sphere);
// Cosine of the sphere's angular radius seen from the camera's origin.
CAngularSize& NodeSphereAngularSize(CAngularSize& out, const CCamera& camera, const CFrame3D& node,
                                    const CSphere& sphere);
CAngularSize& SphereAngularSize(CAngularSize& out, const C3DVector& eye, const C3DVector& centre,
                                float radius);
