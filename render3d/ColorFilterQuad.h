#pragma once

#include <cstdint>

#include "display/ColorFilter.h"

class CRenderer3D;

// The colour filter's screen with the hardware renderer: the tint is one
// full-screen quad of a white texture modulated by the colour and added to
// the back buffer by the Direct3D device.
class CColorFilterQuad : public IColorFilterScreen {
 public:
  explicit CColorFilterQuad(CRenderer3D& renderer) : m_renderer(renderer) {}

  CSurface* BackSurface() override;
  // True while the renderer draws through a Direct3D device.
  bool IsHardware() const override;
  void DrawAdditiveQuad(uint32_t argb) override;

 private:
  CRenderer3D& m_renderer;
};
