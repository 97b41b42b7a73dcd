/*
 * Blends a coloured rectangle over the device's target as a screen quad with a small texture
 * filled with the colour. Draw checks that it can serve the surface, fills the texture, sets the
 * blending, then draws with the renderer's constant colour and alpha switched on for that one
 * quad. A false result means nothing was drawn.
 */
#include "render3d/Direct3DTranslucentRect.h"

#include "base/Rect.h"
#include "display/DirectDrawSurface.h"
#include "render3d/Renderer3D.h"
#include "render3d/ScreenQuad.h"

using namespace plat;

namespace {

// Far in the depth range and well in front of the near plane.
constexpr float kQuadDepth = 0.9f;
constexpr float kQuadInverseW = 0.1f;

void SetBlendStates(IDevice3D& device) {
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // The colour's alpha as it is, not squared by a modulation.
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  // The target keeps the share the alpha leaves: alpha 0x80 keeps about half of it, 0xFF none.
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The quad must not leave its depth behind.
  device.SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);
}

}  // namespace

bool CDirect3DTranslucentRectDrawer::Draw(CSurface& surface, const CRect& rect, uint32_t colour) {
  IDevice3D* device = m_renderer.Device();
  if (&surface != &m_target || device == nullptr) return false;
  CDirectDrawSurface texture(2, 2, CPixelFormat(PIXEL_A8R8G8B8), DDSURFACE_TEXTURE | DDSURFACE_MANAGED);
  if (!texture.IsCreated()) return false;
  {
    // The inner scope ends the write lock before the texture is bound.
    CSurfaceLock lock(texture, SURFACE_LOCK_WRITE);
    Clear(texture, &colour);
  }
  SetBlendStates(*device);
  // Both flags belong to the shared renderer, so their earlier values are put back after the quad.
  const bool constantColourWasOn = m_renderer.constantColourOn;
  const bool alphaWasOn = m_renderer.alphaOn;
  m_renderer.SetConstantColor(colour);
  m_renderer.constantColourOn = true;
  m_renderer.alphaOn = true;
  device->SetTexture(0, texture.GetTexture());
  DrawScreenQuad(m_renderer, float(rect.left), float(rect.top), float(rect.right), float(rect.bottom), kQuadDepth,
                 kQuadInverseW);
  m_renderer.constantColourOn = constantColourWasOn;
  m_renderer.alphaOn = alphaWasOn;
  return true;
}
