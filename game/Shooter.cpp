/*
 * Tracks named bullets, targets and explosions in a panorama scene, reaching the scene only
 * through CShooterScene. Script commands enter by Command and fill the records, while removals are
 * merely queued. Update first drops the queued bullets and targets, then tests the latest path of
 * each bullet against the targets, and last moves the running explosions on the screen or retires
 * the finished ones. A hit goes back to the scene's script through Notify in the middle of that
 * walk, so records must not be erased at the moment a removal is asked for.
 */
#include "game/Shooter.h"

#include <algorithm>
#include <sstream>
#include <strings.h>

#include "core/Core.h"
#include "math3d/Camera.h"
#include "math3d/Geometry.h"
#include "panorama/SpwItem.h"
#include "panorama/WarpItem.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

namespace {

constexpr float kHundredth = 0.01f;
// A bullet that did not move since the previous frame has no path to test.
constexpr float kStill = 1e-6f;

bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The scene the core shows, looked at through the panorama camera.
class CPanoramaShooterScene : public CShooterScene {
 public:
  const CFrame3D* ViewFrame() override {
    return GetCore()->GetCurScenePtr() != nullptr ? &CWarpItem::ViewCamera().Frame() : nullptr;
  }
  C3DVector EntityPosition(const std::string& name) override {
    const CSpwSceneItem* item = Find(name);
    return item != nullptr ? item->GetWorldPosition() : C3DVector();
  }
  bool EntityFrame(const std::string& name, CFrame3D& frame) override {
    CSpwSceneItem* item = Find(name);
    if (item == nullptr) return false;
    frame = item->GetNode();
    return true;
  }
  void SetEntityFrame(const std::string& name, const CFrame3D& frame) override {
    const CScene* scene = GetCore()->GetCurScenePtr();
    if (scene == nullptr) return;
    // Sets the frame on every sprite-world item with exactly this name, whereas Find yields one
    // item at most.
    for (CSpwSceneItem* item : scene->GetSpwItems()) {
      if (item->GetName() == name) item->GetNode() = frame;
    }
  }
  bool PlayExplosion(const std::string& name) override {
    CSpwSceneItem* item = Find(name);
    if (item == nullptr) return false;
    item->SetVisible(true);
    item->PlayAnim(name, -1, true);
    return true;
  }
  std::optional<bool> IsExplosionPlaying(const std::string& name) override {
    // An item that is a CSpwSceneItem but not a CSpwItem also gives nullopt, so its explosion is
    // dropped without being hidden.
    const auto* item = dynamic_cast<const CSpwItem*>(Find(name));
    if (item == nullptr) return std::nullopt;
    return item->HasCurrentAnim();
  }
  void MoveExplosion(const std::string& name, float x, float y) override {
    if (CSpwSceneItem* item = Find(name)) item->SetPosition(x, y);
  }
  void HideExplosion(const std::string& name) override {
    if (CSpwSceneItem* item = Find(name)) item->SetVisible(false);
  }
  C3DVector Project(const C3DVector& viewPoint) override {
    const C3DVector pixels = CWarpItem::ViewCamera().Project(viewPoint);
    const CCore* core = GetCore();
    // Pixels become fractions: x = 400 on a screen 800 wide gives 0.5. The depth z passes through
    // unscaled.
    return {pixels.x / float(core->GetScreenWidth()), pixels.y / float(core->GetScreenHeight()), pixels.z};
  }
  void Notify(const std::string& item, const char* event) override {
    const CScene* scene = GetCore()->GetCurScenePtr();
    CScriptManager* scripts = GetCore()->GetScriptManager();
    if (scene != nullptr && scripts != nullptr) {
      scripts->ActionNotifyScript(scene->GetScriptHandle(), item.c_str(), event, nullptr, 0);
    }
  }

 private:
  static CSpwSceneItem* Find(const std::string& name) {
    const CScene* scene = GetCore()->GetCurScenePtr();
    return scene != nullptr ? dynamic_cast<CSpwSceneItem*>(scene->FindItemPtr(name)) : nullptr;
  }
};

// A name is queued once, and only while it is there to remove.
template <class Map>
void Queue(const Map& records, std::vector<std::string>& queue, const std::string& name) {
  if (records.count(name) != 0 && std::find(queue.begin(), queue.end(), name) == queue.end()) queue.push_back(name);
}

// A copy of the view's axis, brought into the root's space.
C3DVector Axis(const CFrame3D& view, const C3DVector& local) {
  // The axis goes from the view's space to the world's, then into the root's. It comes out with
  // length 1, so Crosses can multiply it by a half size or an offset directly.
  const C3DVector world = RotateVector(view.WorldRotation(), local);
  return InverseRotateVector(CFrame3D::Root()->WorldRotation(), world).Normalized();
}

}  // namespace

