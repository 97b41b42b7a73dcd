/*
 * Projects camera-space points to the screen and back, and reports which frustum boundaries
 * points, spheres and boxes lie beyond or cross. The setters all end in UpdateFrustum, some by way
 * of UpdateFocalLengths, so the focal lengths, side planes and depth scale follow each change. The
 * node functions first bring their input into camera space through the world frame. In the tested
 * modes a sphere or box found wholly beyond one boundary gives kOutsideAll, otherwise a code with
 * a bit for each boundary concerned.
 */
#include "math3d/Camera.h"

#include <cmath>

#include "math3d/DbCamera.h"

namespace {

// The two modes share their projection and side planes; they differ in UpdateFrustum, where
// kEyePoint alone derives m_far from the eye.
bool IsEyePointMode(int mode) {
  return mode == CCamera::kEyePoint || mode == CCamera::kEyePointKeepFar;
}

bool HasDepthTest(int mode) {
  return mode == CCamera::kPerspective || mode == CCamera::kParallel || IsEyePointMode(mode);
}

// Side planes in test order, with their outcode bits.
struct CSide {
  const C3DVector& normal;
  uint32_t bit;
};

}  // namespace

CCamera::CCamera() { SetFieldOfView(kDefaultFieldOfView, 640, 480, 4, 3); }

void CCamera::SetNearPlane(float value) {
  // At least 1, which keeps the depth of points past the near plane away from zero, where the
  // projection's division by z would break down.
  m_near = value < 1.0f ? 1.0f : value;
  UpdateFrustum();
}

void CCamera::SetFarPlane(float value) {
  m_far = value;
  // kEyePoint overwrites m_far with m_eye.z - m_eyeFar, so the given value is kept apart;
  // otherwise each further update would subtract from an already derived distance. An eye at z =
  // 1000 and a value of 200 give 800.
  m_eyeFar = value;
  UpdateFrustum();
}

void CCamera::SetProjectionCenter(const float xy[2]) {
  m_cx = xy[0];
  m_cy = xy[1];
  UpdateFrustum();
}

void CCamera::SetFocalLengths(const float f[2]) {
  // Goes straight to UpdateFrustum, because UpdateFocalLengths would replace these values in
  // perspective and parallel modes. There they last until the next change of mode, size, aspect or
  // field of view.
  m_fx = f[0];
  m_fy = f[1];
  UpdateFrustum();
}

void CCamera::SetProjectionMode(int mode) {
  m_mode = mode;
  UpdateFocalLengths();
}

void CCamera::SetViewportWidth(int width) {
  m_width = width;
  UpdateFocalLengths();
}

void CCamera::SetViewportHeight(int height) {
  m_height = height;
  UpdateFocalLengths();
}

void CCamera::SetAspectWidth(int aspectW) {
  m_aspectW = aspectW;
  UpdateFocalLengths();
}

void CCamera::SetAspectHeight(int aspectH) {
  m_aspectH = aspectH;
  UpdateFocalLengths();
}

void CCamera::SetFieldOfView(float fov, int width, int height, int aspectW, int aspectH) {
  m_fov = fov;
  // A width of -1 keeps the stored sizes and aspect; the other three arguments are then ignored.
  if (width != -1) {
    m_width = width;
    m_height = height;
    m_aspectW = aspectW;
    m_aspectH = aspectH;
  }
  UpdateFocalLengths();
}

void CCamera::SetViewportRect(const CRect& viewport) {
  m_viewport = viewport;
  UpdateFocalLengths();
}

void CCamera::SetEyePoint(const C3DVector& eye) {
  m_eye = eye;
  UpdateFrustum();
}

void CCamera::UpdateFocalLengths() {
  if (m_mode == kPerspective || m_mode == kParallel) {
    // The field of view is horizontal and in radians. At 90 degrees and 640 x 480 with a 4:3
    // aspect, the tangent is 1, so m_fx = 640 / 2 = 320, and both ratios are 4/3, so m_fy is 320
    // too. Parallel mode uses 1 for the width, which gives 0.5 here.
    const float x = m_mode == kPerspective ? static_cast<float>(m_width) : 1.0f;
    m_fx = x / (2.0f * std::tan(m_fov / 2.0f));
    const float viewportRatio = static_cast<float>(m_width) / static_cast<float>(m_height);
    const float aspectRatio = static_cast<float>(m_aspectW) / static_cast<float>(m_aspectH);
    m_fy = m_fx * (viewportRatio / aspectRatio);
  }
  UpdateFrustum();
}

