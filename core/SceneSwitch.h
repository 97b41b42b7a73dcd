#pragma once

#include <array>
#include <string>

class CCoreLevels;
class CLevel;

// A switch of decor, scene and view asked for during a frame and performed
// by the next main-loop step, the place it leaves (the decor and scene
// current when it was asked for), and a camera view waiting to be given to
// the current level.
class CSceneSwitch {
 public:
  void Request(const std::string& decor, const std::string& scene, const std::string& view);
  // Remembers the decor and scene of `level` as the last place; a level
  // without an active decor leaves the place as it was.
  void RememberPlace(const CLevel* level);
  bool IsPending() const { return m_pending; }
  const std::string& GetDecor() const { return m_decor; }
  const std::string& GetScene() const { return m_scene; }
  const std::string& GetView() const { return m_view; }
  const std::string& GetLastDecor() const { return m_lastDecor; }
  const std::string& GetLastScene() const { return m_lastScene; }

  void SetPendingView(const std::array<float, 4>& rotation, const std::array<float, 3>& translation,
                      float fieldOfView);
  bool IsViewPending() const { return m_viewPending; }
  // Gives the pending view to the current level's camera.
  void ApplyView(CCoreLevels& levels) const;
  void SetRestoreOrientation(bool on) { m_restoreOrientation = on; }
  bool IsRestoreOrientation() const { return m_restoreOrientation; }
  // The switch and the view were performed.
  void Done();
  void DropView() { m_viewPending = false; }

 private:
  bool m_pending = false;
  std::string m_decor, m_scene, m_view;
  std::string m_lastDecor, m_lastScene;
  bool m_viewPending = false;
  bool m_restoreOrientation = false;
  std::array<float, 4> m_rotation{};
  std::array<float, 3> m_translation{};
  float m_fieldOfView = 0.0f;
};