std::unique_ptr<CShooterScene> MakePanoramaShooterScene() { return std::make_unique<CPanoramaShooterScene>(); }

CShooter::CShooter(std::unique_ptr<CShooterScene> scene) : m_scene(std::move(scene)) { Reset(); }

// Running explosions stay as they are: visible and where they were.
void CShooter::Reset() {
  m_bullets.clear();
  m_targets.clear();
  m_explosions.clear();
  m_removedBullets.clear();
  m_removedTargets.clear();
  // This queue holds addresses of elements of m_explosions, so it must be emptied together with
  // that list.
  m_removedExplosions.clear();
}

// The bullet starts at the camera.
void CShooter::AddBullet(const std::string& name) {
  // Adding a known name again starts it afresh: the old position is forgotten, so the jump back to
  // the camera is not tested as a path.
  m_bullets[name] = Bullet{};
  if (const CFrame3D* view = m_scene->ViewFrame()) m_scene->SetEntityFrame(name, *view);
}

void CShooter::AddTarget(const std::string& name, const std::string& entity, int halfWidth, int halfHeight, int dx,
                         int dy) {
  // A halfWidth of 50 becomes 0.5, which makes the rectangle 1.0 wide. Adding a known name
  // replaces its target.
  m_targets[name] = Target{entity, float(halfWidth) * kHundredth, float(halfHeight) * kHundredth,
                           float(dx) * kHundredth, float(dy) * kHundredth};
}

void CShooter::AddExplosion(const std::string& positionItem, const std::string& explosionItem) {
  if (m_scene->ViewFrame() == nullptr) return;
  Explosion explosion{explosionItem, CFrame3D()};
  // The frame is copied, so the explosion stays at this place even if the position item moves
  // later. If that item is missing, the frame keeps its constructed state.
  m_scene->EntityFrame(positionItem, explosion.position);
  // Only an explosion whose item was found is listed, since the others would have nothing to move
  // or hide.
  if (m_scene->PlayExplosion(explosionItem)) m_explosions.push_back(std::move(explosion));
}

void CShooter::RemoveBullet(const std::string& name) { Queue(m_bullets, m_removedBullets, name); }

void CShooter::RemoveTarget(const std::string& name) { Queue(m_targets, m_removedTargets, name); }

// Queues every listed explosion that uses this item. They are queued by address because several
// may share one item name, and the elements of a std::list keep their addresses while others come
// and go.
void CShooter::RemoveExplosion(const std::string& name) {
  for (const Explosion& explosion : m_explosions) {
    if (explosion.item == name &&
        std::find(m_removedExplosions.begin(), m_removedExplosions.end(), &explosion) == m_removedExplosions.end()) {
      m_removedExplosions.push_back(&explosion);
    }
  }
}

void CShooter::Update() {
  const CFrame3D* view = m_scene->ViewFrame();
  if (view == nullptr) return;
  // Erasing waits until here because Notify can lead a script to remove a bullet or target while
  // TestBullet is walking the maps; erasing the current entry there would break the iteration.
  for (const std::string& name : m_removedBullets) m_bullets.erase(name);
  for (const std::string& name : m_removedTargets) m_targets.erase(name);
  m_removedBullets.clear();
  m_removedTargets.clear();
  for (auto& [name, bullet] : m_bullets) TestBullet(name, bullet, *view);
  UpdateExplosions(*view);
  // Comes after UpdateExplosions, which adds the finished explosions to the queue. An address
  // queued twice does no harm, as the queue is only searched.
  m_explosions.remove_if([this](const Explosion& explosion) {
    return std::find(m_removedExplosions.begin(), m_removedExplosions.end(), &explosion) != m_removedExplosions.end();
  });
  m_removedExplosions.clear();
}

