#pragma once

#include <cstdint>
#include <string>

#include "base/Rect.h"
#include "math3d/3DVector.h"
#include "math3d/Frame3D.h"
#include "math3d/FrameTransform.h"
#include "math3d/HitRecords.h"
#include "math3d/OrientedBox.h"
#include "math3d/PointPair.h"

struct CDbCamera;

// Outcodes of the frustum tests: a side crossed or outside; kOutsideAll alone
// means wholly outside one plane (nothing visible); 0 wholly inside.
enum : uint32_t {
  kOutLeft = 1,
  kOutTop = 2,
  kOutRight = 4,
  kOutBottom = 8,
  kOutNear = 16,
  kOutFar = 32,
  kOutsideAll = 64,
};

// The engine's camera: a node that places it, a projection, a viewport and
// the frustum derived from them. Camera space: x right, y down, z forward.
class CCamera {
 public:
  enum Mode { kPerspective = 1, kParallel = 2, kEyePoint = 4, kEyePointKeepFar = 8 };

  static constexpr float kDefaultNear = 1.0f;
  static constexpr float kDefaultFar = 32000.0f;
  static constexpr float kDefaultFieldOfView = 1.3264503f;

  CCamera();

  void SetNearPlane(float value);
  void SetFarPlane(float value);
  void SetProjectionCenter(const float xy[2]);
  void SetFocalLengths(const float f[2]);
  void SetProjectionMode(int mode);
  void SetViewportWidth(int width);
  void SetViewportHeight(int height);
  void SetAspectWidth(int aspectW);
  void SetAspectHeight(int aspectH);
  // With width -1 the viewport size and aspect stay unchanged.
  void SetFieldOfView(float fov, int width, int height, int aspectW, int aspectH);
  void SetViewportRect(const CRect& viewport);
  void SetEyePoint(const C3DVector& eye);
  void SetName(const std::string& name) { m_name = name; }

  // Camera point to (sx, sy, 1/z) and back.
  C3DVector Project(const C3DVector& p) const;
  C3DVector Unproject(const C3DVector& screen) const;
  // The transformed vertex of a camera-space point in front of the camera:
  // screen x and y, the depth value (0 at the near plane, 1 at the far) and
  // the reciprocal of z.
  void ProjectVertex(float out[4], const C3DVector& p) const;

  uint32_t ClassifyPoint(const C3DVector& p) const;
  uint32_t ClassifySphere(const C3DVector& centre, float radius) const;
  // placement maps the box's space into camera space.
  uint32_t ClassifyOrientedBox(const CFrameTransform& placement, const COrientedBox& box) const;
  uint32_t ClassifyNodeBox(const CFrame3D& node, const COrientedBox& box) const;
  uint32_t ClassifyNodeSegmentSphere(const CFrame3D& node, const CPointPair& segment) const;

  float Fx() const { return m_fx; }
  float Fy() const { return m_fy; }
  float Cx() const { return m_cx; }
  float Cy() const { return m_cy; }
  float InvFx() const { return m_invFx; }
  float InvFy() const { return m_invFy; }
  float Near() const { return m_near; }
  float Far() const { return m_far; }
  float SlopeLeft() const { return m_slopeLeft; }
  float SlopeTop() const { return m_slopeTop; }
  float SlopeRight() const { return m_slopeRight; }
  float SlopeBottom() const { return m_slopeBottom; }
  const C3DVector& LeftPlane() const { return m_leftPlane; }
  const C3DVector& RightPlane() const { return m_rightPlane; }
  const C3DVector& TopPlane() const { return m_topPlane; }
  const C3DVector& BottomPlane() const { return m_bottomPlane; }
  float DepthScale() const { return m_depthScale; }
  float DepthOffset() const { return m_depthOffset; }
  CFrame3D& Frame() { return m_frame; }
  const CFrame3D& Frame() const { return m_frame; }
  float FieldOfView() const { return m_fov; }
  int ViewportWidth() const { return m_width; }
  int ViewportHeight() const { return m_height; }
  int AspectWidth() const { return m_aspectW; }
  int AspectHeight() const { return m_aspectH; }
  const CRect& Viewport() const { return m_viewport; }
  int ProjectionMode() const { return m_mode; }
  const std::string& Name() const { return m_name; }
  const C3DVector& Eye() const { return m_eye; }
  float EyeFar() const { return m_eyeFar; }

 private:
  void UpdateFocalLengths();
  void UpdateFrustum();
  uint32_t ClassifySides(const C3DVector& offset, float radius, const C3DVector* h) const;

  float m_fx = 0.0f;
  float m_fy = 0.0f;
  float m_cx = 0.0f;
  float m_cy = 0.0f;
  float m_invFx = 0.0f;
  float m_invFy = 0.0f;
  float m_near = kDefaultNear;
  float m_far = kDefaultFar;
  float m_slopeLeft = 0.0f;
  float m_slopeTop = 0.0f;
  float m_slopeRight = 0.0f;
  float m_slopeBottom = 0.0f;
  C3DVector m_leftPlane;
  C3DVector m_rightPlane;
  C3DVector m_topPlane;
  C3DVector m_bottomPlane;
  float m_depthScale = 0.0f;
  float m_depthOffset = 0.0f;
  CFrame3D m_frame;
  float m_fov = 0.0f;
  int m_width = 0;
  int m_height = 0;
  int m_aspectW = 4;
  int m_aspectH = 3;
  CRect m_viewport;
  int m_mode = kPerspective;
  std::string m_name;
  C3DVector m_eye;
  // Mode 4 places the far plane relative to the eye from this value, so it
  // starts at the far default rather than unset.
  float m_eyeFar = kDefaultFar;
};

// p in node's space, through world, into the camera's space; projected unless
// nearer than the near plane, where the result is (p, false).
CPointHit& ProjectThroughCamera(CPointHit& out, const CCamera& camera, const CFrame3D& node,
                                const C3DVector& p);

void SetCameraFromDbRecord(const CDbCamera& record, CCamera& camera);
