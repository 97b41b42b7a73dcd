#include "scene/WarpScene.h"

#include "core/Log.h"

void CWarpScene::Draw() {
  if (m_type == 0) CScene::Draw();
}

bool CWarpScene::View(const std::string& viewName, int /*smooth*/) {
  if (FindView(viewName) == nullptr) {
    LogMessage("Erreur( CScene \\ View ):Erreur view introuvable !\n");
    return false;
  }
  // Only a panorama turns to a view; a scene without one stays as it is.
  return false;
}
