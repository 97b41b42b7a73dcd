/*
 * Draws one textured rectangle through the renderer's polygon buffer, inside a device scene it
 * opens itself, so the caller must not have one open. Flush precedes EndScene because the queued
 * vertices have to be submitted within that scene.
 */
#include "render3d/ScreenQuad.h"

#include "render3d/Renderer3D.h"

using namespace plat;

void DrawScreenQuad(CRenderer3D& renderer, float left, float top, float right, float bottom, float z, float rhw) {
  IDevice3D* device = renderer.Device();
  device->BeginScene();
  // Each row holds x, y, u, v, so corner + 2 points at the texture pair.
  const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
  renderer.BeginPolygon(4);
  for (const auto& corner : corners) {
    renderer.SetTexCoord0(corner + 2);
    const float position[4] = {corner[0], corner[1], z, rhw};
    renderer.EmitVertex(position);
  }
  renderer.Flush();
  device->EndScene();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetTexture(0, nullptr);
}
