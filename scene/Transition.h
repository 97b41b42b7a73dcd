#pragma once

// A screen transition (dissolve, fade...), made by the game core's factory
// and deleted by it; the engine core only starts, steps and ends it.
class CTransition {
 public:
  virtual ~CTransition() = default;
  virtual void Start() = 0;
  virtual void End() = 0;
  virtual void Update(int gameTimeMs) = 0;
  virtual bool IsFinished() const = 0;
  virtual void SetState(int state) = 0;
  // Around a change of display mode: release and re-create the surfaces.
  virtual void ReleaseSurfaces() = 0;
  virtual void RestoreSurfaces() = 0;
};