void CCamera::UpdateFrustum() {
  m_invFx = 1.0f / m_fx;
  m_invFy = 1.0f / m_fy;
  const float left = static_cast<float>(m_viewport.left);
  const float top = static_cast<float>(m_viewport.top);
  const float right = static_cast<float>(m_viewport.right);
  const float bottom = static_cast<float>(m_viewport.bottom);
  // The slopes are the limits of x/z and y/z. With m_cx = 320, m_fx = 320 and a viewport from 0 to
  // 640, the left one is (0 - 320 - 1) / 320 = -1.003125 and the right one 1.003125.
  if (m_mode == kPerspective) {
    // One pixel of margin on every side.
    m_slopeLeft = (left - m_cx - 1.0f) / m_fx;
    m_slopeRight = (right - m_cx + 1.0f) / m_fx;
    m_slopeTop = (top - m_cy - 1.0f) / m_fy;
    m_slopeBottom = (bottom - m_cy + 1.0f) / m_fy;
    // The normals point out of the view: the dot product with a point is positive beyond the side.
    // ClassifySides relies on this and on their unit length.
    m_leftPlane = C3DVector(-1.0f, 0.0f, m_slopeLeft).Normalized();
    m_rightPlane = C3DVector(1.0f, 0.0f, -m_slopeRight).Normalized();
    m_topPlane = C3DVector(0.0f, -1.0f, m_slopeTop).Normalized();
    m_bottomPlane = C3DVector(0.0f, 1.0f, -m_slopeBottom).Normalized();
  } else if (IsEyePointMode(m_mode)) {
    // Planes through the eye and the viewport's corners on the plane z = 0.
    const C3DVector topLeft((left - m_cx) / m_fx, (top - m_cy) / m_fy, 0.0f);
    const C3DVector bottomRight((right - m_cx) / m_fx, (bottom - m_cy) / m_fy, 0.0f);
    // These planes meet at the eye, not at the camera's origin, so points must be taken relative
    // to m_eye before a test. The normals point outwards for an eye with positive z.
    const C3DVector u = m_eye - topLeft;
    const C3DVector v = m_eye - bottomRight;
    m_leftPlane = C3DVector(-u.z, 0.0f, u.x).Normalized();
    m_topPlane = C3DVector(0.0f, -u.z, u.y).Normalized();
    m_rightPlane = C3DVector(v.z, 0.0f, -v.x).Normalized();
    m_bottomPlane = C3DVector(0.0f, v.z, -v.y).Normalized();
    if (m_mode == kEyePoint) m_far = m_eye.z - m_eyeFar;
  }
  // Must follow the kEyePoint change of m_far. ProjectVertex uses the pair to map near to 0 and
  // far to 1: with near 1 and far 101 both values are 1.01, so z = 1 gives 1.01 - 1.01 = 0 and z =
  // 101 gives 1.01 - 0.01 = 1.
  m_depthScale = m_far / (m_far - m_near);
  m_depthOffset = m_near * m_depthScale;
}

C3DVector CCamera::Project(const C3DVector& p) const {
  const float invZ = 1.0f / p.z;
  switch (m_mode) {
    case kPerspective:
      return {m_cx + m_fx * p.x / p.z, m_cy + m_fy * p.y / p.z, invZ};
    case kParallel:
      return {m_cx + m_fx * p.x, m_cy + m_fy * p.y, invZ};
    case kEyePoint:
    case kEyePointKeepFar: {
      // Weight that puts a * eye + (1 - a) * p on the plane z = 0, where the line from the eye
      // through p meets it. With the eye at z = 10 and p at z = 5, a is -1, and the depth is -10 +
      // 2 * 5 = 0.
      const float a = p.z / (p.z - m_eye.z);
      return {m_cx + m_fx * (a * m_eye.x + (1.0f - a) * p.x),
              m_cy + m_fy * (a * m_eye.y + (1.0f - a) * p.y), invZ};
    }
    default:
      return {};
  }
}

void CCamera::ProjectVertex(float out[4], const C3DVector& p) const {
  // Uses the perspective formula whatever the mode is; p.z must not be zero.
  const float w = 1.0f / p.z;
  out[0] = p.x * m_fx * w + m_cx;
  out[1] = p.y * m_fy * w + m_cy;
  out[2] = m_depthScale - w * m_depthOffset;
  out[3] = w;
}

