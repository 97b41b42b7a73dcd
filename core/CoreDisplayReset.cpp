// The display reset: what depends on the display mode is released, the
// window made again with the current options, and everything rebuilt; the
// game's state stays.
#include "base/Log.h"
#include "core/Core.h"
#include "core/CoreDisplay.h"
#include "display/DirectDrawWindow.h"
#include "render3d/Renderer3D.h"
#include "save/SaveManager.h"
#include "scene/Interface.h"
#include "scene/Menu.h"
#include "scene/MsgBox.h"
#include "scene/Spr.h"
#include "scene/Transition.h"
#include "script/ScriptObject.h"

// The running module, the stacked modules and their interfaces, the menu
// and the current interface.
void CCore::ForEachScreenObject(void (CScriptObject::*operation)()) {
  if (m_module != nullptr) (m_module->*operation)();
  for (size_t i = 0; i < m_moduleStack.size(); ++i) {
    if (m_moduleStack[i] != nullptr) (m_moduleStack[i]->*operation)();
  }
  if (m_menu != nullptr) (m_menu->*operation)();
  if (m_curInterface != nullptr) (m_curInterface->*operation)();
}

bool CCore::ResetDisplay() {
  // The game's state goes through the temporary save across the rebuild.
  const bool keepGame = IsLevelCurrent() && m_saveManager != nullptr;
  if (keepGame) m_saveManager->Save(CSaveManager::kTemporarySlot, nullptr);
  PreRefreshItems();
  if (m_transition != nullptr) m_transition->ReleaseSurfaces();
  ForEachScreenObject(&CScriptObject::PreRefresh);
  CMsgBox::PreRefresh();
  if (m_renderer != nullptr) m_renderer->ReleaseSurfaces();
  ReleaseScratchTextures();
  // The library learns the new pixel layout.
  ReleaseSprLib();
  if (m_display->IsWindowCreated()) {
    if (!CreateWindow()) {
      LogMessage("Erreur( CCore \\ Create ) : Erreur creation fenetre !\n");
      return false;
    }
    // Opening again gives the window its first caption; the game's stays.
    GetWindow()->SetTitle(GetAppTitle());
    // The options may have changed the render mode.
    if (m_renderer != nullptr && !RendererFitsRenderMode()) SetUpRenderer();
  }
  m_display->SetWindowCreated(true);
  InitializeSprLib();
  CMsgBox::Refresh();
  ForEachScreenObject(&CScriptObject::Refresh);
  CreateScratchTextures();
  PlaceScreenCamera();
  if (m_renderer != nullptr) m_renderer->RestoreSurfaces();
  if (m_transition != nullptr) m_transition->RestoreSurfaces();
  RefreshItems();
  if (keepGame) m_saveManager->Load(CSaveManager::kTemporarySlot);
  return true;
}
