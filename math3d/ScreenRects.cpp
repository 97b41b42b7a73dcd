/*
 * Bounds what a camera sees of boxes, spheres and another camera's view by rectangles on its
 * screen. Shapes are moved into camera space first. For boxes and views, corners not cut off by
 * the near plane are projected, and edges crossing that plane add their crossing point. Both box
 * routines rest on BoxOnScreen, while ComputeOverlapRect sends a viewport through ProjectViewRect
 * there and back. Results go into the caller's out, which is also returned; the sphere rectangle
 * has no valid flag and uses fallback values instead.
 */
#include "math3d/ScreenRects.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "math3d/FrameTransform.h"

namespace {

// Screen bounds {minX, maxX, minY, maxY} as floats.
enum { kMinX, kMaxX, kMinY, kMaxY };

struct CBoxOnScreen {
  CRect rect;
  float nearestInvZ = -kFloatMax;
  bool valid = false;
};

// t is the fraction of the way from a to b at which depth equals Near: depths -1 and 3 with Near 1
// give t = 0.5. The two depths must differ.
C3DVector NearPlanePoint(const CCamera& camera, const C3DVector& a, const C3DVector& b) {
  const float t = (camera.Near() - a.z) / (b.z - a.z);
  return camera.Project(C3DVector(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), camera.Near()));
}

CBoxOnScreen BoxOnScreen(const CCamera& camera, const CFrame3D& node, const COrientedBox& box) {
  CBoxOnScreen result;
  const CFrameTransform placement(&camera.Frame(), &node, CFrameTransform::kFull);
  const uint32_t code = camera.ClassifyOrientedBox(placement, box);
  if (code & kOutsideAll) return result;

  const C3DVector c = placement.Apply(box.centre);
  C3DVector half[3];
  // Half-edges are directions, so they go through the rotation alone, while the centre takes the
  // whole placement.
  for (int i = 0; i < 3; ++i) half[i] = placement.rotation.Transform(box.axis[i] * box.extent[i]);
  // Corner k takes +half[i] when bit i of k is set.
  C3DVector corners[8];
  bool visible[8];
  float bounds[4] = {kFloatMax, -kFloatMax, kFloatMax, -kFloatMax};
  bool anyVisible = false;
  for (int k = 0; k < 8; ++k) {
    corners[k] = c;
    for (int i = 0; i < 3; ++i) corners[k] += (k >> i & 1) ? half[i] : -half[i];
    // Visible here means not cut off by the near plane. A corner beyond a side of the screen still
    // counts, so the rectangle can reach outside the viewport. A code of 0 for the whole box
    // spares the test per corner.
    visible[k] = code == 0 || !(camera.ClassifyPoint(corners[k]) & kOutNear);
    if (!visible[k]) continue;
    anyVisible = true;
    // Bounds are gathered as plain x/z and y/z; focal scale and screen centre are applied once,
    // after the loop.
    const float sx = corners[k].x / corners[k].z;
    const float sy = corners[k].y / corners[k].z;
    bounds[kMinX] = std::min(bounds[kMinX], sx);
    bounds[kMaxX] = std::max(bounds[kMaxX], sx);
    bounds[kMinY] = std::min(bounds[kMinY], sy);
    bounds[kMaxY] = std::max(bounds[kMaxY], sy);
    result.nearestInvZ = std::max(result.nearestInvZ, 1.0f / corners[k].z);
  }
  if (!anyVisible) return result;

  float screen[4] = {camera.Fx() * bounds[kMinX] + camera.Cx(), camera.Fx() * bounds[kMaxX] + camera.Cx(),
                     camera.Fy() * bounds[kMinY] + camera.Cy(), camera.Fy() * bounds[kMaxY] + camera.Cy()};
  if (code & kOutNear) {
    for (int k = 0; k < 8; ++k) {
      for (int i = 0; i < 3; ++i) {
        // Flipping bit i gives the corner at the other end of an edge along axis i. The test other
        // > k visits each of the 12 edges once: 2 pairs with 3, but 3 does not pair with 2 again.
        const int other = k ^ (1 << i);
        if (other > k && visible[k] != visible[other]) {
          ExtendRectAtNearPlane(camera, screen, corners[k], corners[other]);
        }
      }
    }
    // The box reaches through the near plane, so its nearest visible depth is Near itself, closer
    // than the corners that were kept.
    result.nearestInvZ = 1.0f / camera.Near();
  }
  // The casts truncate toward zero, and the extra pixel covers the lost fraction: a range of 10.7
  // to 20.7 becomes 9 to 21.
  result.rect = CRect(static_cast<int>(screen[kMinX]) - 1, static_cast<int>(screen[kMinY]) - 1,
                      static_cast<int>(screen[kMaxX]) + 1, static_cast<int>(screen[kMaxY]) + 1);
  result.valid = true;
  return result;
}

