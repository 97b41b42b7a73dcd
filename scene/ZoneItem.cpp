/*
 * Turns an area of a scene into something the player can click to move elsewhere. The stream's
 * record is read into a ZoneLoadData, and Creater builds the item from it; the item keeps pointers
 * into that record, so the record must outlive it. Update tests the mouse against the four points,
 * settles the cursor, then claims the core's hover key; a zone that finds the key taken stands
 * back. The script hears of enter, leave and click, and Click hands the move to the core. The
 * enabled flag and the panorama camera are shared by all zones.
 */
#include "scene/ZoneItem.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "math3d/Camera.h"
#include "math3d/Geometry.h"
#include "platform/system/Paths.h"
#include "scene/Level.h"
#include "scene/LevelStream.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

namespace {

// Both prefixes must stay three characters long, because ReportLeave cuts that many off a key to
// get the item's name.
const char* const kZoneKeyPrefix = "ZCN";
const char* const kSpriteKeyPrefix = "SPW";
const char* const kIsolatedDecor = "unknow";
// The depth (as 1/z) at which the mouse is unprojected into the panorama:
// far beyond any zone, so the segment from the eye crosses every zone in view.
constexpr float kPanoramaDepth = 0.0001f;

// Fields are read in the order the stream stores them, so none can be moved; the first failed read
// gives false.
bool ReadZone(int handle, ZoneLoadData& zone) {
  using namespace LevelStream;
  if (!ReadString(handle, zone.zoneName)) return false;
  for (float& coordinate : zone.points) {
    if (!ReadFloat(handle, coordinate)) return false;
  }
  if (!ReadString(handle, zone.targetLevel) || !ReadString(handle, zone.targetDecor) ||
      !ReadString(handle, zone.targetScene) || !ReadU8(handle, zone.sequence))
    return false;
  // Without a sequence the record ends here, and reading two more strings would eat into what
  // follows. The video and the view stay empty.
  if (zone.sequence == 0) return true;
  return ReadString(handle, zone.transitionVideo) && ReadString(handle, zone.targetView);
}

// A point coordinate in whole pixels, truncated towards zero. Coordinates
// come from the level file: beyond the int range (or not a number) they are
// held at a bound so that the crossing test stays defined.
int64_t WholePixels(float value) {
  // Two held coordinates differ by at most 2e9, so the product in HitTestFixed stays within 4e18
  // and fits 64 bits (about 9.2e18).
  constexpr float kBound = 1e9f;
  // Tested first because fmin and fmax drop a NaN operand: it would come out as the bound 1e9
  // instead of 0.
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::fmax(-kBound, std::fmin(kBound, value)));
}

}  // namespace

bool CZoneItem::RegisterLoader() {
  return CItem::AddLoader("CZoneItem", &CZoneItem::Loader, &CZoneItem::Creater, &CZoneItem::Destroyer, kDataSize);
}

bool CZoneItem::Loader(int handle, void** data) {
  return LevelStream::LoadKindData<ZoneLoadData>(handle, data, ReadZone);
}

CItem* CZoneItem::Creater(void* data, void* sceneData) {
  const auto* zone = static_cast<const ZoneLoadData*>(data);
  auto* scene = static_cast<CScene*>(sceneData);
  // The unique_ptr deletes the half-made item on each early return below; release hands it to the
  // caller.
  auto item = std::make_unique<CZoneItem>();
  if (scene == nullptr || scene->GetViewItem() == nullptr) {
    LogMessage("Erreur ( CSpwItem \\ Creater ) : Erreur pointeur de warp invalide  !\n");
    return nullptr;
  }
  item->SetWarpItem(scene->GetViewItem());
  if (zone == nullptr ||
      !item->Create(zone->zoneName, zone->points, &zone->targetLevel, &zone->targetDecor, &zone->targetScene,
                    &zone->sequence, &zone->transitionVideo, &zone->targetView))
    return nullptr;
  item->SetScriptHandle(scene->GetScriptHandle());
  item->SetNotify(true, scene);
  return item.release();
}

