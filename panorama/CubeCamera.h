#pragma once

#include "math3d/Camera.h"
#include "math3d/Quaternion.h"

// A point on a panorama face: face 0..5 (-1: none) and its pixel.
struct CFacePoint {
  int x = 0;
  int y = 0;
  int face = -1;
};

// The panorama cube seen from the viewer: one square camera of the face
// size, turned to one face at a time. Faces: 0 = +z, 1 = -z, 2 = -y, 3 = +y,
// 4 = -x, 5 = +x (world y grows downwards).
class CCubeCamera {
 public:
  static constexpr int kFaceCount = 6;

  explicit CCubeCamera(int faceSize);

  // Turns the camera to the face (only when it changes) and gives it.
  CCamera& SelectFace(int face);
  // The face and pixel under a screen point seen through `view`; the lower
  // face wins where neighbouring faces overlap. No face: the screen point
  // with face -1. Leaves the camera turned to the last face it tried.
  CFacePoint ScreenToFace(const CCamera& view, int screenX, int screenY);

  CCamera& Camera() { return m_camera; }
  int GetCurrentFace() const { return m_currentFace; }
  int GetFaceSize() const { return m_camera.ViewportWidth(); }
  const CQuaternion& GetFaceRotation(int face) const { return m_faceRotations[face]; }

 private:
  void TurnTo(int face);

  CQuaternion m_faceRotations[kFaceCount];
  CCamera m_camera;
  int m_currentFace = -1;
};
