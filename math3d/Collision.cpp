#include "math3d/Collision.h"

#include <cmath>
#include <initializer_list>

#include "math3d/Geometry.h"

namespace {

// The offset of p from the box centre along axis i.
float AxisOffset(const C3DVector& p, const COrientedBox& box, int i) {
  return DotProduct(p - box.centre, box.axis[i]);
}

bool WithinOtherSlabs(const C3DVector& p, const COrientedBox& box, const float extent[3], int i) {
  for (int j = 0; j < 3; ++j) {
    if (j != i && std::fabs(AxisOffset(p, box, j)) > extent[j]) return false;
  }
  return true;
}

struct CFaceCrossing {
  C3DVector point;
  int axis = -1;
  float sign = 0.0f;  // +1 for the + face, -1 for the - face
};

// The first face (axis order, + face before - face) of the box with the given
// half-extents that the segment crosses inward within the other two slabs.
// Both ends beyond one face plane end the search: the segment cannot enter.
bool FirstFaceCrossing(const C3DVector& A, const C3DVector& B, const COrientedBox& box,
                       const float extent[3], CFaceCrossing& crossing) {
  for (int i = 0; i < 3; ++i) {
    for (float sign : {1.0f, -1.0f}) {
      const C3DVector normal = box.axis[i] * sign;
      const C3DVector face = box.centre + normal * extent[i];
      const float a = DotProduct(A - face, normal);
      const float b = DotProduct(B - face, normal);
      if (a > 0.0f && b < 0.0f) {
        const float g = DotProduct(B - A, normal);
        const C3DVector X = B + (B - A) * (DotProduct(face - B, normal) / g);
        if (WithinOtherSlabs(X, box, extent, i)) {
          crossing = {X, i, sign};
          return true;
        }
        break;  // started beyond this face: the other face of the axis cannot be entered
      }
      if (a >= 0.0f) return false;
    }
  }
  return false;
}

// p moved along axis i onto the face plane at sign * extent.
C3DVector OntoFacePlane(const C3DVector& p, const COrientedBox& box, int i, float sign,
                        float extent) {
  return p - box.axis[i] * (AxisOffset(p, box, i) - sign * extent);
}

float Sign(float value) { return value < 0.0f ? -1.0f : 1.0f; }

// p strictly inside the sphere on the diameter A-B: for a point of the line
// A-B, strictly between A and B.
bool LiesBetween(const C3DVector& A, const C3DVector& B, const C3DVector& p) {
  return SquaredDistance(A, B) > SquaredDistance(A, p) + SquaredDistance(B, p);
}

// First contact of the moving sphere with the edge v0-v1 (code 4) or, when
// the sphere meets the edge's line beyond an end, with that end (code 16);
// false without a contact whose centre lies between A and B.
bool SweepSphereEdge(CPointPairCode& out, const C3DVector& A, const C3DVector& B, float r,
                     const C3DVector& v0, const C3DVector& v1) {
  auto between = [&](const C3DVector& p) { return LiesBetween(A, B, p); };
  CPointHit onLine;
  if (!SweepSphereToLine(onLine, A, B, v0, v1, r).hit) return false;
  C3DVector P;
  ClosestPointOnLine(P, onLine.point, v0, v1);
  const C3DVector edge = v1 - v0;
  const float k = DotProduct(P - v0, edge.Normalized());
  if (k >= 0.0f && k * k <= edge.SquaredLength()) {
    if (!between(onLine.point)) return false;
    out = {{onLine.point, P}, kContactEdge};
    return true;
  }
  const C3DVector& V = k < 0.0f ? v0 : v1;
  CPointHit onVertex;
  if (!SweepSphereToPoint(onVertex, A, B, V, r).hit || !between(onVertex.point)) return false;
  out = {{onVertex.point, V}, kContactVertex};
  return true;
}

}  // namespace