C3DVector CCamera::Unproject(const C3DVector& screen) const {
  // Project stores 1/z in the third component, so this recovers the depth. With both focal lengths
  // and m_cx at 320, the point (1, 0, 2) projects to x = 480 with 0.5, and comes back as z = 2 and
  // x = 160 / 320 * 2 = 1.
  const float z = 1.0f / screen.z;
  switch (m_mode) {
    case kPerspective:
      return {(screen.x - m_cx) * m_invFx * z, (screen.y - m_cy) * m_invFy * z, z};
    case kParallel:
      return {(screen.x - m_cx) / m_fx, (screen.y - m_cy) / m_fy, z};
    default:
      return {};
  }
}

uint32_t CCamera::ClassifyPoint(const C3DVector& p) const {
  if (!HasDepthTest(m_mode)) return 0;
  uint32_t code = 0;
  if (p.z < m_near) {
    code |= kOutNear;
  } else if (p.z > m_far) {
    code |= kOutFar;
  }
  // Comparing against the slopes needs no division and includes the pixel of margin: with a left
  // slope of -1.003125, x = -100.2 at z = 100 still counts as inside, although it projects to
  // -0.64.
  if (m_mode == kPerspective) {
    if (p.z * m_slopeLeft > p.x) {
      code |= kOutLeft;
    } else if (p.z * m_slopeRight < p.x) {
      code |= kOutRight;
    }
    if (p.z * m_slopeTop > p.y) {
      code |= kOutTop;
    } else if (p.z * m_slopeBottom < p.y) {
      code |= kOutBottom;
    }
    return code;
  }
  const C3DVector s = Project(p);
  if (s.x < static_cast<float>(m_viewport.left)) {
    code |= kOutLeft;
  } else if (s.x > static_cast<float>(m_viewport.right)) {
    code |= kOutRight;
  }
  if (s.y < static_cast<float>(m_viewport.top)) {
    code |= kOutTop;
  } else if (s.y > static_cast<float>(m_viewport.bottom)) {
    code |= kOutBottom;
  }
  return code;
}

uint32_t CCamera::ClassifySphere(const C3DVector& c, float r) const {
  if (m_mode != kPerspective && m_mode != kParallel) return 0;
  uint32_t code = 0;
  // A centre on or before the near plane is out unless the radius reaches past it: with near at 1,
  // z = -3 and radius 2 end at -1 and are rejected, while radius 5 ends at 2 and sets the near
  // bit.
  if (c.z > m_near) {
    if (c.z - r <= m_near) code |= kOutNear;
  } else {
    if (c.z + r <= m_near) return kOutsideAll;
    code |= kOutNear;
  }
  if (c.z < m_far) {
    if (c.z + r > m_far) code |= kOutFar;
  } else {
    if (c.z - r > m_far) return kOutsideAll;
    code |= kOutFar;
  }
  if (m_mode == kPerspective) {
    const uint32_t sides = ClassifySides(c, r, nullptr);
    return sides == kOutsideAll ? kOutsideAll : (code | sides);
  }
  const C3DVector s = Project(c);
  // Parallel projection does not depend on depth, so the focal lengths alone turn the radius into
  // screen units.
  const float rx = r * m_fx;
  const float ry = r * m_fy;
  const float left = static_cast<float>(m_viewport.left);
  const float right = static_cast<float>(m_viewport.right);
  const float top = static_cast<float>(m_viewport.top);
  const float bottom = static_cast<float>(m_viewport.bottom);
  if (s.x < left) {
    if (s.x + rx < left) return kOutsideAll;
    code |= kOutLeft;
  }
  if (s.x > right) {
    if (s.x - rx > right) return kOutsideAll;
    code |= kOutRight;
  }
  if (s.y < top) {
    if (s.y + ry < top) return kOutsideAll;
    code |= kOutTop;
  } else if (s.y > bottom) {
    if (s.y - ry > bottom) return kOutsideAll;
    code |= kOutBottom;
  }
  return code;
}

// offset is the centre relative to the planes' common point; a side reaches
// `radius` plus the extent of the half-axes h along its normal (no half-axes
// for a sphere).
uint32_t CCamera::ClassifySides(const C3DVector& offset, float radius, const C3DVector* h) const {
  const CSide sides[4] = {{m_leftPlane, kOutLeft},
                          {m_rightPlane, kOutRight},
                          {m_topPlane, kOutTop},
                          {m_bottomPlane, kOutBottom}};
  uint32_t code = 0;
  for (const CSide& side : sides) {
    const float d = DotProduct(side.normal, offset);
    float reach = radius;
    // With half-axes the given radius is replaced, not added to; the box test passes 0 for it.
    if (h) {
      reach = std::fabs(DotProduct(side.normal, h[0])) + std::fabs(DotProduct(side.normal, h[1])) +
              std::fabs(DotProduct(side.normal, h[2]));
    }
    // For a reach of 5, a distance of 6 is wholly outside, 3 and -3 cross the plane and set the
    // bit, and -6 is wholly inside it.
    if (d > 0.0f) {
      if (d > reach) return kOutsideAll;
      code |= side.bit;
    } else if (reach > -d) {
      code |= side.bit;
    }
  }
  return code;
}

