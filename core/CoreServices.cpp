// Services the core offers to scripts, items and screens: cursors, the
// script-created items, interfaces, mask, menu, print manager, sound
// managers and message boxes.
#include <algorithm>

#include "base/Log.h"
#include "core/Core.h"
#include "core/SoundManagers.h"
#include "platform/system/Messages.h"
#include "platform/system/Paths.h"
#include "save/PrintManager.h"
#include "scene/Interface.h"
#include "scene/Item.h"
#include "scene/Menu.h"
#include "scene/MsgBox.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/TgaItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

// Cursor sprites animate at this period (ms) and are made for this
// reference screen.
constexpr int kCursorFramePeriod = 66;
constexpr int kCursorReferenceWidth = 640;
constexpr int kCursorReferenceHeight = 480;
// The exit-zoom cursor stops on its last frame instead of looping.
const char* const kExitZoomCursor = "spr\\C_ExitZoom.SPR";
// Opaque magenta is transparent in the mask picture.
constexpr uint32_t kMaskColorKey = 0xFFFF00FF;

void IgnoreAnswer(int /*first*/, int /*button*/, int /*user*/) {}

}  // namespace

// ---- Cursors ----

bool CCore::AllocTabCursor() {
  FreeTabCursor();
  m_cursors.assign(kCursorSlots, CCursorSlot{});
  return true;
}

void CCore::FreeTabCursor() { m_cursors.clear(); }

bool CCore::Cursor(int slot, const std::string& spriteFile) {
  if (slot < 0 || slot >= static_cast<int>(m_cursors.size())) {
    LogMessage("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n");
    return false;
  }
  CItem* item = FindItem(spriteFile);
  if (item == nullptr) {
    CSprItem* sprite = CSprItem::Make();
    if (sprite == nullptr) return false;
    if (!sprite->Create(spriteFile, spriteFile, kCursorFramePeriod, 0.0f, 0.0f, kCursorReferenceWidth,
                        kCursorReferenceHeight, false, false)) {
      delete sprite;
      return false;
    }
    if (plat::EqualsNoCase(spriteFile, kExitZoomCursor)) sprite->looping = false;
    AddItem(sprite);
    item = sprite;
  }
  m_cursors[slot] = CCursorSlot{item, spriteFile};
  return true;
}

bool CCore::SetCursor(int slot) {
  if (m_curCursor == kDragCursor && !m_dragCursorReleased) return false;
  if (slot == m_curCursor || slot < 0 || slot >= static_cast<int>(m_cursors.size())) return false;
  if (m_cursors[slot].item == nullptr) return false;
  m_curCursor = slot;
  return true;
}

void CCore::SetDragCursor(CItem* item) {
  if (static_cast<int>(m_cursors.size()) <= kDragCursor) return;
  m_cursors[kDragCursor].item = item;
  if (item != nullptr) {
    m_curCursor = kDragCursor;
    m_dragCursorReleased = false;
  } else {
    m_curCursor = kDefaultCursor;
  }
}

CItem* CCore::GetCurCursor() const {
  const int slot = m_forcedCursor ? m_forcedCursorSlot : m_curCursor;
  return slot >= 0 && slot < static_cast<int>(m_cursors.size()) ? m_cursors[slot].item : nullptr;
}

CItem* CCore::FindCursor(const std::string& name) const {
  for (const CCursorSlot& slot : m_cursors) {
    if (slot.file == name) return slot.item;
  }
  return nullptr;
}

void CCore::ShowCursor(bool show) {
  m_cursorState.SetVisible(show);
  m_cursorState.SetHidden(!show);
  if (show) m_cursorReshown = true;
  if (m_curInterface != nullptr) m_curInterface->ShowDraggedItem(show);
  if (m_mainInterface != nullptr && m_mainInterface != m_curInterface) {
    m_mainInterface->ShowDraggedItem(show);
  }
  if (m_curInterface != nullptr) m_curInterface->ClearHoveredWidget();
}

void CCore::SetCursorItem(CItem* item, float xOffset, float yOffset) {
  m_cursorItem = item;
  m_cursorItemX = xOffset;
  m_cursorItemY = yOffset;
}

bool CCore::CenterView(bool mode) {
  m_centerView = m_centerViewAllowed && mode;
  return m_centerView;
}

// ---- Script-created items ----

void CCore::AddItem(CItem* item) {
  if (item != nullptr) m_items.push_back(item);
}

bool CCore::DeleteItem(CItem* item) {
  const auto found = std::find(m_items.begin(), m_items.end(), item);
  if (found == m_items.end()) return false;
  m_items.erase(found);
  ForgetItem(item);
  delete item;
  return true;
}

bool CCore::DestroyItemByName(const std::string& name) {
  const auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [&](const CItem* item) { return item->GetName() == name; });
  return found != m_items.end() && DeleteItem(*found);
}

void CCore::ForgetItem(const CItem* item) {
  // Cursor slots and the cursor attachment only point into the list; they
  // must not keep an item the list no longer holds.
  for (CCursorSlot& slot : m_cursors) {
    if (slot.item == item) slot.item = nullptr;
  }
  if (m_cursorItem == item) m_cursorItem = nullptr;
}

void CCore::DeleteItems() {
  std::vector<CItem*> items;
  items.swap(m_items);
  for (CItem* item : items) {
    ForgetItem(item);
    delete item;
  }
}

CItem* CCore::FindItem(const std::string& name) const {
  const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const CItem* item) {
    return plat::EqualsNoCase(item->GetName(), name);
  });
  return found == m_items.end() ? nullptr : *found;
}

