#pragma once

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Frame3D.h"

// What the shooter asks of the current scene: the game's is the panorama's
// view and sprite-world items, tests give their own.
class CShooterScene {
 public:
  virtual ~CShooterScene() = default;
  // The panorama camera's node; null while no scene is current.
  virtual const CFrame3D* ViewFrame() = 0;
  // The zero vector for a missing item.
  virtual C3DVector EntityPosition(const std::string& name) = 0;
  // False when the scene has no such item.
  virtual bool EntityFrame(const std::string& name, CFrame3D& frame) = 0;
  virtual void SetEntityFrame(const std::string& name, const CFrame3D& frame) = 0;
  // Shows the item and plays its animation of the same name from the start;
  // false when the scene has no such item.
  virtual bool PlayExplosion(const std::string& name) = 0;
  // Whether its animation still plays; nullopt when the scene has no such
  // item (another scene is current).
  virtual std::optional<bool> IsExplosionPlaying(const std::string& name) = 0;
  // x and y are fractions of the screen.
  virtual void MoveExplosion(const std::string& name, float x, float y) = 0;
  virtual void HideExplosion(const std::string& name) = 0;
  // The panorama camera's projection of a point of the view's space, as
  // fractions of the screen.
  virtual C3DVector Project(const C3DVector& viewPoint) = 0;
  // The item event sent at once to the current scene's script.
  virtual void Notify(const std::string& item, const char* event) = 0;
};

// The scene seam over the core's current scene and the panorama camera.
std::unique_ptr<CShooterScene> MakePanoramaShooterScene();

// Shooting sequences in panorama scenes: each frame, the path of every
// bullet since the previous frame is tested against a camera-facing
// rectangle around every target; a crossing tells the scene's script about
// the bullet and about the target. It also keeps explosions playing at the
// place of another item until their animation ends. Names keep their case.
class CShooter {
 public:
  struct Bullet {
    C3DVector previous;
    bool fresh = true;
  };
  struct Target {
    std::string entity;
    float halfWidth = 0, halfHeight = 0, dx = 0, dy = 0;
  };
  struct Explosion {
    std::string item;
    CFrame3D position;
  };

  explicit CShooter(std::unique_ptr<CShooterScene> scene = MakePanoramaShooterScene());

  void Reset();
  void AddBullet(const std::string& name);
  // Sizes and offsets in hundredths.
  void AddTarget(const std::string& name, const std::string& entity, int halfWidth, int halfHeight, int dx, int dy);
  void AddExplosion(const std::string& positionItem, const std::string& explosionItem);
  // Removals take effect at the start of the next update.
  void RemoveBullet(const std::string& name);
  void RemoveTarget(const std::string& name);
  void RemoveExplosion(const std::string& name);
  void Update();
  // The game commands "Shooter..."; false for a name that is none of them.
  bool Command(const std::string& name, const std::string& argument);

  const std::map<std::string, Bullet>& GetBullets() const { return m_bullets; }
  const std::map<std::string, Target>& GetTargets() const { return m_targets; }
  const std::list<Explosion>& GetExplosions() const { return m_explosions; }

 private:
  void TestBullet(const std::string& name, Bullet& bullet, const CFrame3D& viewFrame);
  bool Crosses(const C3DVector& from, const C3DVector& to, const Target& target, const C3DVector& right,
               const C3DVector& up);
  void UpdateExplosions(const CFrame3D& viewFrame);

  std::unique_ptr<CShooterScene> m_scene;
  std::map<std::string, Bullet> m_bullets;
  std::map<std::string, Target> m_targets;
  std::list<Explosion> m_explosions;
  std::vector<std::string> m_removedBullets;
  std::vector<std::string> m_removedTargets;
  std::vector<const Explosion*> m_removedExplosions;
};
