/*
 * Runs a set of named pages of which one at most is shown, and owns the sound manager that plays
 * the music. The map owns the pages; m_activePage only points into it and has to be cleared before
 * its page is destroyed. Drawing, refreshing, reloading and Escape go to the active page alone,
 * while the sounds are updated with or without one. A page change looks up the new page,
 * deactivates the old one, moves the pointer and then activates.
 */
#include "scene/Menu.h"

#include "base/Log.h"
#include "core/Core.h"
#include "scene/Page.h"
#include "sound/SoundManagerEx.h"

namespace {

// Every page change goes through this transition type.
constexpr int kPageTransition = 30;
constexpr int kMusicChannel = 2;
constexpr const char* kMusic = "Music";

}  // namespace

CMenu* CMenu::Make() { return s_factory != nullptr ? s_factory() : new CMenu; }

CMenu::CMenu() = default;

CMenu::~CMenu() { CMenu::End(); }

// A step that fails leaves the earlier ones in place: the sound manager stays registered until
// End, which the destructor also calls.
bool CMenu::Create(const char* name, const char* scriptFile, const char* music, float priority) {
  m_soundManager = new CSoundManagerEx;
  GetCore()->RegisterSoundManager(m_soundManager);
  if (!m_soundManager->Create()) {
    LogMessage("Erreur( CScreen \\ Create ) : Erreur appel fonction de création sound-manager !\n");
    return false;
  }
  if (!CScriptObject::Create(name, scriptFile, priority)) {
    LogMessage("Erreur( CScreen \\ Create ) : Erreur appel fonction de base invalide !\n");
    return false;
  }
  // No music is a valid choice, so a null or empty name counts as success.
  if (music == nullptr || *music == '\0') return true;
  if (!m_soundManager->CreateStream(kMusic, music, kMusicChannel, false)) {
    LogMessage("Erreur( CHorse \\ Create ) : Erreur creation bkgnd !\n");
    return false;
  }
  m_soundManager->FadeInSound(kMusic, 1000, 0, 100, -1);
  return true;
}

// The manager leaves the core before it is deleted, so the core keeps no pointer to a dead object.
// Setting it to null lets a later End, such as the destructor's, skip this block.
void CMenu::End() {
  if (m_soundManager != nullptr) {
    m_soundManager->DestroyAllSounds();
    GetCore()->UnRegisterSoundManager(m_soundManager);
    delete m_soundManager;
    m_soundManager = nullptr;
  }
  m_activePage = nullptr;
  m_pages.clear();
  CScriptObject::End();
}

void CMenu::Update(int gameTimeMs) {
  if (m_soundManager != nullptr) m_soundManager->Update(gameTimeMs);
  if (m_activePage != nullptr) m_activePage->Update(gameTimeMs);
}

void CMenu::Draw() {
  if (m_activePage != nullptr) m_activePage->Draw();
}

void CMenu::PreRefresh() {
  if (m_activePage != nullptr) m_activePage->PreRefresh();
}

void CMenu::Refresh() {
  if (m_activePage != nullptr) m_activePage->Refresh();
}

void CMenu::Reload() {
  if (m_activePage != nullptr) m_activePage->Reload();
}

bool CMenu::AddPage(const std::string& name, std::unique_ptr<CPage>& page) {
  if (m_pages.count(name) != 0) {
    LogMessage("Erreur( CMenu \\ AddPage ) : Erreur page existant !\n");
    return false;
  }
  // The name is tested first because emplace may empty the caller's pointer even when it inserts
  // nothing.
  m_pages.emplace(name, std::move(page));
  return true;
}

// The shown page may go too: the menu then shows no page.
bool CMenu::SupPage(const std::string& name) {
  const auto found = m_pages.find(name);
  if (found == m_pages.end()) {
    LogMessage("Erreur( CMenu \\ SupPage ) : Erreur page inexistant !\n");
    return false;
  }
  // Must come before the erase, which destroys the page.
  if (found->second.get() == m_activePage) m_activePage = nullptr;
  m_pages.erase(found);
  return true;
}

bool CMenu::ActivePage(const std::string& name) {
  GetCore()->StartTransition(kPageTransition);
  const auto found = m_pages.find(name);
  if (found == m_pages.end()) {
    LogMessage("Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !\n");
    return false;
  }
  // Reached only for a known name, so an unknown one leaves the shown page active. The pointer is
  // moved before Activate, so that GetActivePage already gives the new page during the activation.
  DeactivatePage();
  m_activePage = found->second.get();
  if (!m_activePage->IsActive()) m_activePage->Activate();
  return true;
}

// The map keeps the ownership: the pointer is good until SupPage removes the page or End clears
// them all.
CPage* CMenu::FindPagePtr(const std::string& name) const {
  const auto found = m_pages.find(name);
  if (found == m_pages.end()) {
    LogMessage("Erreur( CMenu \\ FindPagePtr ) : Erreur page %s inexistant !\n", name.c_str());
    return nullptr;
  }
  return found->second.get();
}

bool CMenu::ChangeScriptPage(const std::string& page, const std::string& script) {
  const auto found = m_pages.find(page);
  if (found == m_pages.end()) {
    LogMessage("Erreur( CMenu \\ ChangeScriptPage ) : Erreur page inexistant !\n");
    return false;
  }
  found->second->ChangeScript(script);
  return true;
}

bool CMenu::HoldsItem(const CItem* item) const {
  for (const auto& [name, page] : m_pages) {
    if (page->Holds(item)) return true;
  }
  return false;
}

// Has no IsActive test, unlike ActivePage, since the page is normally still active here and would
// be passed over.
bool CMenu::ReactivatePage() {
  if (m_activePage != nullptr) m_activePage->Activate();
  return true;
}

// m_activePage stays set, so the page is still updated and drawn, and ReactivatePage can activate
// it again.
void CMenu::DeactivatePage() {
  if (m_activePage != nullptr && m_activePage->IsActive()) m_activePage->Deactivate();
}

void CMenu::PauseSound(const std::string& name) {
  if (m_soundManager != nullptr && m_soundManager->HasSound(name.c_str())) m_soundManager->StopSound(name.c_str());
}

// A sound stopped in the middle of its fade-in comes back at volume 100, not at the level it had
// reached.
void CMenu::ResumeSound(const std::string& name) {
  if (m_soundManager == nullptr || !m_soundManager->HasSound(name.c_str())) return;
  m_soundManager->SetSoundVolume(name.c_str(), 100);
  m_soundManager->PlaySound(name.c_str(), -1, false);
}

void CMenu::OnEscape() {
  if (m_activePage != nullptr) m_activePage->OnEscape();
}
