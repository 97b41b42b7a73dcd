#pragma once

#include <cstdint>
#include <string>

#include "scene/Item.h"

class CCamera;

// What a level stream says of one zone. The scene keeps it while its level
// lives; the zone item made from it refers to its points and names.
struct ZoneLoadData {
  std::string zoneName;
  float points[12] = {};  // p0 to p3, each x, y, z
  std::string targetLevel;
  std::string targetDecor;  // "unknow" in any case marks an isolated zone
  std::string targetScene;
  uint8_t sequence = 0;  // not 0: through the transition sequence
  std::string transitionVideo;
  std::string targetView;
};

// The clickable area of a scene that leads somewhere: four points on the
// panorama or, on a fixed view, in screen pixels. While the mouse is over it
// the zone picks the zone cursor and tells the scene's script at once; a click
// that the script lets through moves the player to the zone's target.
class CZoneItem : public CItem {
 public:
  static constexpr uint32_t kDataSize = 148;
  static constexpr int kZoneCursor = 9;

  CZoneItem() : CItem(kItemZone) {}

  static bool RegisterLoader();
  static bool Loader(int handle, void** data);
  static CItem* Creater(void* data, void* scene);
  static void Destroyer(void* data, void* scene);

  bool Create(const std::string& name, const float* points, const std::string* level, const std::string* decor,
              const std::string* scene, const uint8_t* sequence, const std::string* video,
              const std::string* view);
  bool SetWarpItem(CSceneItem* viewItem);
  void Release() override;
  void OnPaint() override {}
  int Update(int gameTimeMs) override;
  // The mouse in screen pixels; a hidden zone is still hit.
  bool HitTestZone(float x, float y) const;

  // Zones follow the mouse only while enabled (dialogues switch them off).
  static void EnableAll(bool enabled) { s_enabled = enabled; }
  static bool IsEnabledAll() { return s_enabled; }
  // On: zones that lead to the "unknow" decor show the neutral cursor.
  static void SetHandleIsolatedZone(bool on) { s_isolatedShowsZoneCursor = !on; }
  // The camera of the panorama view, set by the panorama while it exists;
  // zones on a panorama are hit through it.
  static void SetPanoramaCamera(const CCamera* camera) { s_panoramaCamera = camera; }

  // The segment from the camera's eye through the screen point, turned into
  // the world, against the quadrilateral p0..p3 (either face).
  static bool HitTestPanorama(const CCamera& camera, const float points[12], float x, float y);
  // Even-odd crossings of the quadrilateral p0..p3 in whole pixels.
  static bool HitTestFixed(const float points[12], float x, float y);

  int GetCursor() const;

 private:
  void ReportLeave(const std::string& itemKey) const;
  void Click();

  static inline bool s_enabled = true;
  static inline bool s_isolatedShowsZoneCursor = true;
  static inline const CCamera* s_panoramaCamera = nullptr;

  const float* m_points = nullptr;
  CSceneItem* m_warpItem = nullptr;
  const std::string* m_targetLevel = nullptr;
  const std::string* m_targetDecor = nullptr;
  const std::string* m_targetScene = nullptr;
  const uint8_t* m_sequence = nullptr;
  const std::string* m_transitionVideo = nullptr;
  const std::string* m_targetView = nullptr;
};