bool PointInOrientedBox(const C3DVector& P, const COrientedBox& box) {
  if (!PointInSphere(P, box.centre, box.radius)) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(AxisOffset(P, box, i)) > box.extent[i]) return false;
  }
  return true;
}

bool SphereInsideOrientedBox(const C3DVector& C, float r, const COrientedBox& box) {
  if (!PointInSphere(C, box.centre, box.radius)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!(box.extent[i] >= std::fabs(AxisOffset(C, box, i)) + r)) return false;
  }
  return true;
}

bool SphereTouchesOrientedBox(const C3DVector& C, float r, const COrientedBox& box) {
  if (!PointInSphere(C, box.centre, box.radius + r)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!(box.extent[i] + r >= std::fabs(AxisOffset(C, box, i)))) return false;
  }
  return true;
}

CPointHit& SphereOrientedBoxContact(CPointHit& out, const C3DVector& P, float r,
                                    const COrientedBox& box) {
  const C3DVector toCentre = box.centre - P;
  const float squaredDistance = toCentre.SquaredLength();
  // A sphere centred on the box's centre has no direction to the box: the
  // contact is the centre itself.
  const C3DVector u = squaredDistance > 0.0f ? toCentre.Normalized() : C3DVector();
  float g = 0.0f;
  for (int i = 0; i < 3; ++i) g += std::fabs(DotProduct(u, box.axis[i] * box.extent[i]));
  if ((r + g) * (r + g) - squaredDistance > 0.0f) {
    out = {box.centre - u * g, true};
  } else {
    out = {P, false};
  }
  return out;
}

bool OrientedBoxesOverlap(const float a[3], const float b[3], const CMatrix3x3& R,
                          const C3DVector& T) {
  auto absR = [&](int i, int j) { return std::fabs(R(i, j)); };
  auto separates = [](float rA, float rB, float t) { return (rA + rB) * (rA + rB) < t * t; };
  for (int i = 0; i < 3; ++i) {
    if (separates(a[i], b[0] * absR(i, 0) + b[1] * absR(i, 1) + b[2] * absR(i, 2), T[i]))
      return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float t = T[0] * R(0, j) + T[1] * R(1, j) + T[2] * R(2, j);
    if (separates(a[0] * absR(0, j) + a[1] * absR(1, j) + a[2] * absR(2, j), b[j], t)) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float t = T[i2] * R(i1, j) - T[i1] * R(i2, j);
      const float rA = a[i1] * absR(i2, j) + a[i2] * absR(i1, j);
      const float rB = b[j1] * absR(i, j2) + b[j2] * absR(i, j1);
      if (separates(rA, rB, t)) return false;
    }
  }
  return true;
}

bool NodeOrientedBoxesOverlap(const CFrame3D& nodeA, const COrientedBox& boxA,
                              const CFrame3D& nodeB, const COrientedBox& boxB) {
  const CMatrix3x3 axesA(boxA.axis[0], boxA.axis[1], boxA.axis[2]);
  const CQuaternion rotationB(CMatrix3x3(boxB.axis[0], boxB.axis[1], boxB.axis[2]));
  const CQuaternion q = nodeA.WorldRotation().Conjugate() * (nodeB.WorldRotation() * rotationB);
  const CMatrix3x3 R = axesA.TransposeMultiply(CMatrix3x3(q));
  const C3DVector T =
      axesA.TransposeTransform(nodeA.WorldToLocal(nodeB.LocalToWorld(boxB.centre)) - boxA.centre);
  const float k = NonZeroScale(NonZeroScale(nodeB.WorldScale()) / NonZeroScale(nodeA.WorldScale()));
  if (!SpheresIntersect(C3DVector(), boxA.radius, T, boxB.radius * k)) return false;
  const float extentsB[3] = {boxB.extent[0] * k, boxB.extent[1] * k, boxB.extent[2] * k};
  return OrientedBoxesOverlap(boxA.extent, extentsB, R, T);
}

