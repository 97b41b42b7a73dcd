#pragma once

#include <string>

class CCore;

// The zone sequence: the view turns towards a view, the scene switches, a
// movie plays, one state a frame.
class CZoneGoto {
 public:
  void Start(const std::string& decor, const std::string& scene, const std::string& view, const std::string& video,
             const std::string& turnToView);
  bool IsRunning() const { return m_running; }
  // One state of the sequence, through the core's switch and video.
  void Step(CCore& core);

 private:
  bool m_running = false;
  int m_state = 0;
  std::string m_video, m_turnToView, m_decor, m_scene, m_view;
};
