/*
 * Loads scene records from a level stream and runs the scene that is active. Loading only gathers
 * item records. Activate turns them into live items and sorts these into figures, views, the view
 * item and the rest, and UnActivate deletes the items but keeps the records for the next
 * activation. Those lists borrow their pointers from m_records, which owns the items, so lists and
 * items have to be emptied together. While active, each frame calls Update, which sorts the
 * figures and settles the hover key, and Draw, which walks the same order backwards.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <cstdint>

#include "base/Log.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "math3d/Frame3D.h"
#include "render3d/Renderer3D.h"
#include "render3d/Scene3D.h"
#include "platform/sprite/SpriteLibrary.h"
#include "scene/Decor.h"
#include "scene/LevelStream.h"
#include "scene/Spr.h"
#include "scene/WarpScene.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

// An item name, a kind name and a data size.
constexpr uint32_t kSmallestItemRecord = 4 + 4 + 4;

// Reads the item records of a scene; an unreadable record loses only that item.
void ReadItems(int handle, CScene& scene, CDecor* decor) {
  uint32_t count = 0;
  // A record takes at least 12 bytes, so with 100 bytes left a stored count of 1000 is cut to 100
  // / 12 = 8.
  LevelStream::ReadU32(handle, count);
  // A count the rest of the stream cannot hold would loop on nothing.
  count = std::min(count, LevelStream::Remaining(handle) / kSmallestItemRecord);
  for (uint32_t i = 0; i < count; ++i) {
    // Sounds are updated before each record, so a long item list does not hold them up until
    // loading ends.
    if (decor != nullptr) decor->UpdateSounds(GetCore()->ComputeGameTime());
    auto record = std::make_unique<ItemLoadRecord>();
    if (!CItem::Create(handle, *record)) {
      LogMessage("Erreur( CSceneLoader \\ Create ):Erreur lecture item !\n");
      // The record never reaches the scene, so data already read for it has to be destroyed here
      // by its kind.
      if (record->data != nullptr) CItem::Destroyer(record->kindName, record->data, &scene);
      continue;
    }
    // AddItem puts the raw pointer into a unique_ptr; release() keeps the record from being
    // deleted twice.
    scene.AddItem(record.release());
  }
}

}  // namespace

// From the line that makes the scene on, every return leaves it in `scene`, so the caller has an
// object to delete even after kRefused or kUnreadable. Only an unreadable type returns null.
CScene::ReadResult CScene::Create(int handle, std::string& name, CScene*& scene, CDecor* decor) {
  scene = nullptr;
  uint32_t type = 0;
  if (!LevelStream::ReadU32(handle, type)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur type de scene !\n");
    return ReadResult::kUnreadable;
  }
  scene = type == 2 ? new CScene : new CWarpScene(int(type));
  std::string script;
  float volume = 0;
  if (!LevelStream::ReadString(handle, name) || !LevelStream::ReadString(handle, script)) {
    return ReadResult::kUnreadable;
  }
  if (!LevelStream::ReadFloat(handle, volume)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur lecture volume d'ambiance !\n");
    return ReadResult::kUnreadable;
  }
  ReadItems(handle, *scene, decor);
  // Type 1 records are read without an ambience list; reading one for them would consume bytes of
  // whatever follows in the stream.
  if (type != 1) scene->m_ambience.Read(handle);
  // The whole record is read before the scene is made, so that a scene
  // whose script does not load costs only that scene.
  if (!scene->Create(decor, name, script, std::max(volume, 0.0f))) {
    LogMessage("Erreur( CScene \\ Create ):Erreur création scéne !\n");
    return ReadResult::kRefused;
  }
  return ReadResult::kRead;
}

CScene::CScene() = default;

// The qualified call names the version that runs anyway: inside a destructor, virtual calls no
// longer reach a derived class, so a derived End has to be run by that class itself.
CScene::~CScene() { CScene::End(); }

bool CScene::Create(CDecor* decor, const std::string& name, const std::string& script, float volume) {
  if (!CScriptObject::Create(name.c_str(), script.c_str(), volume)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur appel fonction de base !\n");
    return false;
  }
  // -1 marks that no update has happened yet, which makes the first script update receive a step
  // of 0.
  m_lastUpdateTime = -1;
  m_decor = decor;
  return true;
}

void CScene::End() {
  CScriptObject::End();
  EndItems();
}

// Order matters: the borrowed pointers are dropped first, then each item is released and deleted,
// and only then is the data it was made from destroyed through its kind. Unlike DestroyItems, this
// removes the records too, so the scene cannot be activated with items again.
void CScene::EndItems() {
  m_spwItems.clear();
  m_otherItems.clear();
  m_views.clear();
  m_viewItem = nullptr;
  for (std::unique_ptr<ItemLoadRecord>& record : m_records) {
    if (record->item != nullptr) {
      record->item->Release();
      delete record->item;
      record->item = nullptr;
    }
    CItem::Destroyer(record->kindName, record->data, this);
  }
  m_records.clear();
}

bool CScene::AddItem(ItemLoadRecord* record) {
  if (record == nullptr) {
    LogMessage("Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
    return false;
  }
  m_records.emplace_back(record);
  return true;
}

// Makes an item for each record that has none, so a second call does not duplicate items. The
// first creater that is missing or fails ends the loop; the records after it keep a null item,
// which Update and Refresh log and skip.
bool CScene::CreateItems() {
  for (std::unique_ptr<ItemLoadRecord>& record : m_records) {
    if (record->item == nullptr) {
      record->item = record->creater != nullptr ? record->creater(record->data, this) : nullptr;
      if (record->item == nullptr) return false;
      CItem* item = record->item;
      switch (item->GetKind()) {
        case kItemView:
          // Views are kept by record name, and a later one of the same name replaces the earlier.
          // They are not in m_otherItems, so Draw does not paint them and FindItemPtr does not
          // find them; FindView does.
          m_views[record->itemName] = item;
          break;
        case kItemWarp:
        case kItemFixedView:
          // There is a single view item: if several records are of these kinds, the last one made
          // is kept.
          m_viewItem = static_cast<CSceneItem*>(item);
          break;
        case kItemSpw:
          m_spwItems.push_back(static_cast<CSpwSceneItem*>(item));
          break;
        default:
          m_otherItems.push_back(item);
          break;
      }
    }
  }
  return true;
}

// Deletes the items but leaves the records and their data, from which CreateItems can make the
// items anew at the next activation.
void CScene::DestroyItems() {
  for (std::unique_ptr<ItemLoadRecord>& record : m_records) {
    delete record->item;
    record->item = nullptr;
  }
  m_spwItems.clear();
  m_otherItems.clear();
  m_views.clear();
  m_viewItem = nullptr;
  Spw_FlushComp();
}

namespace {

// Bytes read so far: through the file manager, and of those by the sprite
// library.
struct BytesRead {
  uint64_t files = 0;
  uint64_t sprites = 0;

  static BytesRead Now() { return {GetCore()->GetFileManager().GetBytesRead(), CSpr::GetBytesRead()}; }
};

// Saturates instead of wrapping: a 5 GB total becomes UINT32_MAX rather than a small, misleading
// number.
uint32_t Clamped(uint64_t bytes) { return uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)); }

}  // namespace

// Measures the activation as the difference of two running totals. If the file total grew by 1000
// bytes and the sprite total by 300, m_spriteBytes is 300 and m_sceneBytes 700.
void CScene::Activate() {
  const BytesRead before = BytesRead::Now();
  ActivateItems();
  const BytesRead after = BytesRead::Now();
  const uint64_t sprites = after.sprites - before.sprites;
  m_spriteBytes = Clamped(sprites);
  // The subtraction is unsigned, so the sprite share is capped at the file total; sprites 300
  // against files 200 gives 0 instead of wrapping to a huge value.
  m_sceneBytes = Clamped(after.files - before.files - std::min(sprites, after.files - before.files));
}

// Without a decor or its sound manager this returns before any item is made, and the scene does
// not become active.
void CScene::ActivateItems() {
  m_lastUpdateTime = -1;
  m_soundManager = m_decor != nullptr ? m_decor->GetSoundManager() : nullptr;
  if (m_soundManager == nullptr) {
    LogMessage("Erreur( CScene \\ Activate ):Erreur pointeur de sound-manager invalide !\n");
    return;
  }
  m_soundManager->SetNotifyScript(m_scriptHandle);
  m_soundNames.clear();
  // The items have to exist before the two clean-ups below, which compare the decor's sounds and
  // figure states with what this scene uses.
  CreateItems();
  // The decor keeps loaded only the sounds this scene's items use.
  std::map<std::string, std::string>& decorSounds = m_decor->GetSoundNames();
  for (auto it = decorSounds.begin(); it != decorSounds.end();) {
    if (m_soundNames.count(it->first) != 0) {
      ++it;
      continue;
    }
    m_soundManager->DestroySound(it->first.c_str());
    // erase returns the next valid iterator; advancing the erased one would be undefined.
    it = decorSounds.erase(it);
  }
  // insert leaves entries whose key is already present as they are, so sounds shared with the
  // previous scene keep their entry.
  decorSounds.insert(m_soundNames.begin(), m_soundNames.end());
  // The decor keeps the states of this scene's figures only.
  std::map<std::string, SpwSavedState>& states = m_decor->GetSpwStates();
  for (auto it = states.begin(); it != states.end();) {
    const bool kept = std::any_of(m_spwItems.begin(), m_spwItems.end(),
                                  [&](const CSpwSceneItem* item) { return item->GetEntityCode() == it->first; });
    it = kept ? std::next(it) : states.erase(it);
  }
  // States are restored after the pruning and before the script starts, so the script finds the
  // figures as they were left.
  for (CSpwSceneItem* item : m_spwItems) item->RestoreState(*m_decor);
  m_decor->StartAmbience();
  m_ambience.Start(m_soundManager);
  m_active = true;
  // The script is initialized last, when items, sounds and ambience are in place and IsActive()
  // already answers true.
  if (m_scriptManager != nullptr) m_scriptManager->InitializeScript(m_scriptHandle);
}

void CScene::UnActivate() {
  if (m_decor != nullptr) {
    // Figure states must be copied to the decor before DestroyItems deletes the figures;
    // RestoreState reads them back at a later activation.
    for (CSpwSceneItem* item : m_spwItems) item->SaveState(*m_decor);
  }
  // The ambience and the script are stopped while the sound manager pointer and the items still
  // exist; both are gone a few lines below.
  m_ambience.Stop(m_soundManager);
  if (m_scriptManager != nullptr) m_scriptManager->UnInitializeScript(m_scriptHandle);
  if (m_soundManager != nullptr) m_soundManager->SetNotifyScript(0);
  DestroyItems();
  m_soundManager = nullptr;
  m_active = false;
}

// Runs one frame in a fixed order: sort the figures, update the panoramas, settle the hover key
// with the other items, run the script, then update the ambience.
void CScene::Update(int gameTimeMs) {
  auto updateKinds = [&](bool panoramas) {
    for (std::unique_ptr<ItemLoadRecord>& record : m_records) {
      CItem* item = record->item;
      if (item == nullptr) {
        LogMessage("Erreur( CScene \\ Update ):Erreur pointeur d'item %s invalide !", record->itemName.c_str());
      } else if ((item->GetKind() == kItemWarp) == panoramas && item->GetKind() != kItemSpw) {
        item->Update(gameTimeMs);
      }
    }
  };
  auto updateFigures = [&](bool onFaces) {
    for (CSpwSceneItem* item : m_spwItems) {
      if (item->IsDrawnOnFaces() == onFaces) item->Update(gameTimeMs);
    }
  };
  CCore* core = GetCore();
  SortSpwItems();
  updateKinds(true);
  core->GetHoverKey().clear();
  // The first item that finds the mouse over it takes the hover key of this
  // frame: the figures in the faces, nearest first, then the items in stream
  // order, then the other figures.
  updateFigures(true);
  updateKinds(false);
  updateFigures(false);
  if (m_scriptManager != nullptr && m_scriptHandle != -1) {
    // The script receives the time since the last update: 1000 then 1016 gives 16. The first
    // update after activation gives 0, not the whole game time.
    m_scriptManager->ScriptUpdate(m_scriptHandle, m_lastUpdateTime == -1 ? 0 : uint32_t(gameTimeMs - m_lastUpdateTime));
  }
  // Copied after the script update, so during that update the last hover key still holds the
  // previous frame's value.
  core->GetLastHoverKey() = core->GetHoverKey();
  m_ambience.Update(m_soundManager, gameTimeMs);
  m_lastUpdateTime = gameTimeMs;
}

// Only stores the viewpoint; the drawing happens in Draw. Calling it again replaces the eye and
// the pitch.
void CScene::ShowScene3D(const C3DVector& eye, float pitch) {
  m_showScene3D = true;
  m_scene3DEye = eye;
  m_scene3DPitch = pitch;
}

// One frame of the renderer with the scene's own lights only.
void CScene::DrawScene3D() {
  CRenderer3D* renderer = GetCore()->GetRenderer();
  CScene3D* scene = renderer != nullptr && m_decor != nullptr ? renderer->FindScene(m_decor->GetDbName()) : nullptr;
  if (scene == nullptr) return;
  // A half turn about x looks down -z with y up; less of one looks lower.
  const float kHalfTurn = 3.14159265f;
  scene->camera.Frame().SetPosition(CFrame3D::Root(), m_scene3DEye);
  scene->camera.Frame().SetRotation(CFrame3D::Root(), CQuaternion(C3DVector(1, 0, 0), kHalfTurn - m_scene3DPitch));
  // The 3D device's depth still holds the last frame's room: without this
  // the room would be hidden behind itself from the second frame on. The
  // software frame starts its own depth afresh.
  CDirectDrawWindow* window = GetCore()->GetWindow();
  if (renderer->IsHardware() && window != nullptr) window->Clear(0, true);
  renderer->BeginFrame();
  // Lights left in the drawer by other users are removed before the scene's own are added.
  renderer->ActiveDrawer().ClearLights();
  scene->AddLightsToPipeline();
  scene->DrawMeshNodes(0);
  renderer->EndFrame();
}

// Paints back to front: the view, the 3D scene over it, the figures from farthest to nearest, then
// the remaining items on top. The reverse walk relies on the nearest-first order made by
// SortSpwItems.
void CScene::Draw() {
  if (m_viewItem != nullptr) m_viewItem->OnPaint();
  if (m_showScene3D) DrawScene3D();
  for (auto it = m_spwItems.rbegin(); it != m_spwItems.rend(); ++it) {
    (*it)->Invalidate();
    (*it)->OnPaint();
  }
  for (CItem* item : m_otherItems) item->OnPaint();
}

void CScene::SortSpwItems() {
  const C3DVector camera = GetViewFrame()->GetPosition(CFrame3D::Root());
  const auto distance = [&](const CSpwSceneItem* item) {
    const C3DVector d = item->GetWorldPosition() - camera;
    // The squared distance orders the figures just as the distance would, without a square root:
    // an offset of (3, 4, 0) gives 25.
    return d.x * d.x + d.y * d.y + d.z * d.z;
  };
  // A stable sort keeps figures at equal distance in their previous order, so they do not swap
  // places from frame to frame.
  std::stable_sort(m_spwItems.begin(), m_spwItems.end(),
                   [&](const CSpwSceneItem* a, const CSpwSceneItem* b) { return distance(a) < distance(b); });
}

void CScene::PaintSpwItems(bool onFaces) {
  for (auto it = m_spwItems.rbegin(); it != m_spwItems.rend(); ++it) {
    if ((*it)->IsDrawnOnFaces() == onFaces) (*it)->OnPaint();
  }
}

void CScene::Refresh() {
  for (std::unique_ptr<ItemLoadRecord>& record : m_records) {
    if (record->item != nullptr) {
      record->item->Refresh();
    } else {
      LogMessage("Erreur( CScene \\ Refresh ):Erreur pointeur de warp invalide !\n");
    }
  }
}

bool CScene::View(const std::string&, int) { return true; }

CFrame3D* CScene::GetViewFrame() {
  // One identity frame is shared by all scenes that use this version, so callers must not change
  // it. Distances in SortSpwItems are then measured from the origin.
  static CFrame3D identity;
  return &identity;
}

// The parts come from virtual methods. The versions in this class leave position and rotation
// untouched, so the caller should pass initialized values; the field of view is then 0.
void CScene::GetCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView) {
  GetCameraPosition(position);
  fieldOfView = GetCameraFov();
  GetCameraRotation(rotation);
}

// Searches live figures only, so nothing is found while the scene is inactive. With duplicate
// names the first in the current order wins, which after a sort is the nearest.
CSpwSceneItem* CScene::FindSpwItem(const std::string& name) const {
  const auto found = std::find_if(m_spwItems.begin(), m_spwItems.end(),
                                  [&](const CSpwSceneItem* item) { return item->GetName() == name; });
  return found == m_spwItems.end() ? nullptr : *found;
}

bool CScene::PlayAnimSprite(const std::string& item, const std::string& animation, int frame) {
  CSpwSceneItem* figure = FindSpwItem(item);
  if (figure == nullptr) {
    LogMessage("Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (%s %s) !\n", item.c_str(),
               animation.c_str());
    return false;
  }
  figure->PlayAnim(animation, frame, true);
  return true;
}

int CScene::StopAnimSprite(const std::string& item) {
  CSpwSceneItem* figure = FindSpwItem(item);
  if (figure == nullptr) {
    LogMessage("Erreur( CScene \\ StopAnimSprite ):Erreur Animation introuvable !\n");
    return -1;
  }
  return figure->StopAnimAndNotify();
}

bool CScene::PauseAnimSprite(const std::string& item, bool pause) {
  CSpwSceneItem* figure = FindSpwItem(item);
  if (figure == nullptr) {
    LogMessage("Erreur( CScene \\ PauseAnimSprite ):Erreur Animation introuvable !\n");
    return false;
  }
  figure->SetPaused(pause);
  return true;
}

CItem* CScene::FindItemPtr(const std::string& name) const {
  if (CSpwSceneItem* figure = FindSpwItem(name)) return figure;
  if (m_viewItem != nullptr && m_viewItem->GetName() == name) return m_viewItem;
  const auto found =
      std::find_if(m_otherItems.begin(), m_otherItems.end(), [&](const CItem* item) { return item->GetName() == name; });
  return found == m_otherItems.end() ? nullptr : *found;
}

CItem* CScene::FindView(const std::string& name) const {
  const auto found = m_views.find(name);
  return found == m_views.end() ? nullptr : found->second;
}

void CScene::UpdateSounds() {
  if (m_soundManager == nullptr) return;
  // The time is computed afresh rather than taken from Update, so sounds can be kept going outside
  // the regular frame.
  const int time = GetCore()->ComputeGameTime();
  m_soundManager->Update(time);
  m_ambience.Update(m_soundManager, time);
}
