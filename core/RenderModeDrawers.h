#pragma once

#include <memory>

class IFigureDrawer;
class IPanoramaDrawer;
class ISpriteDrawer;
class ITranslucentRectDrawer;
struct SpriteHardware;

// The drawers of one render mode for the sprites, the panorama and its
// sprite-world figures, and, in hardware mode, for translucent rectangles. The core makes them when the display sets a mode
// up; they are installed while they live, and what they made in their mode
// (the panorama's faces) goes with them.
class CRenderModeDrawers {
 public:
  // The Direct3D drawers when `hardware` is given, the software ones
  // otherwise.
  explicit CRenderModeDrawers(const SpriteHardware* hardware);
  // Puts back the software drawers every class starts with, where ours are
  // still installed.
  ~CRenderModeDrawers();
  CRenderModeDrawers(const CRenderModeDrawers&) = delete;
  CRenderModeDrawers& operator=(const CRenderModeDrawers&) = delete;

  ISpriteDrawer& Sprites() const { return *m_sprites; }
  IPanoramaDrawer& Panorama() const { return *m_panorama; }
  IFigureDrawer& Figures() const { return *m_figures; }

 private:
  std::unique_ptr<ISpriteDrawer> m_sprites;
  std::unique_ptr<IPanoramaDrawer> m_panorama;
  std::unique_ptr<IFigureDrawer> m_figures;
  // Null in software mode, where the software blend draws them.
  std::unique_ptr<ITranslucentRectDrawer> m_translucentRects;
};
