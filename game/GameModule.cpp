/*
 * Lets a module's own screen take the display over from the current interface and hands it back
 * afterwards. Init creates the script object, remembers the interface in force, makes and creates
 * the screen and then starts the module's script; End undoes the display part. The saved interface
 * pointer also marks that a takeover is in force, so End and the refresh hooks test it first.
 */
#include "game/GameModule.h"

#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "game/MainInterface.h"
#include "scene/Decor.h"
#include "scene/Interface.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

namespace {

constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;
constexpr unsigned kOpaqueBlack = 0xFF000000u;

}  // namespace

CGameModule::CGameModule(const ModuleRow& row)
    : m_moduleScript(row.moduleScript), m_interfaceScript(row.interfaceScript), m_row(row) {}

// The qualified call names this class's End: by now the derived part is gone, so an override there
// could not run.
CGameModule::~CGameModule() { CGameModule::End(); }

bool CGameModule::Init() {
  if (!CScriptObject::Create(m_row.baseName, m_moduleScript.c_str(), kDefaultPriority)) return false;
  CCore* core = GetCore();
  m_pSavedInterface = core->GetCurInterface();
  const int width = m_row.designSized ? kDesignWidth : core->GetScreenWidth();
  const int height = m_row.designSized ? kDesignHeight : core->GetScreenHeight();
  m_pInterface = MakeInterface(width, height);
  PrepareInterface(*m_pInterface);
  // Whether the screen was built is not asked: a screen that failed shows
  // nothing, and the module's own script decides whether the module runs.
  if (m_row.currentBeforeCreate) {
    // In this order, code run by the screen's Create that asks the core for the current interface
    // gets the new screen; in the other branch it still gets the saved one.
    core->SetInterface(m_pInterface.get());
    m_pInterface->Create(m_interfaceScript);
  } else {
    m_pInterface->Create(m_interfaceScript);
    core->SetInterface(m_pInterface.get());
  }
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CGameModule::End() {
  // Null before Init has saved an interface and again after a first End, so the destructor's call
  // after an explicit End does nothing.
  if (m_pSavedInterface == nullptr) return;
  m_pInterface.reset();
  GetCore()->SetInterface(m_pSavedInterface);
  m_pSavedInterface = nullptr;
}

void CGameModule::Draw() {
  CDirectDrawWindow* window = GetCore()->GetWindow();
  if (m_row.clearsScreen && window != nullptr) window->Clear(kOpaqueBlack, false);
}

void CGameModule::PreRefresh() {
  if (m_row.forwardsDisplayHooks && m_pSavedInterface != nullptr) m_pSavedInterface->PreRefresh();
}

void CGameModule::Refresh() {
  if (m_row.forwardsDisplayHooks && m_pSavedInterface != nullptr) m_pSavedInterface->Refresh();
}

void UpdatePlaceSounds(int gameTimeMs) {
  CCore* core = GetCore();
  if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds(gameTimeMs);
  if (CScene* scene = core->GetCurScenePtr()) scene->UpdateSounds();
}

void UpdateBehindScreen(int gameTimeMs, CMainInterface* main) {
  UpdatePlaceSounds(gameTimeMs);
  if (main == nullptr) return;
  main->UpdateTimedText();
  main->CheckSkipKey();
  main->AnimateBackToGame();
  main->UpdateBonusCounter();
}
