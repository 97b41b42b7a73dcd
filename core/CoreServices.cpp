// Services the core offers to scripts, items and screens: cursors, the
// script-created items, interfaces, mask, menu, print manager, sound
// managers and message boxes.
#include <algorithm>

#include "base/Log.h"
#include "core/Core.h"
#include "core/CursorTable.h"
#include "core/ItemList.h"
#include "core/SoundManagers.h"
#include "display/InputDispatch.h"
#include "panorama/SpwItem.h"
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

// For message boxes whose answer nobody waits for.
void IgnoreAnswer(int /*first*/, int /*button*/, int /*user*/) {}

}  // namespace

// ---- Cursors ----

bool CCore::AllocTabCursor() { return m_cursorTable->Allocate(); }

// Only the slots go; their items stay in the item list, which owns them.
void CCore::FreeTabCursor() { m_cursorTable->Free(); }

// Puts the sprite of a file into a slot. The sprite is created under its file name, so a later
// call for the same file can find it in the item list, and several slots can then share one item.
// The slot changes only when an item is at hand; on failure it keeps what it had.
bool CCore::Cursor(int slot, const std::string& spriteFile) {
  if (!m_cursorTable->IsSlot(slot)) {
    LogMessage("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n");
    return false;
  }
  CItem* item = FindItem(spriteFile);
  if (item == nullptr) {
    CSprItem* sprite = CSprItem::Make();
    if (sprite == nullptr) return false;
    if (!sprite->Create(spriteFile, spriteFile, kCursorFramePeriod, 0.0f, 0.0f, kCursorReferenceWidth,
                        kCursorReferenceHeight, false, false)) {
      // Not in the item list yet, so nothing else would delete it. After AddItem the list is the
      // owner.
      delete sprite;
      return false;
    }
    if (plat::EqualsNoCase(spriteFile, kExitZoomCursor)) sprite->looping = false;
    AddItem(sprite);
    item = sprite;
  }
  m_cursorTable->Fill(slot, item, spriteFile);
  return true;
}

bool CCore::SetCursor(int slot) { return m_cursorTable->Select(slot); }

void CCore::SetDragCursor(CItem* item) { m_cursorTable->SetDrag(item); }

void CCore::ReleaseCursor() { m_cursorTable->Release(); }

CItem* CCore::GetCurCursor() const { return m_cursorTable->GetCurrent(); }

CItem* CCore::FindCursor(const std::string& name) const { return m_cursorTable->Find(name); }

CItem* CCore::GetCursorSlotItem(int slot) const { return m_cursorTable->GetSlotItem(slot); }

int CCore::GetCurCursorSlot() const { return m_cursorTable->GetCurrentSlot(); }

void CCore::SetForcedCursor(bool on) { m_cursorTable->SetForced(on); }

// Sets both the visible and the hidden flag, since they are stored separately, and passes the
// state on to the interfaces so that a dragged item appears and vanishes with the cursor. The main
// interface is told on its own only when it is not also the current one, so no interface is told
// twice. The hover is cleared whether the cursor is shown or hidden.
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

void CCore::EnableFigures(bool enabled) { CSpwItem::EnableAll(enabled); }

// The input task's pointer goes to the middle of the screen.
void CCore::CenterMouse() { MousePosition = CPoint(GetScreenWidth() / 2, GetScreenHeight() / 2); }

void CCore::SetCursorItem(CItem* item, float xOffset, float yOffset) {
  m_cursorTable->SetItem(item, xOffset, yOffset);
}

void CCore::ClearCursorItem() { m_cursorTable->ClearItem(); }

CItem* CCore::GetCursorItem() const { return m_cursorTable->GetItem(); }

// Returns the state now in force, not the one asked for: while centering is not allowed, asking
// for true gives false.
bool CCore::CenterView(bool mode) {
  m_centerView = m_centerViewAllowed && mode;
  return m_centerView;
}

// ---- Script-created items ----

void CCore::AddItem(CItem* item) { m_items->Add(item); }

// The unique_ptr keeps the item alive until the function returns, so the cursor table drops its
// pointers before the destructor runs. An item the list does not hold gives false, and the cursor
// table is left alone.
bool CCore::DeleteItem(CItem* item) {
  std::unique_ptr<CItem> removed = m_items->Remove(item);
  if (removed == nullptr) return false;
  m_cursorTable->Forget(item);
  return true;
}

