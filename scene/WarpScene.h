#pragma once

#include "scene/Scene.h"

// A scene of any type but 2. Only type 0 draws; type 1 has no ambience in
// the stream. Until panoramas exist its view item is drawn as a fixed view
// is, and turning to a view finds the view but has no panorama to turn.
class CWarpScene : public CScene {
 public:
  explicit CWarpScene(int type) { m_type = type; }
  void Draw() override;
  bool View(const std::string& viewName, int smooth) override;
};