// Starts inverted, so the first point added sets all four bounds. They mean nothing before that.
struct CIntBounds {
  int minX = INT_MAX, maxX = -INT_MAX, minY = INT_MAX, maxY = -INT_MAX;

  void Add(const C3DVector& screen) {
    const int x = static_cast<int>(screen.x);
    const int y = static_cast<int>(screen.y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
};

// Rectangles that share just a border coordinate, such as right = 10 and left = 10, are not
// disjoint, so their intersection may have zero width.
bool Disjoint(const CRect& s, const CRect& v) {
  return s.bottom < v.top || v.bottom < s.top || v.right < s.left || s.right < v.left;
}

// Call it after Disjoint has returned false; otherwise left could exceed right or top exceed
// bottom.
CRect Intersection(const CRect& s, const CRect& v) {
  return CRect(std::max(s.left, v.left), std::max(s.top, v.top), std::min(s.right, v.right),
               std::min(s.bottom, v.bottom));
}

C3DVector CentreInCamera(const CCamera& camera, const CFrame3D& node, const CSphere& sphere) {
  return camera.Frame().WorldToLocal(node.LocalToWorld(sphere.centre));
}

// Screen coordinate of the two tangent directions in the plane of the
// optical axis and one camera axis (a, z): the smaller first.
bool TangentRange(const CCamera& camera, float a, float z, float r, bool horizontal, float& lo,
                  float& hi) {
  const float d = std::sqrt(a * a + z * z);
  // The camera inside the circle has no tangents.
  if (!(d > r)) return false;
  // The tangents lie at the angle with sine r / d on either side of the centre's direction, so (a,
  // z) is rotated both ways. For a = 0, z = 5, r = 3 the cosine is 0.8 and the sine 0.6, giving
  // the directions (-3, 4) and (3, 4).
  const float cosine = std::sqrt(d * d - r * r) / d;
  const float sine = r / d;
  auto project = [&](float pa, float pz) {
    const C3DVector s = camera.Project(horizontal ? C3DVector(pa, 0.0f, pz) : C3DVector(0.0f, pa, pz));
    return horizontal ? s.x : s.y;
  };
  lo = project(a * cosine - z * sine, a * sine + z * cosine);
  hi = project(a * cosine + z * sine, z * cosine - a * sine);
  return true;
}

}  // namespace

void ExtendRectAtNearPlane(const CCamera& camera, float rect[4], const C3DVector& a,
                           const C3DVector& b) {
  const C3DVector s = NearPlanePoint(camera, a, b);
  rect[kMinX] = std::min(rect[kMinX], s.x);
  rect[kMaxX] = std::max(rect[kMaxX], s.x);
  rect[kMinY] = std::min(rect[kMinY], s.y);
  rect[kMaxY] = std::max(rect[kMaxY], s.y);
}

CRectHit& ComputeBoxScreenRect(CRectHit& out, const CCamera& camera, const CFrame3D& node,
                               const COrientedBox& box) {
  const CBoxOnScreen onScreen = BoxOnScreen(camera, node, box);
  out = {onScreen.rect, onScreen.valid};
  return out;
}

CRectDepthHit& ComputeBoxScreenRectDepth(CRectDepthHit& out, const CCamera& camera,
                                         const CFrame3D& node, const COrientedBox& box) {
  const CBoxOnScreen onScreen = BoxOnScreen(camera, node, box);
  // Without a visible part the depth is -kFloatMax, which ranks behind any visible box when the
  // largest 1/z wins.
  out = {onScreen.rect, onScreen.valid ? onScreen.nearestInvZ : -kFloatMax, onScreen.valid};
  return out;
}

CRectHit& ProjectViewRect(CRectHit& out, const CCamera& view, const CCamera& other,
                          const CRect& rect) {
  const CFrameTransform placement(&view.Frame(), &other.Frame(), CFrameTransform::kFull);
  // Far along each corner's direction (depth 10000).
  constexpr float kFarInvZ = 0.0001f;
  const float xs[4] = {static_cast<float>(rect.left), static_cast<float>(rect.right),
                       static_cast<float>(rect.right), static_cast<float>(rect.left)};
  const float ys[4] = {static_cast<float>(rect.top), static_cast<float>(rect.top),
                       static_cast<float>(rect.bottom), static_cast<float>(rect.bottom)};
  C3DVector corners[4];
  bool visible[4];
  CIntBounds bounds;
  bool anyVisible = false;
  for (int k = 0; k < 4; ++k) {
    // The great depth makes the distance between the cameras count for little: an offset of 10
    // units shifts a corner's direction by at most about 0.001 radians.
    corners[k] = placement.Apply(other.Unproject(C3DVector(xs[k], ys[k], kFarInvZ)));
    visible[k] = !(view.ClassifyPoint(corners[k]) & kOutNear);
    if (!visible[k]) continue;
    anyVisible = true;
    bounds.Add(view.Project(corners[k]));
  }
  // Without this return the inverted start bounds would be passed on as a rectangle.
  if (!anyVisible) {
    out = {CRect(), false};
    return out;
  }
  for (int k = 0; k < 4; ++k) {
    if (visible[k]) continue;
    // Corners run around the rectangle, so k - 1 and k + 1 share an edge with k and the opposite
    // corner does not. For k = 0 these are 3 and 1. An edge with both ends hidden adds nothing.
    for (int neighbour : {(k + 3) % 4, (k + 1) % 4}) {
      if (visible[neighbour]) bounds.Add(NearPlanePoint(view, corners[k], corners[neighbour]));
    }
  }
  out = {CRect(bounds.minX - 1, bounds.minY - 1, bounds.maxX + 1, bounds.maxY + 1), true};
  return out;
}

CRectHit& ComputeOverlapRect(CRectHit& out, const CCamera& a, const CCamera& b) {
  CRectHit seenByB;
  // First leg: a's whole viewport as it falls on b's screen.
  ProjectViewRect(seenByB, b, a, a.Viewport());
  if (!seenByB.valid || Disjoint(seenByB.rect, b.Viewport())) {
    out = {CRect(), false};
    return out;
  }
  CRectHit back;
  // Second leg: just the part inside b's viewport goes back to a's screen, where it is clipped
  // again because the projected bounds can spill over a's viewport.
  ProjectViewRect(back, a, b, Intersection(seenByB.rect, b.Viewport()));
  if (!back.valid || Disjoint(back.rect, a.Viewport())) {
    out = {CRect(), false};
    return out;
  }
  out = {Intersection(back.rect, a.Viewport()), true};
  return out;
}

// The radius follows the centre from node to world to camera space: multiplied by the node's
// scale, divided by the camera's. Radius 2 with node scale 3 and camera scale 2 gives 3.
CRectDepthRange& ComputeSphereScreenRect(CRectDepthRange& out, const CCamera& camera,
                                         const CFrame3D& node, const CSphere& sphere) {
  const C3DVector c = CentreInCamera(camera, node, sphere);
  // A radius, product or quotient of exactly 0 stands for 1.0.
  const float r = NonZeroScale(
      NonZeroScale(node.WorldScale() * NonZeroScale(sphere.radius)) / camera.Frame().WorldScale());
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  // A sphere that is outside, flagged at the near plane, or without tangents in either plane gets
  // a default rectangle with the camera's full depth range. Callers receive no flag telling these
  // cases apart.
  if ((camera.ClassifySphere(c, r) & (kOutsideAll | kOutNear)) ||
      !TangentRange(camera, c.x, c.z, r, true, left, right) ||
      !TangentRange(camera, c.y, c.z, r, false, top, bottom)) {
    out = {CRect(), 1.0f / camera.Near(), 1.0f / camera.Far()};
    return out;
  }
  // Edges are truncated without the extra pixel the box routines add. The depths are those of the
  // sphere's front and back: c.z = 10 and r = 2 give 1/8 and 1/12.
  out = {CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
               static_cast<int>(bottom)),
         1.0f / (c.z - r), 1.0f / (c.z + r)};
  return out;
}

CAngularSize& NodeSphereAngularSize(CAngularSize& out, const CCamera& camera, const CFrame3D& node,
                                    const CSphere& sphere) {
  // Each operand or product of exactly 0 stands for 1.0.
  const float radius =
      NonZeroScale(NonZeroScale(NonZeroScale(node.WorldScale()) * NonZeroScale(sphere.radius)) *
                   NonZeroScale(1.0f / camera.Frame().WorldScale()));
  // The centre is already in camera space, so the eye is the origin.
  return SphereAngularSize(out, C3DVector(), CentreInCamera(camera, node, sphere), radius);
}

CAngularSize& SphereAngularSize(CAngularSize& out, const C3DVector& eye, const C3DVector& centre,
                                float radius) {
  const float d2 = SquaredDistance(centre, eye);
  // Tangent length over distance is the cosine: distance 5 and radius 3 give 4 / 5 = 0.8. An eye
  // on or inside the sphere fails the strict test, which also keeps the divisor above zero.
  if (d2 - radius * radius > 0.0f) {
    out = {std::sqrt(d2 - radius * radius) / std::sqrt(d2), true};
  } else {
    out = {0.0f, false};
  }
  return out;
}