uint32_t CCamera::ClassifyOrientedBox(const CFrameTransform& placement,
                                      const COrientedBox& box) const {
  if (!HasDepthTest(m_mode)) return 0;
  const C3DVector c = placement.Apply(box.centre);
  const C3DVector h[3] = {placement.rotation.Transform(box.axis[0] * box.extent[0]),
                          placement.rotation.Transform(box.axis[1] * box.extent[1]),
                          placement.rotation.Transform(box.axis[2] * box.extent[2])};
  const float rz = std::fabs(h[0].z) + std::fabs(h[1].z) + std::fabs(h[2].z);
  uint32_t code = 0;
  if (c.z > m_near) {
    if (c.z - rz <= m_near) code |= kOutNear;
    if (c.z >= m_far) {
      if (c.z - rz > m_far) return kOutsideAll;
      code |= kOutFar;
    } else if (c.z + rz > m_far) {
      code |= kOutFar;
    }
  } else {
    // A centre depth that is not a number fails both comparisons and so is rejected here.
    if (!(m_near < c.z + rz)) return kOutsideAll;
    code |= kOutNear;
  }
  if (m_mode == kParallel) {
    // UpdateFrustum computes no side planes in parallel mode, so a sphere of the box's radius
    // stands in for the side test. It repeats the depth test as well, and its near and far bits
    // are merged with the box's.
    const float radius = NonZeroScale(placement.scale * NonZeroScale(box.radius));
    const uint32_t sphere = ClassifySphere(c, radius);
    return sphere == kOutsideAll ? kOutsideAll : (code | sphere);
  }
  const uint32_t sides = ClassifySides(m_mode == kPerspective ? c : c - m_eye, 0.0f, h);
  return sides == kOutsideAll ? kOutsideAll : (code | sides);
}

uint32_t CCamera::ClassifyNodeBox(const CFrame3D& node, const COrientedBox& box) const {
  return ClassifyOrientedBox(CFrameTransform(&m_frame, &node, CFrameTransform::kFull), box);
}

uint32_t CCamera::ClassifyNodeSegmentSphere(const CFrame3D& node, const CPointPair& segment) const {
  const C3DVector middle = (segment.first + segment.second) * 0.5f;
  const float length = (segment.second - segment.first).Length();
  // The sphere has the segment as its diameter; a segment of no length gets a half-length of 1
  // instead of 0. Ends 4 apart under a scale ratio of 3 give a radius of 2 * 3 = 6.
  const float halfLength = length == 0.0f ? 1.0f : length * 0.5f;
  const float scale = NonZeroScale(node.WorldScale()) / NonZeroScale(m_frame.WorldScale());
  const C3DVector centre = m_frame.WorldToLocal(node.LocalToWorld(middle));
  return ClassifySphere(centre, halfLength * scale);
}

CPointHit& ProjectThroughCamera(CPointHit& out, const CCamera& camera, const CFrame3D& node,
                                const C3DVector& p) {
  const C3DVector inCamera = camera.Frame().WorldToLocal(node.LocalToWorld(p));
  // A point before the near plane is not projected: the caller gets p back in the node's
  // coordinates with false. Points past the far plane or the sides are still projected and give
  // true.
  if (camera.ClassifyPoint(inCamera) & kOutNear) {
    out = {p, false};
  } else {
    out = {camera.Project(inCamera), true};
  }
  return out;
}

void SetCameraFromDbRecord(const CDbCamera& record, CCamera& camera) {
  // The -1 width keeps the camera's own viewport size and aspect, so the 4 and 3 have no effect.
  camera.SetFieldOfView(record.fieldOfView, -1, -1, 4, 3);
  camera.SetNearPlane(record.nearDistance);
  camera.SetFarPlane(record.farDistance);
  camera.Frame().SetRotation(CFrame3D::Root(), record.rotation);
  camera.Frame().SetPosition(CFrame3D::Root(), record.position);
  camera.SetName(record.name);
}
