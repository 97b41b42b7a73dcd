/*
 * Tints the whole screen by drawing one white textured quad, coloured by the renderer's constant
 * colour and added onto what the target already holds. The device states and renderer constants
 * must be set before DrawScreenQuad.
 */
#include "render3d/ColorFilterQuad.h"

#include "display/DirectDrawWindow.h"
#include "render3d/Renderer3D.h"
#include "render3d/ScreenQuad.h"

using namespace plat;

CSurface* CColorFilterQuad::BackSurface() {
  return CDirectDrawWindow::BackSurface.IsCreated() ? &CDirectDrawWindow::BackSurface : nullptr;
}

bool CColorFilterQuad::IsHardware() const { return m_renderer.Device() != nullptr; }

void CColorFilterQuad::DrawAdditiveQuad(uint32_t argb) {
  IDevice3D* device = m_renderer.Device();
  if (device == nullptr) return;
  CDirectDrawSurface white(2, 2, CPixelFormat(PIXEL_A4R4G4B4), DDSURFACE_TEXTURE | DDSURFACE_MANAGED);
  if (!white.IsCreated()) return;
  {
    // The inner scope ends the lock before the texture is bound and drawn from.
    CSurfaceLock lock(white, SURFACE_LOCK_WRITE);
    const unsigned opaqueWhite = 0xFFFFFFFF;
    Clear(white, &opaqueWhite);
  }
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  // With both factors one, colours add and saturate: 0x30 over 0x40 gives 0x70.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);

  m_renderer.constantColourOn = true;
  m_renderer.constantColour = argb;
  m_renderer.alphaOn = true;
  // Only the top byte is kept, in place: 0x80FF4020 gives 0x80000000.
  m_renderer.constantAlpha = argb & 0xFF000000;
  device->SetTexture(0, white.GetTexture());
  DrawScreenQuad(m_renderer, 0, 0, static_cast<float>(m_renderer.Setup().screenWidth),
                 static_cast<float>(m_renderer.Setup().screenHeight), 0.5f, 0.5f);
}
