// The game core's debug overlay: with S held in development mode, what the
// current scene is, the act the scripts are in, where the cursor stands and
// how much making the scene read.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/ScanCodes.h"
#include "display/DirectDrawWindow.h"
#include "display/Draw.h"
#include "display/InputDispatch.h"
#include "game/GameCore.h"
#include "game/Shooter.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

namespace {

constexpr int kRightMargin = 130;
constexpr double kBytesPerMegabyte = 1048576.0;

template <class... Values>
std::string Format(const char* format, Values... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

int CGameCore::DrawDebugInfo(FrameRateRecord& record) {
  const int result = CCore::DrawDebugInfo(record);
  if (KeyState[kScanS] != 0) DrawSceneInfo();
  m_shooter->Update();
  return result;
}

void CGameCore::DrawSceneInfo() {
  CScene* scene = GetCurScenePtr();
  CDirectDrawSurface& surface = CDirectDrawWindow::BackSurface;
  if (scene == nullptr || !IsDevMode() || !surface.IsCreated()) return;
  // Each line keeps its row: without an act the rows below stay where they are.
  std::vector<std::pair<int, std::string>> lines{{10, scene->GetName()}};
  ScriptValue act;
  if (GetScriptManager() != nullptr && GetScriptManager()->GetValueWithName("nActe", act) &&
      act.type == ScriptValue::Number) {
    lines.emplace_back(25, Format("Acte %d", int(act.number)));
  }
  lines.emplace_back(40, Format("%4d %4d", MousePosition.x, MousePosition.y));
  lines.emplace_back(55, Format("Scene: %.2f", scene->GetSceneBytes() / kBytesPerMegabyte));
  lines.emplace_back(70, Format("Sprites: %.2f", scene->GetSpriteBytes() / kBytesPerMegabyte));
  const unsigned black = 0xFF000000u, white = 0xFFFFFFFFu;
  const int x = GetScreenWidth() - kRightMargin;
  CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
  for (const auto& [y, text] : lines) {
    DrawString(surface, CPoint(x, y), text.c_str(), &black);
    DrawString(surface, CPoint(x - 2, y - 2), text.c_str(), &white);
  }
}
