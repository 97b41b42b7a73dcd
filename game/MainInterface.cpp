#include "game/MainInterface.h"

#include "core/CoreObject.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "scene/Item.h"
#include "script/ScriptManager.h"
#include "text/FontSet.h"

namespace {

constexpr uint8_t kScanEscape = 0x01;
constexpr unsigned char kTitleFont = 2;
constexpr uint32_t kTitleColour = 0xFFFFFFFFu;

}  // namespace

bool CMainInterface::Create(const std::string& scriptFile) {
  if (!CScriptObject::Create("Interface", scriptFile.c_str(), kDefaultPriority)) return false;
  m_screenWidth = GetCore()->GetScreenWidth();
  m_screenHeight = GetCore()->GetScreenHeight();
  return true;
}

bool CMainInterface::PostCreate(const std::string&) {
  return m_scriptManager != nullptr && m_scriptManager->InitializeScript(m_scriptHandle);
}

void CMainInterface::SetScreenSize(int width, int height) {
  m_screenWidth = width;
  m_screenHeight = height;
}

void CMainInterface::Refresh() { SetScreenSize(GetCore()->GetScreenWidth(), GetCore()->GetScreenHeight()); }

void CMainInterface::Update(int gameTimeMs) {
  if (m_scriptManager == nullptr) return;
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  NotifyPresses();
  ForEachScreenItem([gameTimeMs](CItem& item) { item.Update(gameTimeMs); });
}

// The items the scripts made, but the cursors: the core moves and draws those.
template <typename Act>
void CMainInterface::ForEachScreenItem(Act act) {
  CCore* core = GetCore();
  for (CItem* item : core->GetItems()) {
    if (core->FindCursor(item->GetName()) != item) act(*item);
  }
}

// Each key and button is taken on its press, once, whatever the keyboard's
// repeat does: Escape as "Esc", any other key as "Key" with its scan code,
// the mouse buttons as "Clic" with the buttons that went down.
void CMainInterface::NotifyPresses() {
  for (size_t scan = 0; scan < m_keysWereDown.size(); ++scan) {
    const bool down = KeyState[scan] != 0;
    if (down && !m_keysWereDown[scan]) {
      const bool escape = scan == kScanEscape;
      m_scriptManager->AddEvent(m_scriptHandle, "Keyboard", escape ? "Esc" : "Key", nullptr, escape ? 0 : int(scan));
    }
    m_keysWereDown[scan] = down;
  }
  const uint32_t pressed = MouseButtons & ~m_buttonsWereDown;
  if (pressed != 0) m_scriptManager->AddEvent(m_scriptHandle, "Mouse", "Clic", nullptr, int(pressed));
  m_buttonsWereDown = MouseButtons;
}

void CMainInterface::TakeHeldInputAsSeen() {
  for (size_t scan = 0; scan < m_keysWereDown.size(); ++scan) m_keysWereDown[scan] = KeyState[scan] != 0;
  m_buttonsWereDown = MouseButtons;
}

void CMainInterface::Draw() {
  CFontSet* fonts = GetCore()->GetFontSet();
  const char* title = GetCore()->GetTextTable().GetString(kTitleTextId);
  if (fonts == nullptr || title == nullptr || !CDirectDrawWindow::BackSurface.IsCreated()) return;
  fonts->DrawText(&CDirectDrawWindow::BackSurface, title, kTitleFont, &kTitleColour, 0, 0, m_screenWidth,
                  m_screenHeight, HA_CENTER, VA_CENTER, false);
  ForEachScreenItem([](CItem& item) { item.OnPaint(); });
}