// Works out the bullet's present point relative to the camera, tests the segment from the previous
// point against each target, and keeps the present point for the next update.
void CShooter::TestBullet(const std::string& name, Bullet& bullet, const CFrame3D& viewFrame) {
  C3DVector point;
  for (const auto& [targetName, target] : m_targets) {
    CFrame3D view(viewFrame);
    // Both world transforms are refreshed before Axis reads the rotations of the view and the
    // root.
    CFrame3D::Root()->UpdateWorldTransform();
    view.UpdateWorldTransform();
    const C3DVector bulletPosition = m_scene->EntityPosition(name);
    const C3DVector right = Axis(view, C3DVector(1, 0, 0));
    const C3DVector up = Axis(view, C3DVector(0, 1, 0));
    // The negated bullet position is applied to a second copy of the view, so the axes and the
    // camera's own frame stay as they are.
    CFrame3D moved(view);
    moved.Translate(&view, bulletPosition * -1.0f);
    point = moved.GetPosition(CFrame3D::Root());
    // A fresh bullet has no previous point yet, so its first update only records one and cannot
    // hit.
    if (bullet.fresh || (bullet.previous - point).Length() <= kStill) continue;
    if (Crosses(bullet.previous, point, target, right, up)) {
      // A hit does not end the loop: one path can hit several targets in the same update, and the
      // bullet stays listed until its removal is asked for.
      m_scene->Notify(name, "ShooterBulletHit");
      m_scene->Notify(targetName, "ShooterTargetHit");
    }
  }
  bullet.previous = point;
  bullet.fresh = false;
}

// Builds the target's rectangle from the view's right and up axes, so it faces the camera, and
// tests the path against its two halves.
bool CShooter::Crosses(const C3DVector& from, const C3DVector& to, const Target& target, const C3DVector& right,
                       const C3DVector& up) {
  const C3DVector centre = m_scene->EntityPosition(target.entity) + right * target.dx + up * target.dy;
  const C3DVector across = right * target.halfWidth, along = up * target.halfHeight;
  // The corners run round the rectangle from c1 at lower left to c4 at lower right. With half
  // sizes 0.5 and 0.3, c1 lies 0.5 left of and 0.3 below the centre.
  const C3DVector c1 = centre - across - along, c2 = centre - across + along;
  const C3DVector c3 = centre + across + along, c4 = centre + across - along;
  CPointCode hit;
  // The triangles c1 c2 c3 and c3 c4 c1 share the diagonal c1-c3 and together cover the whole
  // rectangle; the second is tried only when the first is missed.
  if (IntersectSegmentTriangle(hit, from, to, c1, c2, c3, kCrossBoth).code != 0) return true;
  return IntersectSegmentTriangle(hit, from, to, c3, c4, c1, kCrossBoth).code != 0;
}

// An explosion whose item the current scene no longer has (the scene
// changed) is dropped: there is nothing left to move or hide.
void CShooter::UpdateExplosions(const CFrame3D& viewFrame) {
  for (const Explosion& explosion : m_explosions) {
    const std::optional<bool> playing = m_scene->IsExplosionPlaying(explosion.item);
    if (playing.value_or(false)) {
      // Projected anew on each update, so the picture follows its place in the scene as the camera
      // turns.
      const C3DVector screen = m_scene->Project(explosion.position.GetPosition(&viewFrame));
      m_scene->MoveExplosion(explosion.item, screen.x, screen.y);
      continue;
    }
    if (playing.has_value()) m_scene->HideExplosion(explosion.item);
    // Only queued here, because the loop is still walking m_explosions; Update erases it
    // afterwards.
    m_removedExplosions.push_back(&explosion);
  }
}

// Command names match in any case. Commands that take a single name use the whole argument, spaces
// included, while the others split it at white space. True means the command was recognised, not
// that it had an effect.
bool CShooter::Command(const std::string& name, const std::string& argument) {
  std::istringstream words(argument);
  std::string first, second;
  int numbers[4] = {0, 0, 0, 0};
  if (Is(name, "ShooterReset")) {
    Reset();
  } else if (Is(name, "ShooterAddBullet")) {
    AddBullet(argument);
  } else if (Is(name, "ShooterAddTarget")) {
    // The target is its own entity, centred with no offset. For "duck 50" the missing second
    // number stays 0.
    words >> first >> numbers[0] >> numbers[1];
    AddTarget(first, first, numbers[0], numbers[1], 0, 0);
  } else if (Is(name, "ShooterAddTargetEx")) {
    words >> first >> second >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3];
    AddTarget(first, second, numbers[0], numbers[1], numbers[2], numbers[3]);
  } else if (Is(name, "ShooterAddExplosion")) {
    words >> first >> second;
    AddExplosion(first, second);
  } else if (Is(name, "ShooterRemoveBullet")) {
    RemoveBullet(argument);
  } else if (Is(name, "ShooterRemoveTarget")) {
    RemoveTarget(argument);
  } else {
    return false;
  }
  return true;
}
