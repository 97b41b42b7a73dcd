#pragma once

#include <map>
#include <memory>
#include <string>

#include "script/ScriptObject.h"

class CItem;
class CPage;

// The engine menu: a screen of named pages built by its script
// ("scp\BUILDMENU.scp"), one of them active, with its own sound manager for
// its music. The core builds it at start-up, updates and draws it in menu
// mode and pauses its "Music" around videos. Main thread only.
class CMenu : public CScriptObject {
 public:
  // Tests give the core menus of their own; by default it gets this class.
  using Factory = CMenu* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CMenu* Make();

  CMenu();
  ~CMenu() override;

  // The screen's creation: its sound manager (registered with the core), its
  // script, and the music file streamed as "Music" and faded in over a
  // second when one is named. False, logged, when a step fails.
  virtual bool Create(const char* name, const char* scriptFile, const char* music, float priority);
  using CScriptObject::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  void Reload() override;
  void PlayAnimSprite() override {}
  void StopAnimSprite() override {}
  void PauseAnimSprite() override {}

  // Takes the page over under its name; false (logged), and the page left
  // to the caller, when the name is taken.
  bool AddPage(const std::string& name, std::unique_ptr<CPage>& page);
  bool SupPage(const std::string& name);
  // Starts transition 30, deactivates the shown page and activates the named
  // one (again, when it is the shown one). False (logged) for an unknown name.
  bool ActivePage(const std::string& name);
  // Null (logged) for an unknown name.
  CPage* FindPagePtr(const std::string& name) const;
  bool ChangeScriptPage(const std::string& page, const std::string& script);
  // Activates the shown page again without deactivating it first: its
  // activation script runs again, to rebuild a page that a reload emptied.
  // True, with or without a shown page.
  bool ReactivatePage();
  void DeactivatePage();
  CPage* GetActivePage() const { return m_activePage; }
  // Whether the item joined one of the pages: the menu alone shows it.
  bool HoldsItem(const CItem* item) const;
  size_t GetPageCount() const { return m_pages.size(); }

  // "Music" around videos, and the script functions of the same names.
  virtual void PauseSound(const std::string& name);
  virtual void ResumeSound(const std::string& name);
  // Escape on the menu: the active page's script hears ("Keyboard", "Esc").
  void OnEscape();

 private:
  static inline Factory s_factory = nullptr;

  std::map<std::string, std::unique_ptr<CPage>> m_pages;
  CPage* m_activePage = nullptr;
};
