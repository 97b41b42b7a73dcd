/*
 * Keeps one square camera and turns it to a cube face by setting a rotation prepared in the
 * constructor. To find the face under a screen point, it sends a far point on the view ray through
 * the root frame into each face's space and projects it there. Both uses go through the same
 * turning step, so the recorded face always matches the camera.
 */
#include "panorama/CubeCamera.h"

#include "base/Rect.h"

namespace {

struct FaceLook {
  C3DVector direction;
  C3DVector up;
};

// Each face's looking direction and the world direction at the top of its
// picture.
const FaceLook kFaceLooks[CCubeCamera::kFaceCount] = {
    {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}}, {{0, -1, 0}, {0, 0, -1}},
    {{0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}},
};

// A little over 90 degrees, so that neighbouring faces overlap slightly.
constexpr float kFaceFieldOfView = 3.14159265f * 0.50124586f;

}  // namespace

CCubeCamera::CCubeCamera(int faceSize) {
  for (int face = 0; face < kFaceCount; ++face)
    m_faceRotations[face] = CQuaternion(kFaceLooks[face].direction, kFaceLooks[face].up);
  const float centre[2] = {float(faceSize) * 0.5f, float(faceSize) * 0.5f};
  m_camera.SetProjectionCenter(centre);
  // The rectangle's right and bottom are the last pixels themselves, which is why the hit test
  // compares with <=.
  m_camera.SetViewportRect(CRect(0, 0, faceSize - 1, faceSize - 1));
  m_camera.SetFieldOfView(kFaceFieldOfView, faceSize, faceSize, faceSize, faceSize);
  m_camera.SetNearPlane(1.0f);
}

void CCubeCamera::TurnTo(int face) {
  m_camera.Frame().SetRotation(CFrame3D::Root(), m_faceRotations[face]);
  m_currentFace = face;
}

CCamera& CCubeCamera::SelectFace(int face) {
  if (face != m_currentFace) TurnTo(face);
  return m_camera;
}

CFacePoint CCubeCamera::ScreenToFace(const CCamera& view, int screenX, int screenY) {
  // 1/z = 0.0001: a point 10,000 units along the ray.
  const C3DVector onRay = view.Unproject(C3DVector(float(screenX), float(screenY), 0.0001f));
  const CFrame3D* root = CFrame3D::Root();
  const C3DVector inRoot = root->WorldToLocal(view.Frame().LocalToWorld(onRay));
  const CRect& viewport = m_camera.Viewport();
  for (int face = 0; face < kFaceCount; ++face) {
    TurnTo(face);
    const C3DVector q = m_camera.Frame().WorldToLocal(root->LocalToWorld(inRoot));
    // Skips faces that have the point behind them or too near, before the projection.
    if (!(q.z > m_camera.Near())) continue;
    const C3DVector projected = m_camera.Project(q);
    // The cast truncates towards zero, so -0.5 becomes pixel 0 and still counts as on the face.
    const int x = int(projected.x);
    const int y = int(projected.y);
    if (viewport.left <= x && x <= viewport.right && viewport.top <= y && y <= viewport.bottom)
      return {x, y, face};
  }
  return {screenX, screenY, -1};
}
