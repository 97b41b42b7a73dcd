#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "game/ModuleInterface.h"
#include "script/ScriptObject.h"

// How one kind of module starts: the name its script object gets, its two
// scripts, the size its screen is first made at, and what it does each frame.
struct ModuleRow {
  const char* baseName;
  const char* moduleScript;
  const char* interfaceScript;
  // The screen is first made at 640 x 480 rather than the screen's size.
  bool designSized = false;
  // The screen becomes current before its Create runs, rather than after.
  bool currentBeforeCreate = false;
  // Draw clears the back surface to opaque black.
  bool clearsScreen = false;
  // The display-mode hooks reach the interface that was current before.
  bool forwardsDisplayHooks = false;
};

// A game module: a script object with a screen of its own that takes the
// display over from the scenes while the core runs it. Init makes the
// screen current; End (also run by the destructor) deletes it and gives
// the display back to the interface that was current before.
class CGameModule : public CScriptObject {
 public:
  explicit CGameModule(const ModuleRow& row);
  ~CGameModule() override;

  bool Init() override;
  void End() override;
  void Update(int /*gameTimeMs*/) override {}
  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  void Reload() override {}
  void PlayAnimSprite() override {}
  void StopAnimSprite() override {}
  void PauseAnimSprite() override {}

  CInterface* GetInterface() const { return m_pInterface.get(); }
  CInterface* GetSavedInterface() const { return m_pSavedInterface; }
  const std::string& GetInterfaceScript() const { return m_interfaceScript; }

 protected:
  // The module's screen, not yet created.
  virtual std::unique_ptr<CInterface> MakeInterface(int width, int height) = 0;
  // Between making the screen and its Create: screens that talk back to
  // their module are given it here.
  virtual void PrepareInterface(CInterface& /*screen*/) {}

  std::string m_moduleScript;
  std::string m_interfaceScript;
  CInterface* m_pSavedInterface = nullptr;  // not owned
  std::unique_ptr<CInterface> m_pInterface;

 private:
  const ModuleRow& m_row;
};

// A module whose screen is of one class, made with the screen's size; a
// screen on the module base is handed the game's main interface.
template <class Screen>
class CScreenModule : public CGameModule {
 public:
  using CGameModule::CGameModule;

 protected:
  std::unique_ptr<CInterface> MakeInterface(int width, int height) override {
    if constexpr (std::is_base_of_v<CModuleInterface, Screen>) {
      return std::make_unique<Screen>(width, height, GameMainInterface());
    } else {
      return std::make_unique<Screen>(width, height);
    }
  }
};

// The sounds of the place a module's screen covers go on under it.
void UpdatePlaceSounds(int gameTimeMs);

// What goes on behind a module's screen that borrows the main interface's
// bar: the sounds of the place it covers, and the bar's timed text, skip
// key, back button and bonus counter (`main` may be null).
void UpdateBehindScreen(int gameTimeMs, CMainInterface* main);