CItem* CCore::FindAnyItem(const std::string& name) const {
  if (CItem* item = FindItem(name)) return item;
  CScene* scene = GetCurScenePtr();
  return scene != nullptr ? scene->FindItemPtr(name) : nullptr;
}

void CCore::PreRefreshItems() {
  for (CItem* item : m_items) item->PreRefresh();
}

void CCore::RefreshItems() {
  for (CItem* item : m_items) item->Refresh();
}

// ---- Interfaces and screens ----

void CCore::SetInterface(CInterface* interface) {
  m_curInterface = interface;
  if (interface != nullptr) interface->ShowDraggedItem(m_cursorState.IsVisible());
}

void CCore::PostRender(bool complete) {
  if (m_curInterface != nullptr) m_curInterface->PostRender(complete);
}

bool CCore::CreateMask(const std::string& file) {
  DestroyMask();
  CTgaItem* mask = CTgaItem::Make();
  if (mask == nullptr) {
    LogMessage("Erreur( CCore \\ CreateMask ) : Erreur allocation tga !\n");
    return false;
  }
  if (!mask->Create("Mask", file, nullptr, 0.0f, 0.0f, &kMaskColorKey)) {
    LogMessage("Erreur( CCore \\ CreateMask ) : Erreur creation tga !\n");
    delete mask;
    return false;
  }
  m_mask = mask;
  return true;
}

void CCore::DestroyMask() {
  if (m_mask == nullptr) return;
  m_mask->Release();
  delete m_mask;
  m_mask = nullptr;
}

bool CCore::BuildMenu() {
  StopAllSounds();
  StartTransition(25);
  if (m_menu == nullptr) m_menu = CMenu::Make();
  if (m_menu == nullptr) return false;
  if (!m_menu->Create("Menu", "scp\\BUILDMENU.scp", "", CScriptObject::kDefaultPriority)) {
    delete m_menu;
    m_menu = nullptr;
    return false;
  }
  GetScriptManager()->InitializeScript(m_menu->GetScriptHandle());
  return true;
}

void CCore::EndMenu() {
  if (m_menu != nullptr) m_menu->RequestEnd();
}

bool CCore::BuildPrintManager() {
  DestroyPrintManager();
  CPrintManager* printManager = CPrintManager::Make();
  if (printManager == nullptr) {
    LogMessage("Erreur( CCore \\ BuildPrintManager ) : Erreur allocation gestionaire d'impression !\n");
    return false;
  }
  if (!printManager->Create()) {
    LogMessage("Erreur( CCore \\ BuildPrintManager ) : Erreur creation gestionaire d'impression !\n");
    delete printManager;
    return false;
  }
  m_printManager = printManager;
  return true;
}

void CCore::DestroyPrintManager() {
  delete m_printManager;
  m_printManager = nullptr;
}

bool CCore::ShowMessageHBox(const char* background, int textId, bool a, bool b, int ownerScript) {
  if (background != nullptr) CMsgBox::SetBackgroundFile(background);
  return m_curInterface != nullptr &&
         m_curInterface->ShowMessageHBox(1, a && b ? 1 : 0, textId, 0.7f, 0.2f, IgnoreAnswer, 0, ownerScript);
}

bool CCore::ShowMessageTBox(const char* background, const std::string& text, bool a, bool b, int ownerScript) {
  if (background != nullptr) CMsgBox::SetBackgroundFile(background);
  return m_curInterface != nullptr &&
         m_curInterface->ShowMessageTBox(1, a && b ? 1 : 0, text, 0.7f, 0.2f, IgnoreAnswer, 0, ownerScript);
}

void CCore::CloseMessageBox() {
  if (m_curInterface != nullptr) m_curInterface->CloseMessageBox();
}

const char* CCore::InterfaceCommand(const std::string& name, const std::string& arguments) {
  return m_curInterface != nullptr ? m_curInterface->Command(name, arguments) : nullptr;
}

bool CCore::RecreateMainInterface() { return m_mainInterface == nullptr || m_mainInterface->ReInit(); }

void CCore::OnItemEvent(int /*scriptHandle*/, const std::string& /*item*/, const std::string& event,
                        void* /*data*/, int value) {
  if (event == "SetCursor") SetCursor(value);
}

// The input task sees the quit message and ends the application.
void CCore::PostQuitMessage(const char* origin) { plat::PostQuitMessage(0, origin); }

// ---- Sound managers ----

CSoundManagerEx* CCore::GetSoundManager() const { return m_soundManagers->GetOwn(); }

void CCore::SetSoundManager(CSoundManagerEx* manager) {
  m_soundManagers->SetOwn(std::unique_ptr<CSoundManagerEx>(manager));
}

void CCore::RegisterSoundManager(CSoundManagerEx* manager) { m_soundManagers->Register(manager); }

bool CCore::UnRegisterSoundManager(CSoundManagerEx* manager) { return m_soundManagers->UnRegister(manager); }

void CCore::SetVolumeSfx(float volume) { m_soundManagers->SetVolumeSfx(volume); }

void CCore::SetVolumeVoice(float volume) { m_soundManagers->SetVolumeVoice(volume); }

void CCore::SetVolumeAmbient(float volume) { m_soundManagers->SetVolumeAmbient(volume); }

void CCore::SetVolumeSfx3d(float volume) { m_soundManagers->SetVolumeSfx3d(volume); }

bool CCore::StopAllSounds() {
  m_soundManagers->StopAllSounds();
  return true;
}
