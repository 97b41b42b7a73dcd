#pragma once

#include <array>
#include <string>

class CDecor;

// A level read from a level file: its decors, each with its scenes. The
// engine core keeps the loaded levels by name and one current level; levels
// themselves come with the scenes subsystem, which installs the loader.
class CLevel {
 public:
  // Reads a level file; true with the level's own name and the new level.
  using Loader = bool (*)(const std::string& file, std::string& name, CLevel*& level);

  virtual ~CLevel() = default;

  static void SetLoader(Loader loader) { s_loader = loader; }
  static bool Load(const std::string& file, std::string& name, CLevel*& level) {
    level = nullptr;
    return s_loader != nullptr && s_loader(file, name, level) && level != nullptr;
  }

  virtual const std::string& GetName() const = 0;
  virtual const std::string& GetFileName() const = 0;
  virtual bool IsActive() const = 0;
  virtual CDecor* GetCurDecor() const = 0;

  virtual void DestroyDecors() = 0;
  // With an active level and decor, saves level file, level, decor, scene
  // and view into script globals.
  virtual void SaveWarpState() = 0;
  virtual void SetCurCamera(const std::array<float, 4>& rotation,
                            const std::array<float, 3>& translation, float fieldOfView) = 0;
  // False when the decor is unknown; deactivates the previous decor.
  virtual bool SetCurDecor(const std::string& name) = 0;
  // False without an active decor.
  virtual bool SetCurScene(const std::string& name) = 0;
  virtual bool SetView(const std::string& viewName, bool immediate) = 0;
  // Deactivates the current decor (its scenes and items stop) and forgets it.
  virtual void UnActivate() = 0;

 private:
  static inline Loader s_loader = nullptr;
};