CPointHit& IntersectSegmentOrientedBox(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                       const COrientedBox& box) {
  CFaceCrossing crossing;
  if (FirstFaceCrossing(A, B, box, box.extent, crossing)) {
    out = {crossing.point, true};
  } else {
    out = {A, false};
  }
  return out;
}

CPointPairHit& ClipSegmentToOrientedBox(CPointPairHit& out, const C3DVector& A, const C3DVector& B,
                                        const COrientedBox& box) {
  const bool aInside = PointInOrientedBox(A, box);
  const bool bInside = PointInOrientedBox(B, box);
  out = {{A, B}, false};
  CPointHit entry, exit;
  if (aInside && bInside) {
    out.hit = true;
  } else if (aInside) {
    if (IntersectSegmentOrientedBox(exit, B, A, box).hit) out = {{A, exit.point}, true};
  } else if (bInside) {
    if (IntersectSegmentOrientedBox(entry, A, B, box).hit) out = {{entry.point, B}, true};
  } else if (IntersectSegmentOrientedBox(entry, A, B, box).hit &&
             IntersectSegmentOrientedBox(exit, B, A, box).hit) {
    out = {{entry.point, exit.point}, true};
  }
  return out;
}

CPointPairCode& SweepSphereOrientedBox(CPointPairCode& out, const C3DVector& A, const C3DVector& B,
                                       float r, const COrientedBox& box) {
  // Centre positions that touch the box fill the box grown by r (with sharp
  // edges and corners).
  COrientedBox grown = box;
  for (float& e : grown.extent) e += r;
  grown.radius = COrientedBox::CornerRadius(grown.extent[0], grown.extent[1], grown.extent[2]);
  if (PointInOrientedBox(A, grown)) {
    out = {{A, A}, kContactInside};
    if (PointInOrientedBox(A, box)) return out;
    for (int i = 0; i < 3; ++i) {
      const float f = AxisOffset(A, box, i);
      if (std::fabs(f) <= box.extent[i]) continue;
      const float sign = Sign(f);
      out = {{OntoFacePlane(A, box, i, sign, grown.extent[i]),
              OntoFacePlane(A, box, i, sign, box.extent[i])},
             kContactTouching};
      return out;
    }
    return out;  // within every slab: inside after all
  }
  CFaceCrossing crossing;
  if (FirstFaceCrossing(A, B, grown, grown.extent, crossing)) {
    const int i = crossing.axis;
    out = {{crossing.point, OntoFacePlane(crossing.point, box, i, crossing.sign, box.extent[i])},
           kContactFace};
  } else {
    out = {{B, B}, 0};
  }
  return out;
}

CPointCode& SphereOrientedBoxCollision(CPointCode& out, const C3DVector& C, float r,
                                       const COrientedBox& box, int flags) {
  out = {C, 0};
  if (!SpheresIntersect(C, r, box.centre, box.radius)) return out;
  for (int i = 0; i < 3; ++i) {
    const float f = AxisOffset(C, box, i);
    if (std::fabs(f) - r > box.extent[i]) return out;
    if (std::fabs(f) <= box.extent[i]) continue;
    // The centre is outside this slab and the sphere reaches into it: the
    // first other slab the centre is outside of makes it an edge contact.
    for (int j = 0; j < 3; ++j) {
      if (j == i) continue;
      const float fj = AxisOffset(C, box, j);
      if (std::fabs(fj) <= box.extent[j]) continue;
      if ((flags & kContactEdge) && std::fabs(fj) < r + box.extent[j]) {
        const int k = 3 - i - j;
        const C3DVector edgeMiddle = box.centre + box.axis[i] * (Sign(f) * box.extent[i]) +
                                     box.axis[j] * (Sign(fj) * box.extent[j]);
        const C3DVector along = box.axis[k] * box.extent[k];
        C3DVector E;
        ClosestPointOnSegment(E, C, edgeMiddle - along, edgeMiddle + along);
        if (r * r > SquaredDistance(C, E)) out = {E, kContactEdge | kContactFront};
      }
      return out;
    }
    if (flags & kContactFace) {
      out = {OntoFacePlane(C, box, i, Sign(f), box.extent[i]), kContactFace | kContactFront};
    }
    return out;
  }
  out.code = kContactInside;
  return out;
}

