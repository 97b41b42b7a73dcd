/*
 * Gives every screen item its shared behaviour: its box, update clock and script events, plus the
 * table that turns a kind name in a level stream into loaded data. AddLoader fills that table.
 * Create then reads one record, looks its kind up and runs the loader, leaving the creater in the
 * record for the scene to call later. Destroyer finds the same entry again to dispose of the data.
 */
#include "scene/Item.h"

#include <map>

#include "base/Log.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "scene/ItemRegistry.h"
#include "scene/LevelStream.h"
#include "script/ScriptManager.h"

namespace {

struct LoaderEntry {
  CItem::Loader loader = nullptr;
  CItem::Creater creater = nullptr;
  CItem::DataDestroyer destroyer = nullptr;
  uint32_t dataSize = 0;
};

// Built on the first call, so a kind can register from a static initialiser in any other source
// file.
std::map<std::string, LoaderEntry>& Loaders() {
  static std::map<std::string, LoaderEntry> loaders;
  return loaders;
}

}  // namespace

// The name is still empty here, so the registry record starts without one.
CItem::CItem(int kind) : m_kind(kind) { CItemRegistry::Add(this); }

// The qualified call reaches only the base version: by now the derived part is gone, so a derived
// class must free its own resources itself.
CItem::~CItem() { CItem::Release(); }

bool CItem::Init(const std::string& name, float x, float y, float width, float height) {
  m_name = name;
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  UpdateBox();
  // Init resets the target to the back buffer, so SetDrawSurface lasts only when called
  // afterwards.
  m_drawSurface = &CDirectDrawWindow::BackSurface;
  return true;
}

// Keeps the name, which CJpegItem::Refresh needs to rebuild the item, but zeroes the position,
// which its PreRefresh therefore saves first.
void CItem::Release() {
  m_lastUpdateTime = -1;
  m_updateDelta = 0;
  m_width = m_height = 0;
  m_x = m_y = 0;
}

int CItem::Update(int gameTimeMs) {
  const int previous = m_lastUpdateTime;
  // The first call has no earlier time, so its delta is 0. With calls at 1000 and 1016, both
  // return 1000 and the second sets a delta of 16.
  m_updateDelta = previous == -1 ? 0 : gameTimeMs - previous;
  m_lastUpdateTime = gameTimeMs;
  return previous == -1 ? gameTimeMs : previous;
}

bool CItem::HitTest(float x, float y) {
  if (!m_visible || !m_enabled) return false;
  return m_left <= x && x <= m_right && m_top <= y && y <= m_bottom;
}

void CItem::SetPosition(float x, float y) {
  m_x = x;
  m_y = y;
  UpdateBox();
}

void CItem::SetSize(float width, float height) {
  m_width = width;
  m_height = height;
  UpdateBox();
}

void CItem::UpdateBox() {
  m_left = m_x;
  m_right = m_x + m_width;
  m_top = m_y;
  m_bottom = m_y + m_height;
}

bool CItem::NotifyEvent(const char* event, void* data, int value) {
  if (!m_notify) return false;
  CScriptManager* scripts = GetCore()->GetScriptManager();
  if (scripts == nullptr) return false;
  scripts->AddEvent(m_scriptHandle, m_name.c_str(), event, data, value);
  return true;
}

bool CItem::AddLoader(const std::string& kindName, Loader loader, Creater creater, DataDestroyer destroyer,
                      uint32_t dataSize) {
  // try_emplace leaves an existing entry untouched, so the first registration of a name wins.
  auto [entry, added] = Loaders().try_emplace(kindName, LoaderEntry{loader, creater, destroyer, dataSize});
  if (!added) LogMessage("Erreur( CItem \\ AddLoader ) : Erreur loader item %s existant !", kindName.c_str());
  return added;
}

bool CItem::Create(int handle, ItemLoadRecord& record) {
  if (Loaders().empty()) {
    LogMessage("Erreur( CItem \\ Create ) : Aucun loader de disponible !\n");
    return false;
  }
  if (!LevelStream::ReadString(handle, record.itemName) || !LevelStream::ReadString(handle, record.kindName) ||
      !LevelStream::ReadU32(handle, record.dataSize))
    return false;
  const auto found = Loaders().find(record.kindName);
  if (found == Loaders().end()) {
    LogMessage("Erreur( CItem \\ Create ) : Erreur loader item %s introuvable !", record.kindName.c_str());
    // The size comes from the stream, so it is compared with what is left before it is cast and
    // used to seek. Either way the result is false, as no item was loaded.
    if (record.dataSize > LevelStream::Remaining(handle)) return false;
    GetCore()->GetFileManager().Seek(handle, int(record.dataSize), 1);
    return false;
  }
  // Set before the loader runs, so a filled creater does not prove success; only the return value
  // does.
  record.creater = found->second.creater;
  return found->second.loader != nullptr && found->second.loader(handle, &record.data);
}

void CItem::Destroyer(const std::string& kindName, void* data, void* scene) {
  const auto found = Loaders().find(kindName);
  if (found == Loaders().end()) {
    LogMessage("Erreur( CItem \\ Destroyer ) : Erreur loader item %s introuvable !", kindName.c_str());
  } else if (found->second.destroyer == nullptr) {
    LogMessage("Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item %s invalide !", kindName.c_str());
  } else {
    found->second.destroyer(data, scene);
  }
}

bool CItem::IsLoaderRegistered(const std::string& kindName) { return Loaders().count(kindName) != 0; }

void CItem::ClearLoaders() { Loaders().clear(); }

const char* CItem::GetKindName(int kind) {
  static const char* const kNames[] = {
      "Button", "Button2", "Flare", "JPEG",  "Keyboard Receiver", "Link Text", "List Box",
      "Save",   "Scroll",  "Slider", "Sprite", "Spw",             "Text",      "TGA",
      "Vertical Slider", "Video", "View", "Warp", "Zone", "FixedView", "3D"};
  // The table follows the order of ItemKind: 20 gives "3D", 21 and negative codes give "Unknown
  // kind".
  return kind >= 0 && kind < int(std::size(kNames)) ? kNames[kind] : "Unknown kind";
}
