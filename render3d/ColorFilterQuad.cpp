#include "render3d/ColorFilterQuad.h"

#include "display/DirectDrawWindow.h"
#include "render3d/Renderer3D.h"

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
    CSurfaceLock lock(white, SURFACE_LOCK_WRITE);
    const unsigned opaqueWhite = 0xFFFFFFFF;
    Clear(white, &opaqueWhite);
  }
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);

  m_renderer.constantColourOn = true;
  m_renderer.constantColour = argb;
  m_renderer.alphaOn = true;
  m_renderer.constantAlpha = argb & 0xFF000000;
  device->SetTexture(0, white.GetTexture());
  device->BeginScene();
  const auto width = static_cast<float>(m_renderer.Setup().screenWidth);
  const auto height = static_cast<float>(m_renderer.Setup().screenHeight);
  const float corners[4][4] = {{0, 0, 0, 0}, {width, 0, 1, 0}, {width, height, 1, 1}, {0, height, 0, 1}};
  m_renderer.BeginPolygon(4);
  for (const auto& corner : corners) {
    m_renderer.CursorVertex().diffuse = argb;
    m_renderer.SetTexCoord0(corner + 2);
    const float position[4] = {corner[0], corner[1], 0.5f, 0.5f};
    m_renderer.EmitVertex(position);
  }
  m_renderer.Flush();
  device->EndScene();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  // The device must not keep sampling a texture that is about to go.
  device->SetTexture(0, nullptr);
}
