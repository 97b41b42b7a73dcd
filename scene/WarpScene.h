#pragma once

#include "scene/Scene.h"

// A scene of any type but 2: a panorama. Only type 0 draws; type 1 has no
// ambience in the stream. Its view item (the panorama) answers for the
// camera.
class CWarpScene : public CScene {
 public:
  explicit CWarpScene(int type) { m_type = type; }
  void Draw() override;
  bool View(const std::string& viewName, int smooth) override;
  CFrame3D* GetViewFrame() override;
  bool IsViewStable() const override;
  void SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView) override;
  void GetCameraPosition(C3DVector& position) override;
  // The panorama's view camera, as the world sees it.
  void GetCameraRotation(CQuaternion& rotation) override;
  float GetCameraFov() override;
};