bool CCore::DestroyItemByName(const std::string& name) {
  CItem* item = m_items->FindExact(name);
  return item != nullptr && DeleteItem(item);
}

void CCore::DeleteItems() {
  // The list gives up its items first. Each one is then forgotten by the cursor table before it is
  // destroyed, so no slot points at a dead item in between.
  for (std::unique_ptr<CItem>& item : m_items->RemoveAll()) {
    m_cursorTable->Forget(item.get());
    item.reset();
  }
}

CItem* CCore::FindItem(const std::string& name) const { return m_items->Find(name); }

// Script-created items come before those of the scene: when both have the name, the scene is not
// searched. Null when neither has it or no scene is current.
CItem* CCore::FindAnyItem(const std::string& name) const {
  if (CItem* item = FindItem(name)) return item;
  CScene* scene = GetCurScenePtr();
  return scene != nullptr ? scene->FindItemPtr(name) : nullptr;
}

size_t CCore::GetItemCount() const { return m_items->GetItems().size(); }

const std::vector<CItem*>& CCore::GetItems() const { return m_items->GetItems(); }

void CCore::PreRefreshItems() { m_items->PreRefresh(); }

void CCore::RefreshItems() { m_items->Refresh(); }

// ---- Interfaces and screens ----

void CCore::SetInterface(CInterface* interface) {
  // The core keeps a plain pointer and deletes nothing here. Null is allowed and means that no
  // interface is current; message boxes and interface commands then answer false or null.
  m_curInterface = interface;
  if (interface != nullptr) interface->ShowDraggedItem(m_cursorState.IsVisible());
}

void CCore::PostRender(bool complete) {
  if (m_curInterface != nullptr) m_curInterface->PostRender(complete);
}

// The old mask goes before the new one is tried, so a failure leaves the core with no mask at all.
// m_mask is set only after Create has succeeded and so never points at a half-made item.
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
  // Cleared so that a second call, such as the one at the start of CreateMask, finds nothing to
  // release.
  m_mask = nullptr;
}

// The sounds stop and the transition starts before the menu is made, so both have happened even
// when this returns false. An existing menu object is used again and gets another Create. If
// Create fails, the object is deleted and the pointer cleared, so that the next call makes a fresh
// one.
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
  // Comes after Create has succeeded, since the script handle is read from the menu.
  GetScriptManager()->InitializeScript(m_menu->GetScriptHandle());
  return true;
}

void CCore::EndMenu() {
  // Only a request: the menu object and m_menu stay as they are here.
  if (m_menu != nullptr) m_menu->RequestEnd();
}

// As with the mask, the old manager goes first and the new one is stored only once it is complete,
// so a failure leaves none.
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

// Shows a text by its number. The background is set on the CMsgBox class and not on one box, and
// before the interface is checked, so it stays set even when no box opens; null keeps the earlier
// one. The second argument is 1 only when both a and b are true: a without b gives 0.
bool CCore::ShowMessageHBox(const char* background, int textId, bool a, bool b, int ownerScript) {
  if (background != nullptr) CMsgBox::SetBackgroundFile(background);
  return m_curInterface != nullptr &&
         m_curInterface->ShowMessageHBox(1, a && b ? 1 : 0, textId, 0.7f, 0.2f, IgnoreAnswer, 0, ownerScript);
}

// Same rules as ShowMessageHBox, but the text itself is passed instead of its number.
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

// Having no main interface counts as success, since there is nothing to initialize again.
bool CCore::RecreateMainInterface() { return m_mainInterface == nullptr || m_mainInterface->ReInit(); }

void CCore::OnItemEvent(int /*scriptHandle*/, const std::string& /*item*/, const std::string& event,
                        void* /*data*/, int value) {
  // The event's value is the slot number. The result of SetCursor is dropped, so a refused slot,
  // such as an empty one, leaves the cursor as it was without a message. Other events have no
  // effect here.
  if (event == "SetCursor") SetCursor(value);
}

// The input task sees the quit message and ends the application.
void CCore::PostQuitMessage(const char* origin, int exitCode) { plat::PostQuitMessage(exitCode, origin); }

// ---- Sound managers ----

CSoundManagerEx* CCore::GetSoundManager() const { return m_soundManagers->GetOwn(); }

// Takes ownership of the raw pointer: the caller must not delete it afterwards.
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
