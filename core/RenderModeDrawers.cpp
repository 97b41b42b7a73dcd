/*
 * Builds one matching set of drawers, Direct3D or software, and installs plain pointers to them in
 * the code that draws. This object keeps the ownership, so its destructor takes the pointers out
 * before the unique_ptr members delete the drawers. It clears only those still pointing to its own
 * drawers, so a newer set installed before this one is destroyed stays in place.
 */
#include "core/RenderModeDrawers.h"

#include "display/DirectDrawWindow.h"
#include "display/TranslucentRect.h"
#include "panorama/Direct3DFigureDrawer.h"
#include "panorama/Direct3DPanoramaDrawer.h"
#include "panorama/SoftFigureDrawer.h"
#include "panorama/SoftPanoramaDrawer.h"
#include "panorama/SpwSprite.h"
#include "render3d/Direct3DTranslucentRect.h"
#include "render3d/Renderer3D.h"
#include "scene/Direct3DSpriteDrawer.h"
#include "scene/SoftSpriteDrawer.h"
#include "scene/Sprite.h"

CRenderModeDrawers::CRenderModeDrawers(const SpriteHardware* hardware) {
  if (hardware != nullptr) {
    m_sprites = std::make_unique<CDirect3DSpriteDrawer>(*hardware);
    m_panorama = std::make_unique<CDirect3DPanoramaDrawer>(hardware->renderer->Device());
    m_figures = std::make_unique<CDirect3DFigureDrawer>(*hardware);
    m_translucentRects =
        std::make_unique<CDirect3DTranslucentRectDrawer>(*hardware->renderer, CDirectDrawWindow::BackSurface);
  } else {
    m_sprites = std::make_unique<CSoftSpriteDrawer>();
    m_panorama = std::make_unique<CSoftPanoramaDrawer>();
    m_figures = std::make_unique<CSoftFigureDrawer>();
  }
  CSprite::SetDrawer(m_sprites.get());
  CWarpItem::SetDrawer(m_panorama.get());
  CSpwSprite::SetDrawer(m_figures.get());
  // In software mode this installs null, which also takes out a hardware drawer left by an earlier
  // set.
  SetTranslucentRectDrawer(m_translucentRects.get());
}

CRenderModeDrawers::~CRenderModeDrawers() {
  if (&CSprite::Drawer() == m_sprites.get()) CSprite::SetDrawer(nullptr);
  if (&CWarpItem::Drawer() == m_panorama.get()) CWarpItem::SetDrawer(nullptr);
  if (&CSpwSprite::Drawer() == m_figures.get()) CSpwSprite::SetDrawer(nullptr);
  if (GetTranslucentRectDrawer() == m_translucentRects.get()) SetTranslucentRectDrawer(nullptr);
}