CPointCode& IntersectSegmentMeshFace(CPointCode& out, const C3DVector& A, const C3DVector& B,
                                     const CMeshFaces& mesh, uint16_t face, int flags) {
  out = {A, 0};
  const CPlane& plane = mesh.FacePlane(face);
  const float m = plane.SignedDistance(A);
  const uint32_t side = m > 0.0f ? (flags & kContactFront) : (flags & kContactBack);
  if (side == 0) return out;
  const float u = plane.SignedDistance(B);
  if (m * u >= 0.0f) return out;
  const C3DVector X = B - (B - A) * (u / (u - m));
  for (int i = 0; i < 3; ++i) {
    if (mesh.EdgePlane(face, i).SignedDistance(X) < -kSmallFloat) return out;
  }
  out = {X, side | kContactFace};
  return out;
}

CPointCode& SphereMeshFace(CPointCode& out, const C3DVector& C, float r, const CMeshFaces& mesh,
                           uint16_t face, int flags, float margin) {
  out = {C, 0};
  const CPlane& plane = mesh.FacePlane(face);
  const float f = plane.SignedDistance(C);
  const float lo = (flags & kContactBack) ? -r : 0.0f;
  const float hi = (flags & kContactFront) ? r : 0.0f;
  if (!(lo < f && f < hi)) return out;
  const uint32_t side = f >= 0.0f ? kContactFront : kContactBack;
  for (int i = 0; i < 3; ++i) {
    const float e = mesh.EdgePlane(face, i).SignedDistance(C);
    if (e >= margin) continue;
    if (!(flags & kContactEdge) || e * e + f * f >= r * r) return out;
    C3DVector E;
    ClosestPointOnSegment(E, C, mesh.Corner(face, i), mesh.Corner(face, (i + 1) % 3));
    if (SquaredDistance(E, C) < r * r) out = {E, side | kContactEdge};
    return out;
  }
  if (flags & kContactFace) {
    C3DVector foot;
    out = {ClosestPointOnPlane(foot, C, plane.normal, plane.distance), side | kContactFace};
  }
  return out;
}

CPointPairCode& SweepSphereMeshFace(CPointPairCode& out, const C3DVector& A, const C3DVector& B,
                                    float r, const CMeshFaces& mesh, uint16_t face) {
  out = {{A, A}, 0};
  const CPlane& plane = mesh.FacePlane(face);
  const C3DVector& n = plane.normal;
  const C3DVector motion = B - A;
  const float approach = DotProduct(n, motion);
  if (!(plane.SignedDistance(A) > 0.0f && plane.SignedDistance(B) < r && approach < 0.0f))
    return out;
  const float t = (r + plane.distance - DotProduct(n, A)) / approach;
  const C3DVector C = A + motion * t;  // centre where the sphere touches the plane
  // Outside an edge: the sphere meets that edge or one of its ends first.
  // Beside a corner the centre is outside two edges, and the sphere can pass
  // the first one's line and corner by yet meet the second edge: a miss on
  // one edge goes on to the next.
  bool outsideAnEdge = false;
  for (int i = 0; i < 3; ++i) {
    if (!(mesh.EdgePlane(face, i).SignedDistance(C) < -0.01f)) continue;
    outsideAnEdge = true;
    if (SweepSphereEdge(out, A, B, r, mesh.Corner(face, i), mesh.Corner(face, (i + 1) % 3))) {
      return out;
    }
  }
  if (!outsideAnEdge && t >= 0.0f && t <= 1.0f) {
    out = {{C, C - n * plane.SignedDistance(C)}, kContactFace};
  }
  return out;
}
