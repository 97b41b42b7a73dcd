#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"

class CDecor;
class CFrame3D;
class CSurface;

// Level-stream item kinds, by the code every item carries.
enum ItemKind {
  kItemButton = 0,
  kItemButton2 = 1,
  kItemFlare = 2,
  kItemJpeg = 3,
  kItemKeyboardReceiver = 4,
  kItemLinkText = 5,
  kItemListBox = 6,
  kItemSave = 7,
  kItemScroll = 8,
  kItemSlider = 9,
  kItemSprite = 10,
  kItemSpw = 11,
  kItemText = 12,
  kItemTga = 13,
  kItemVerticalSlider = 14,
  kItemVideo = 15,
  kItemView = 16,
  kItemWarp = 17,
  kItemZone = 18,
  kItemFixedView = 19,
  kItem3D = 20,
};

class CItem;

// What a level stream says of one item; the scene that owns it creates the
// item from the loaded data when it is activated.
struct ItemLoadRecord {
  using Creater = CItem* (*)(void* data, void* scene);
  std::string itemName;
  Creater creater = nullptr;
  void* data = nullptr;
  uint32_t dataSize = 0;
  std::string kindName;
  CItem* item = nullptr;
};

// The base of everything a screen or a scene shows and that reacts to the
// mouse. Positions and sizes are fractions of the screen. Every item enters
// the core's item registry when it is constructed. Main thread only.
class CItem {
 public:
  using Loader = bool (*)(int handle, void** data);
  using Creater = ItemLoadRecord::Creater;
  using DataDestroyer = void (*)(void* data, void* scene);

  explicit CItem(int kind);
  virtual ~CItem();
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  virtual bool Init(const std::string& name, float x, float y, float width, float height);
  virtual void Release();
  virtual void OnPaint() {}
  // Returns the previous update time (the given time on the first call).
  virtual int Update(int gameTimeMs);
  // Closed bounds; a hidden or disabled item is never hit.
  virtual bool HitTest(float x, float y);
  virtual void Invalidate() {}
  virtual void SetPosition(float x, float y);
  virtual void SetSize(float width, float height);
  virtual float GetX() const { return m_x; }
  virtual float GetY() const { return m_y; }
  virtual float GetWidth() const { return m_width; }
  virtual float GetHeight() const { return m_height; }
  virtual float GetMaxWidth() const { return GetWidth(); }
  virtual float GetMaxHeight() const { return GetHeight(); }
  // Around a rebuild of the display: items drop and recreate their surfaces.
  virtual void PreRefresh() {}
  virtual void Refresh() {}
  virtual void SetVisible(bool visible) { m_visible = visible; }