void CZoneItem::Destroyer(void* data, void*) { delete static_cast<ZoneLoadData*>(data); }

bool CZoneItem::Create(const std::string& name, const float* points, const std::string* level,
                       const std::string* decor, const std::string* scene, const uint8_t* sequence,
                       const std::string* video, const std::string* view) {
  // The rectangle stays zero, as HitTestZone goes by the points. Everything after the name is kept
  // by address, not copied, and points must hold twelve floats.
  if (!CItem::Init(name, 0, 0, 0, 0)) return false;
  m_points = points;
  m_targetLevel = level;
  m_targetDecor = decor;
  m_targetScene = scene;
  m_sequence = sequence;
  m_transitionVideo = video;
  m_targetView = view;
  return true;
}

bool CZoneItem::SetWarpItem(CSceneItem* viewItem) {
  if (viewItem == nullptr) return false;
  m_warpItem = viewItem;
  return true;
}

// The points belong to the load data, so they are not deleted. Without them HitTestZone answers
// false and the zone stops reacting to the mouse.
void CZoneItem::Release() { m_points = nullptr; }

bool CZoneItem::HitTestZone(float x, float y) const {
  if (!m_enabled || m_warpItem == nullptr || m_points == nullptr) return false;
  if (m_warpItem->GetKind() == kItemWarp) {
    return s_panoramaCamera != nullptr && HitTestPanorama(*s_panoramaCamera, m_points, x, y);
  }
  return HitTestFixed(m_points, x, y);
}

bool CZoneItem::HitTestPanorama(const CCamera& camera, const float points[12], float x, float y) {
  const C3DVector inCamera = camera.Unproject(C3DVector(x, y, kPanoramaDepth));
  // Only the camera's rotation is applied and the segment starts at the origin, so the points
  // count as positions around the eye. A depth of 0.0001 puts the far end at z = 10000.
  const C3DVector end = RotateVector(camera.Frame().GetRotation(CFrame3D::Root()), inCamera);
  const C3DVector origin(0, 0, 0);
  const C3DVector p0(points[0], points[1], points[2]), p1(points[3], points[4], points[5]);
  const C3DVector p2(points[6], points[7], points[8]), p3(points[9], points[10], points[11]);
  CPointCode hit;
  // The quadrilateral is cut along p0-p2 into two triangles; a hit on either one counts.
  if (IntersectSegmentTriangle(hit, origin, end, p0, p1, p2, kCrossBoth).code != 0) return true;
  return IntersectSegmentTriangle(hit, origin, end, p2, p3, p0, kCrossBoth).code != 0;
}

bool CZoneItem::HitTestFixed(const float points[12], float x, float y) {
  const int64_t px = WholePixels(x), py = WholePixels(y);
  bool inside = false;
  for (int i = 0, j = 3; i < 4; j = i++) {
    const int64_t xi = WholePixels(points[3 * i]), yi = WholePixels(points[3 * i + 1]);
    const int64_t xj = WholePixels(points[3 * j]), yj = WholePixels(points[3 * j + 1]);
    // An edge covers its smaller y but not its larger one, so a corner shared by two edges counts
    // once and a level edge never brings a division by zero. For the square (10,10) to (20,20) and
    // the point (15,15), the left edge crosses at 10 and the right one at 20; only 15 < 20 flips
    // the result, which gives inside.
    if ((yi <= py && py < yj) || (yj <= py && py < yi)) {
      const int64_t crossing = xi + (py - yi) * (xj - xi) / (yj - yi);
      if (px < crossing) inside = !inside;
    }
  }
  return inside;
}

int CZoneItem::GetCursor() const {
  const bool isolated = m_targetDecor != nullptr && plat::EqualsNoCase(*m_targetDecor, kIsolatedDecor);
  return !s_isolatedShowsZoneCursor && isolated ? CCore::kDefaultCursor : kZoneCursor;
}

