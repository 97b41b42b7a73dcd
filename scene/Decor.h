#pragma once

#include <string>

class CScene;
class CFrame3D;

// A set of scenes with their sounds inside a level; the engine core reads
// and steps the current one. Decors come with the scenes subsystem.
class CDecor {
 public:
  virtual ~CDecor() = default;
  virtual const std::string& GetName() const = 0;
  virtual bool IsActive() const = 0;
  virtual CScene* GetCurScene() const = 0;
  // Updates the current scene when it is active, then the decor's sounds.
  virtual void Update(int gameTimeMs) = 0;
  virtual void UpdateSounds(int gameTimeMs) = 0;
  // The ".db" frame of the current scene's panorama position.
  virtual bool GetCurWarpFrame(CFrame3D& frame) = 0;
};