  const std::string& GetName() const { return m_name; }
  int GetKind() const { return m_kind; }
  bool IsVisible() const { return m_visible; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  int GetScriptHandle() const { return m_scriptHandle; }
  void SetScriptHandle(int handle) { m_scriptHandle = handle; }
  void SetNotify(bool on, void* data) {
    m_notify = on;
    m_notifyData = data;
  }
  bool IsNotifying() const { return m_notify; }
  void* GetNotifyData() const { return m_notifyData; }
  int GetUpdateDelta() const { return m_updateDelta; }
  int GetLastUpdateTime() const { return m_lastUpdateTime; }
  CSurface* GetDrawSurface() const { return m_drawSurface; }
  void SetDrawSurface(CSurface* surface) { m_drawSurface = surface; }
  // Queues the event for the item's script; false while notifying is off.
  bool NotifyEvent(const char* event, void* data, int value);
  // Three text ids the scripts give an object (its name, its description
  // and its hint); -1 until given.
  void SetDescriptionIds(int nameId, int descriptionId, int hintId) {
    m_descriptionIds[0] = nameId;
    m_descriptionIds[1] = descriptionId;
    m_descriptionIds[2] = hintId;
  }
  int GetDescriptionId(int index) const { return index >= 0 && index < 3 ? m_descriptionIds[index] : -1; }

  // The loader registry of the kinds a level stream may hold.
  static bool AddLoader(const std::string& kindName, Loader loader, Creater creater, DataDestroyer destroyer,
                        uint32_t dataSize);
  // Reads one item record from an open level stream and runs its kind's
  // loader; an unknown kind is skipped by its data size.
  static bool Create(int handle, ItemLoadRecord& record);
  static void Destroyer(const std::string& kindName, void* data, void* scene);
  static bool IsLoaderRegistered(const std::string& kindName);
  // Empties the registry (tests).
  static void ClearLoaders();
  static const char* GetKindName(int kind);

 protected:
  void UpdateBox();

  CSurface* m_drawSurface = nullptr;
  int m_lastUpdateTime = -1;
  int m_updateDelta = 0;
  float m_width = 0, m_height = 0;
  float m_x = 0, m_y = 0;
  std::string m_name;
  float m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_notify = false;
  int m_scriptHandle = -1;
  void* m_notifyData = nullptr;
  int m_descriptionIds[3] = {-1, -1, -1};

 private:
  int m_kind;
};

// The item once its Create with those arguments has passed; null (the item
// deleted) when Create fails, so that the caller goes on without it.
template <class Item, class... Arguments>
std::unique_ptr<Item> CreatedItem(std::unique_ptr<Item> item, Arguments&&... arguments) {
  if (item == nullptr || !item->Create(std::forward<Arguments>(arguments)...)) return nullptr;
  return item;
}

// A new item of that class, created as CreatedItem says.
template <class Item, class... Arguments>
std::unique_ptr<Item> MakeItem(Arguments&&... arguments) {
  return CreatedItem(std::make_unique<Item>(), std::forward<Arguments>(arguments)...);
}

// Releases and deletes an item that another item owns as one of its parts.
template <class Part>
void DeleteItemPart(Part*& part) {
  if (part == nullptr) return;
  part->Release();
  delete part;
  part = nullptr;
}

// A named pose a panorama turns to.
struct CWarpView {
  std::string name;
  std::string secondName;
  CQuaternion rotation;
  C3DVector position;
  float fieldOfView = 0;  // radians
  uint32_t words[3] = {0, 0, 1};
};

// The base of the items that can be a scene's background view.
class CSceneItem : public CItem {
 public:
  using CItem::CItem;
  // Turns the view to the pose, over time or at once; a view that cannot
  // turn answers false.
  virtual bool SetView(const CWarpView& /*view*/, bool /*smooth*/) { return false; }
  // False while a smooth turn runs.
  virtual bool IsViewStable() const { return true; }
  // The panorama's view camera node; null for a fixed view.
  virtual CFrame3D* GetViewFrame() { return nullptr; }
  // Puts the view at a pose at once, its position aside.
  virtual void SetCamera(const CQuaternion& /*rotation*/, const C3DVector& /*position*/, float /*fieldOfView*/) {}
  virtual bool GetCameraPosition(C3DVector& /*position*/) { return false; }
  virtual float GetCameraFov() const { return 0; }
  // Before a frame is drawn: what the view sees of each panorama face.
  virtual void PrepareFrame() {}
  // Paints the view and the scene's figures (`paintFigures(onFaces)`) in
  // the order the view needs them.
  virtual void PaintWithFigures(const std::function<void(bool)>& paintFigures) {
    OnPaint();
    paintFigures(true);
    paintFigures(false);
  }
  // Around the figures painted into a software panorama's faces: keeps the
  // pixels under the marked tiles, then puts them back and clears the marks.
  virtual void SaveFaceTiles() {}
  virtual void RestoreFaceTiles() {}
  void Release() override = 0;
  void OnPaint() override = 0;
  int Update(int gameTimeMs) override = 0;
  bool HitTest(float x, float y) override = 0;
  void Refresh() override = 0;
};

// A sprite-world figure as its scene sees it: the scene sorts the figures by
// distance, draws those made for the panorama's faces between the face
// backup's save and restore, and keeps their animation state in the decor
// while the scene is left.
class CSpwSceneItem : public CItem {
 public:
  using CItem::CItem;
  virtual const C3DVector& GetWorldPosition() const = 0;
  // Made from a ".SPW" file: painted into the panorama's faces.
  virtual bool IsDrawnOnFaces() const = 0;
  // The first two characters and the fourth of the file's stem.
  virtual const std::string& GetEntityCode() const = 0;
  virtual void SaveState(CDecor& decor) = 0;
  virtual void RestoreState(CDecor& decor) = 0;
  virtual bool PlayAnim(const std::string& name, int frame, bool restart) = 0;
  virtual int StopAnimAndNotify() = 0;
  virtual void SetPaused(bool paused) = 0;
  // The node the figure moves along its track.
  virtual CFrame3D& GetNode() = 0;
};