int CZoneItem::Update(int gameTimeMs) {
  const int previous = CItem::Update(gameTimeMs);
  CCore* core = GetCore();
  std::string key = kZoneKeyPrefix;
  key += m_name;
  const bool hasScript = m_scriptHandle != -1;
  const bool heldTheMouse = core->GetLastHoverKey() == key;
  // A zone switched off under the mouse must still report the leave, since the next line returns.
  if (!s_enabled && heldTheMouse && hasScript) ReportLeave(key);
  if (!core->GetCursorState().IsVisible() || !s_enabled) return previous;

  if (!HitTestZone(float(MousePosition.x), float(MousePosition.y))) {
    if (heldTheMouse && hasScript) ReportLeave(key);
    return previous;
  }
  // The cursor goes to whichever item changes it first, and this is settled before the hover key
  // is looked at.
  if (!core->GetCursorState().IsChanged()) {
    if (hasScript) {
      NotifyEvent("SetCursor", nullptr, GetCursor());
    } else {
      core->SetCursor(GetCursor());
    }
    core->GetCursorState().SetChanged();
  }
  if (!core->GetHoverKey().empty()) return previous;
  core->GetHoverKey() = key;

  // Only the moment of pressing counts: a button already held when the mouse reaches the zone is
  // no click.
  if (core->m_leftButton && !core->m_previousLeftButton) {
    Click();
    return previous;
  }
  if (hasScript) {
    const std::string lastKey = core->GetLastHoverKey();
    if (!lastKey.empty()) ReportLeave(lastKey);
    if (CScriptManager* scripts = core->GetScriptManager()) {
      scripts->ZoneClicNotifyScript(m_scriptHandle, m_name.c_str(), true, false);
    }
  }
  return previous;
}

// The item named by a hover key hears that the mouse left it: a sprite-world
// item through its sprite notification, anything else as a zone.
void CZoneItem::ReportLeave(const std::string& itemKey) const {
  CScriptManager* scripts = GetCore()->GetScriptManager();
  if (scripts == nullptr) return;
  // The key "ZCNdoor" gives "door"; a key of three characters or fewer gives an empty name.
  const std::string item = itemKey.size() > 3 ? itemKey.substr(3) : std::string();
  if (itemKey.compare(0, 3, kSpriteKeyPrefix) == 0) {
    scripts->SpriteNotifyScript(m_scriptHandle, item.c_str(), false, false);
  } else {
    scripts->ZoneClicNotifyScript(m_scriptHandle, item.c_str(), false, false);
  }
}

// The script may keep the zone from acting (an answer of 0); either way the
// click is spent here, so no other item acts on it.
void CZoneItem::Click() {
  CCore* core = GetCore();
  CScriptManager* scripts = core->GetScriptManager();
  // The tests run left to right, so without a script or a manager nobody is asked and the zone
  // acts.
  const bool act = m_scriptHandle == -1 || scripts == nullptr ||
                   scripts->ZoneClicNotifyScript(m_scriptHandle, m_name.c_str(), true, true);
  if (act && m_sequence != nullptr && m_targetDecor != nullptr) {
    // A sequence goes first, whatever the target level. Otherwise an empty level name, or that of
    // the current level, changes only decor and scene; another name queues a level change.
    if (*m_sequence != 0) {
      core->StartZoneGoto(*m_targetDecor, *m_targetScene, "", *m_transitionVideo, *m_targetView);
    } else if (m_targetLevel->empty() ||
               (core->GetCurLevel() != nullptr && core->GetCurLevel()->GetName() == *m_targetLevel)) {
      core->RequestStateLevel(*m_targetDecor, *m_targetScene, "");
    } else {
      core->QueueSetStateLevel(*m_targetLevel, *m_targetDecor, *m_targetScene, "");
    }
  }
  core->m_leftButton = false;
}
