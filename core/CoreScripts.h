#pragma once

#include <array>
#include <memory>
#include <string>

class CScriptHost;
class CScriptManager;

// The core's side of the script layer: the script manager, made over the
// host through which the scripts reach the running engine, and the level
// state and view that the scripts keep in their globals.
class CCoreScripts {
 public:
  // The level state that SaveWarpState left in the script globals.
  struct WarpState {
    std::string levelFile, level, decor, scene;
  };
  // The view SaveWarpState left there.
  struct Orientation {
    std::array<float, 4> rotation{};
    std::array<float, 3> translation{};
    float fieldOfView = 0.0f;
  };

  CCoreScripts();
  ~CCoreScripts();
  CCoreScripts(const CCoreScripts&) = delete;
  CCoreScripts& operator=(const CCoreScripts&) = delete;

  CScriptManager& Manager() { return *m_manager; }
  void QueueItemEvent(int scriptHandle, const std::string& item, const char* event);
  WarpState ReadWarpState();
  Orientation ReadOrientation();

 private:
  std::shared_ptr<CScriptHost> m_host;
  std::unique_ptr<CScriptManager> m_manager;
};
