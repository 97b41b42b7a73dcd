/*
 * Runs a menu page with two separate lifetimes. The page script lives from Create to End, while
 * the background and the items live from Activate to Deactivate or End. Activate needs the
 * settings that Create stored, and its script fills m_items through AddItem. Update serves the
 * items before the page script, and a script handle of -1 means that the page has none.
 */
#include "scene/Page.h"

#include <algorithm>

#include "base/Log.h"
#include "core/Core.h"
#include "scene/JpegItem.h"
#include "scene/Menu.h"
#include "script/ScriptManager.h"

CPage::~CPage() { End(); }

bool CPage::Create(const std::string& name, const std::string& backgroundFile, CDirectDrawWindow* display,
                   const std::string& activationScript, const std::string& pageScript, CMenu* menu) {
  // Tested before End, so a refused call leaves the present page as it was.
  if (name.empty() || backgroundFile.empty() || display == nullptr) return false;
  // Must come before the members change: End still needs the old script handle and manager to
  // unload the old script.
  End();
  m_name = name;
  m_activationScript = activationScript;
  m_pageScript = pageScript;
  m_menu = menu;
  m_display = display;
  m_backgroundFile = backgroundFile;
  m_scriptManager = GetCore()->GetScriptManager();
  // A page without a script is valid: it succeeds with handle -1, which Update and OnEscape test
  // for.
  if (m_pageScript.empty() || m_scriptManager == nullptr) {
    m_scriptHandle = -1;
    return true;
  }
  m_scriptHandle = NewScriptHandle();
  if (!m_scriptManager->CreateScript(m_menu, m_scriptHandle, m_pageScript.c_str())) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur creation script !\n");
    return false;
  }
  m_scriptManager->InitializeScript(m_scriptHandle);
  return true;
}

void CPage::End() {
  if (m_background) m_background->Release();
  m_background.reset();
  UnloadScript();
  m_scriptHandle = -1;
  DeleteItems();
}

void CPage::UnloadScript() {
  // The handle can be set with no script behind it after a failed CreateScript, so the script is
  // looked up first.
  if (m_scriptHandle != -1 && m_scriptManager != nullptr && m_scriptManager->GetScript(m_scriptHandle) != nullptr) {
    m_scriptManager->DestroyScript(m_scriptHandle);
  }
}

void CPage::DeleteItems() {
  std::vector<CItem*> items;
  // The page's list is already empty while the items are deleted, so a call back into the page
  // meets no item that is going away.
  items.swap(m_items);
  for (CItem* item : items) {
    if (item != nullptr) GetCore()->DeleteItem(item);
  }
}

bool CPage::Activate() {
  m_active = false;
  m_background = std::make_unique<CJpegItem>();
  if (!m_background->Create("Background", m_backgroundFile, m_display, 0.0f, 0.0f)) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur création item !\n");
    return false;
  }
  // The activation script runs once, to create the page's items and add
  // them to the page, and goes.
  const int handle = NewScriptHandle();
  if (handle == -1) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur handle de script invalide !\n");
    return false;
  }
  CScriptManager* scripts = GetCore()->GetScriptManager();
  // This script has a handle of its own and no menu, unlike the page script, which is created with
  // m_menu under m_scriptHandle.
  if (scripts == nullptr || !scripts->CreateScript(nullptr, handle, m_activationScript.c_str())) {
    LogMessage("Erreur( CGame \\ CreateMainPage ) : Erreur création MainPage !\n");
    return false;
  }
  scripts->InitializeScript(handle);
  scripts->DestroyScript(handle);
  // Set last: IsActive is still false while the activation script runs, and stays false after any
  // failure.
  m_active = true;
  return true;
}

// The page script is left loaded; only End and ChangeScript unload it.
void CPage::Deactivate() {
  m_active = false;
  m_background.reset();
  DeleteItems();
}

// Item and script calls may change the list: it is walked by index, and a
// page emptied meanwhile stops there.
void CPage::Update(int gameTimeMs) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i] != nullptr) m_items[i]->Update(gameTimeMs);
  }
  // Tested after the items, since one of them may have ended the page or changed its script.
  if (m_scriptHandle != -1 && m_scriptManager != nullptr) {
    m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  }
}

void CPage::Draw() {
  if (m_background) m_background->OnPaint();
  // Painted in the order they were added, over the background, so later items cover earlier ones.
  for (CItem* item : m_items) {
    if (item != nullptr) item->OnPaint();
  }
}

void CPage::Refresh() {
  if (m_background) m_background->Refresh();
  for (CItem* item : m_items) {
    if (item != nullptr) item->Refresh();
  }
}

void CPage::PreRefresh() {
  if (m_background) m_background->PreRefresh();
  for (CItem* item : m_items) {
    if (item != nullptr) item->PreRefresh();
  }
}

void CPage::Reload() {
  // End leaves the settings strings alone, so they can still be read below. Create calls End
  // again, which then finds nothing to free.
  End();
  const std::string name = m_name, background = m_backgroundFile, activation = m_activationScript,
                    script = m_pageScript;
  Create(name, background, m_display, activation, script, m_menu);
}

CItem* CPage::GetBackground() const { return m_background.get(); }

// Compares the given name with the names of the listed items. On false the page has not taken the
// item, and will not delete it.
bool CPage::AddItem(const std::string& name, CItem* item) {
  for (const CItem* listed : m_items) {
    if (listed != nullptr && listed->GetName() == name) {
      LogMessage("Erreur( CPage \\ AddItem ) : Erreur item existant !\n");
      return false;
    }
  }
  m_items.push_back(item);
  return true;
}

bool CPage::SupItem(const std::string& name) {
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (*it != nullptr && (*it)->GetName() == name) {
      CItem* item = *it;
      // Out of the list before it is deleted, so the page never lists a deleted item.
      m_items.erase(it);
      GetCore()->DeleteItem(item);
      return true;
    }
  }
  LogMessage("Erreur( CPage \\ SupItem ) : Erreur item inexistant !\n");
  return false;
}

CItem* CPage::FindItemPtr(const std::string& name) const {
  for (CItem* item : m_items) {
    if (item != nullptr && item->GetName() == name) return item;
  }
  LogMessage("Erreur( CPage \\ FindItemPtr ) : Erreur item %s introuvable !\n", name.c_str());
  return nullptr;
}

// Compares addresses only and never reads the item.
bool CPage::Holds(const CItem* item) const {
  return item != nullptr && std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

void CPage::ChangeScript(const std::string& script) {
  // Stored before anything can fail, so a later Reload uses the new path.
  m_pageScript = script;
  m_scriptManager = GetCore()->GetScriptManager();
  if (m_scriptManager == nullptr) return;
  // The old script has to go first, because the new one is created under the same handle; a fresh
  // handle is drawn only when the page had none.
  UnloadScript();
  if (script.empty()) {
    m_scriptHandle = -1;
    return;
  }
  if (m_scriptHandle == -1) m_scriptHandle = NewScriptHandle();
  if (!m_scriptManager->CreateScript(m_menu, m_scriptHandle, script.c_str())) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur creation script !\n");
    return;
  }
  m_scriptManager->InitializeScript(m_scriptHandle);
}

void CPage::OnEscape() {
  if (m_scriptHandle != -1 && m_scriptManager != nullptr) {
    m_scriptManager->AddEvent(m_scriptHandle, "Keyboard", "Esc", nullptr, 0);
  }
}
