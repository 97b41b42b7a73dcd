#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"
#include "scene/AmbienceList.h"
#include "scene/Item.h"
#include "script/ScriptObject.h"

class CDecor;
class CFrame3D;

// One viewpoint of a decor: a fixed picture (type 2) or a panorama (the
// other types, CWarpScene), with the item records read from the level
// stream, a script and an ambience. Its items exist only while it is
// active: activation makes them from their loaded data through their
// kinds' creaters, deactivation deletes them. Main thread only.
class CScene : public CScriptObject {
 public:
  enum class ReadResult { kRead, kRefused, kUnreadable };
  // Reads one scene record. kRefused: the record was read whole but the
  // scene could not be made (its script does not load), so the stream goes
  // on; kUnreadable: the stream cannot go on. `scene` is the new scene, or
  // null, owned by the caller.
  static ReadResult Create(int handle, std::string& name, CScene*& scene, CDecor* decor);

  CScene();
  ~CScene() override;

  // Stores the name and script (loading the script), the decor and the
  // volume as the script object's priority.
  virtual bool Create(CDecor* decor, const std::string& name, const std::string& script, float volume);
  using CScriptObject::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void Refresh() override;
  void Reload() override {}
  void PlayAnimSprite() override {}
  void StopAnimSprite() override {}
  void PauseAnimSprite() override {}
  // The sprite-world item of that name plays, stops or pauses; a missing
  // item is logged (false, -1, false).
  bool PlayAnimSprite(const std::string& item, const std::string& animation, int frame);
  int StopAnimSprite(const std::string& item);
  bool PauseAnimSprite(const std::string& item, bool pause);

  virtual void Activate();
  virtual void UnActivate();
  virtual bool IsActive() const { return m_active; }
  // Turns a panorama to one of its views; a fixed view has none to turn to.
  virtual bool View(const std::string& viewName, int smooth);
  virtual CFrame3D* GetViewFrame();
  virtual bool IsViewStable() const { return true; }
  virtual void SetCamera(const CQuaternion&, const C3DVector&, float) {}
  virtual void GetCameraPosition(C3DVector&) {}
  virtual float GetCameraFov() { return 0.0f; }
  virtual void GetCameraRotation(CQuaternion&) {}
  void GetCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView);

  // Appends a record (owned from then on); false for null.
  bool AddItem(ItemLoadRecord* record);
  bool CreateItems();
  void DestroyItems();
  // By exact name: the sprite-world items, the view item, then the other items.
  CItem* FindItemPtr(const std::string& name) const;
  CSceneItem* GetViewItem() const { return m_viewItem; }
  // The fixed view or panorama that creaters make registers itself here.
  void SetViewItem(CSceneItem* item) { m_viewItem = item; }
  CItem* FindView(const std::string& name) const;
  const std::vector<CSpwSceneItem*>& GetSpwItems() const { return m_spwItems; }
  // Nearest to the panorama's camera first.
  void SortSpwItems();
  CSpwSceneItem* FindSpwItem(const std::string& name) const;
  void UpdateSounds();

  // Draws the decor's 3D scene over the view, seen from eye (scene units)
  // towards -z, the scene's y up, tilted down by pitch radians.
  void ShowScene3D(const C3DVector& eye, float pitch);

  int GetType() const { return m_type; }
  // What the scene's last activation read, in bytes: its sprites' files, and
  // everything else (pictures, panorama faces, scripts, sounds).
  uint32_t GetSceneBytes() const { return m_sceneBytes; }
  uint32_t GetSpriteBytes() const { return m_spriteBytes; }
  CDecor* GetDecor() const { return m_decor; }
  size_t GetRecordCount() const { return m_records.size(); }
  // Names of the 3D sounds this scene's items keep in the decor's sound manager.
  std::map<std::string, std::string>& GetSoundNames() { return m_soundNames; }

 protected:
  // Deletes every item and every loaded record.
  void EndItems();
  // Makes the items, keeps the decor's sounds and figure states of this
  // scene only, starts the ambiences and the script.
  void ActivateItems();
  // Every sprite-world item painted into the faces (or not), farthest first.
  void PaintSpwItems(bool onFaces);
  void DrawScene3D();

  std::vector<std::unique_ptr<ItemLoadRecord>> m_records;
  std::vector<CSpwSceneItem*> m_spwItems;
  std::vector<CItem*> m_otherItems;
  std::map<std::string, CItem*> m_views;
  std::map<std::string, std::string> m_soundNames;
  int m_type = 2;
  CDecor* m_decor = nullptr;
  CSceneItem* m_viewItem = nullptr;
  int m_lastUpdateTime = -1;
  bool m_active = false;
  AmbienceList m_ambience;
  bool m_showScene3D = false;
  uint32_t m_sceneBytes = 0;
  uint32_t m_spriteBytes = 0;
  C3DVector m_scene3DEye;
  float m_scene3DPitch = 0.0f;
};
