#pragma once

#include <cstdint>

#include "display/TranslucentRectDrawer.h"

class CRenderer3D;

// Translucent rectangles with the hardware renderer: a quad of a texture of
// the colour, modulated by the colour as the vertices' constant colour and
// blended over the target by the colour's alpha through the 3D device.
class CDirect3DTranslucentRectDrawer : public ITranslucentRectDrawer {
 public:
  // `target` is the surface the device draws into (the back buffer).
  CDirect3DTranslucentRectDrawer(CRenderer3D& renderer, const CSurface& target)
      : m_renderer(renderer), m_target(target) {}

  bool Draw(CSurface& surface, const CRect& rect, uint32_t colour) override;

 private:
  CRenderer3D& m_renderer;
  const CSurface& m_target;
};
