#pragma once

#include <memory>
#include <string>

#include "base/Rect.h"
#include "math3d/Camera.h"
#include "math3d/Frame3D.h"
#include "panorama/TileMask.h"
#include "panorama/WarpRasterizer.h"
#include "scene/Item.h"

class CCubeCamera;
class CJP6Loader;
class IPanoramaDrawer;

// The part of a face the view camera sees, in face pixels.
struct FaceVisibility {
  CRect area;
  bool visible = false;
};

// What a level stream says of a panorama item.
struct WarpItemData {
  std::string itemName;
  std::string panoramaFile;
};

// A value swinging between two bounds: the shake's centre, the roll's angle.
struct WarpSwing {
  bool running = false;
  float amplitude = 0;
  float period = 0;  // ms
  float value = 0;
  bool descending = false;
};

// A 360-degree panorama: the six faces of a cube around the viewer, drawn
// through a camera the player turns with the pointer. Most of its state is
// shared by all panoramas (one view camera, one set of face surfaces, one
// drawer), so only one panorama item may exist at a time. The faces and
// their drawing belong to the drawer of the render mode (`IPanoramaDrawer`),
// which the core installs at display reset.
class CWarpItem : public CSceneItem {
 public:
  static constexpr uint32_t kDataSize = 32;
  static constexpr int kFaceCount = 6;
  static constexpr int kZoneCount = 9;
  static constexpr int kCentreZone = 8;

  CWarpItem();
  ~CWarpItem() override;

  static bool RegisterLoader();
  static bool Loader(int handle, void** data);
  static CItem* Creater(void* data, void* scene);
  static void Destroyer(void* data, void* scene);

  bool Create(const std::string& name, const std::string& file, float x, float y, float width, float height);
  bool Loadpanorama(const std::string& file);
  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  bool HitTest(float, float) override { return false; }
  void Refresh() override;
  bool SetView(const CWarpView& view, bool smooth) override;
  bool IsViewStable() const override { return !m_smoothRunning; }
  CFrame3D* GetViewFrame() override { return &ViewCamera().Frame(); }
  void SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView) override;
  bool GetCameraPosition(C3DVector& position) override;
  float GetCameraFov() const override { return ViewCamera().FieldOfView(); }
  void PrepareFrame() override;
  void PaintWithFigures(const std::function<void(bool)>& paintFigures) override;
  void SaveFaceTiles() override;
  void RestoreFaceTiles() override;

  // Cursors of the pointer zones: centre, up, down, left, right, then the
  // corners up-left, up-right, down-left, down-right.
  void SetCursors(int centre, int up, int down, int left, int right, int upLeft, int upRight, int downLeft,
                  int downRight);
  int GetCursor(int zone) const { return m_cursors[zone]; }
  FaceVisibility& GetFaceVisibility(int face) { return m_faceVisibility[face]; }
  CTileMask* GetTileMasks() { return m_tileMasks; }
  float GetYawStep() const { return m_yawStep; }
  float GetPitchStep() const { return m_pitchStep; }
  float GetFieldOfView() const { return m_fieldOfView; }

  // ---- Shared steering settings ----
  static void SetProjectionCenter(float x, float y);
  static void SetSpeed(float factor) { s_speedFactor = factor; }
  static float GetSpeed() { return s_speedFactor; }
  static void LockCamera(bool locked) { s_cameraLocked = locked; }
  static void SetCameraScreen(const float rect[4]);
  static void SetCameraDeadScreen(const float rect[4]);
  static const float* GetCameraDeadScreen() { return s_deadZone; }
  static void SuspendMouseScroll();
  static void ResumeMouseScroll();
  static bool SetSmoothViewTime(int ms);
  static int GetSmoothViewStep() { return s_smoothViewStep; }
  static void SetCenterViewActive(bool active) { s_centerViewActive = active; }
  static void StartShake(float amplitude, float period);
  static void StopShake();
  static void StartRoll(float amplitude, float period);
  static void StopRoll();
  static bool IsRolling() { return s_roll.running; }
  static float GetRollValue() { return s_roll.value; }

  // ---- Shared state ----
  // Null puts back the software drawer every panorama starts with.
  static void SetDrawer(IPanoramaDrawer* drawer);
  static IPanoramaDrawer& Drawer();
  static CCamera& ViewCamera();
  static CFrame3D& SteeringFrame();
  static CCubeCamera* GetCubeCamera() { return s_cubeCamera; }
  static CWarpRasterizer* GetWarpRasterizer() { return s_warpRasterizer.get(); }
  static CFaceBackup& FaceSet();
  static int GetLoadedFaceSize() { return s_loadedFaceSize; }
  // How many times the face surfaces have been made since the program
  // started: tells a kept set from one made again at the same address.
  static int GetFaceGeneration() { return s_faceGeneration; }
  // Drops the face surfaces and the renderer before the display is rebuilt.
  static void ReleaseSharedSurfaces();
  // Puts every shared setting back as the program starts with (tests).
  static void ResetShared();

 private:
  static bool AllocJP6Loader(std::unique_ptr<CJP6Loader>& holder);
  void SetupViewCamera(float width, float height);
  void SetZoneCursor(int zone);
  void ApplyRoll();
  void FollowSteering();
  void StepSmoothTurn(int dt);
  void ClampPitch();
  int PickZone(float x, float y, float& overshootX, float& overshootY) const;
  static void StepShake(int dt);
  static void StepRoll(int dt);
  static void StepSwing(WarpSwing& swing, float& value, float low, float high, int dt);

  FaceVisibility m_faceVisibility[kFaceCount];
  CTileMask m_tileMasks[kFaceCount];
  float m_overshootX = 0, m_overshootY = 0;
  float m_yawStep = 0, m_pitchStep = 0;
  float m_fieldOfView = 76.0f;  // degrees
  CWarpView m_targetView;
  float m_smoothProgress = 0;
  bool m_smoothRunning = false;
  CQuaternion m_startRotation;
  int m_cursors[kZoneCount] = {8, 8, 8, 8, 8, 8, 8, 8, 8};

  static inline CCubeCamera* s_cubeCamera = nullptr;
  static inline std::unique_ptr<CWarpRasterizer> s_warpRasterizer;
  static inline IPanoramaDrawer* s_drawer = nullptr;
  static inline int s_screenWidth = 0, s_screenHeight = 0;
  static inline int s_loadedFaceSize = -1;
  static inline int s_faceGeneration = 0;

  static inline float s_projectionCenter[2] = {0.5f, 0.5f};
  static inline float s_speedFactor = 1.0f;
  static inline int s_smoothViewStep = 1000;
  static inline float s_deadZone[4] = {};
  static inline float s_savedDeadZone[4] = {};
  static inline float s_cameraScreen[4] = {};
  static inline bool s_cameraLocked = false;
  static inline bool s_centerViewActive = false;
  static inline WarpSwing s_shake;
  static inline WarpSwing s_roll;
};
