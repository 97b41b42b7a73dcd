#include "panorama/Direct3DFigureDrawer.h"

#include "display/DirectDrawSurface.h"
#include "panorama/CubeCamera.h"
#include "panorama/SpwSprite.h"
#include "render3d/Renderer3D.h"
#include "scene/Sprite.h"

namespace {

using Corner = CSpwSprite::Corner;

// The one material every figure polygon is drawn with: the texture's
// colours over the panorama, its transparent texels left out.
CMaterial& QuadMaterial(CDirectDrawSurface& texture) {
  static CMaterial material;
  material.texture = &texture;
  material.firstColour = CFloatColor(0.0f, 1.0f, 0.0f, 1.0f);
  material.colour = CFloatColor(0.0f, 0.0f, 0.0f, 1.0f);
  material.flags = 0;
  return material;
}

// The camera a face's pixels are read with: the face camera's place and a
// square field of exactly 90 degrees over the face.
CCamera FacePixelsCamera(int faceSize) {
  CCamera camera;
  const float centre[2] = {float(faceSize) * 0.5f, float(faceSize) * 0.5f};
  camera.SetProjectionCenter(centre);
  camera.SetFieldOfView(1.5707964f, faceSize, faceSize, faceSize, faceSize);
  return camera;
}

// The zone's corners on the face, far along their rays, in the view
// camera's space, with the texture coordinates of the zone's texels.
void QuadInView(const SprZone& zone, const CDirectDrawSurface& texture, int face, Corner quad[4]) {
  const TexturedCorners corners = TexturedRect(zone, texture, 0.5f);
  const CCamera& view = CWarpItem::ViewCamera();
  CCubeCamera& cube = *CWarpItem::GetCubeCamera();
  cube.Camera().Frame().SetPosition(CFrame3D::Root(), view.Frame().GetPosition(CFrame3D::Root()));
  const CFrame3D& faceFrame = cube.SelectFace(face).Frame();
  const CCamera pixels = FacePixelsCamera(cube.GetFaceSize());
  for (int i = 0; i < 4; ++i) {
    const C3DVector onRay = pixels.Unproject(C3DVector(corners[i][0], corners[i][1], 0.0001f));
    quad[i] = {view.Frame().WorldToLocal(faceFrame.LocalToWorld(onRay)), corners[i][2], corners[i][3]};
  }
}

// Draws the polygon through the renderer's batch as a scene of its own.
void DrawPolygon(CRenderer3D& renderer, CDirectDrawSurface& texture, const Corner* polygon, int count) {
  plat::IDevice3D& device = *renderer.Device();
  renderer.Flush();
  device.BeginScene();
  CPolygonBatch& batch = renderer.Batch();
  batch.Clear();
  const CCamera& view = CWarpItem::ViewCamera();
  batch.BeginPolygon(&QuadMaterial(texture));
  for (int i = 0; i < count; ++i) batch.AddCorner(view, polygon[i].point, polygon[i].u, polygon[i].v);
  batch.EndPolygon();
  batch.FlushDeferredPolygons();
  renderer.Flush();
  device.EndScene();
}

}  // namespace

void CDirect3DFigureDrawer::Draw(uint8_t* block, CWarpItem& panorama, uint32_t frame) {
  const CRenderer3D* renderer = m_hardware.renderer;
  plat::IDevice3D* device = renderer != nullptr ? renderer->Device() : nullptr;
  if (device == nullptr || CWarpItem::GetCubeCamera() == nullptr) return;
  // The polygons lie over the panorama whatever the depth buffer holds.
  const uint32_t zWrites = device->GetRenderState(plat::D3DRS_ZWRITEENABLE);
  const uint32_t zTest = device->GetRenderState(plat::D3DRS_ZENABLE);
  device->SetRenderState(plat::D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(plat::D3DRS_ZENABLE, 0);
  const int faceSize = CWarpItem::GetLoadedFaceSize();
  ForEachVisibleFace(panorama, [&](int face, const FaceVisibility& visibility) {
    const SprDestination clip = FaceClip(visibility, faceSize, faceSize);
    SprZone zone{};
    Spw_zonetexture(block, &clip, int(frame), face, &zone);
    if (zone.width <= 0 || zone.height <= 0) return;
    ForEachScratchTile(clip, zone, [&](int side, const SprDestination& tileClip, const SprZone& tile) {
      CDirectDrawSurface* texture = m_hardware.Scratch(side);
      if (texture != nullptr) DrawTile(block, *texture, tileClip, tile, frame, face);
    });
  });
  device->SetRenderState(plat::D3DRS_ZWRITEENABLE, zWrites);
  device->SetRenderState(plat::D3DRS_ZENABLE, zTest);
}

void CDirect3DFigureDrawer::DrawTile(uint8_t* block, CDirectDrawSurface& texture, const SprDestination& clip,
                                     const SprZone& zone, uint32_t frame, int face) {
  {
    CSurfaceLock lock(texture, SURFACE_LOCK_WRITE);
    if (texture.pixels == nullptr) return;
    SprDestination target = clip;
    target.pixels = texture.pixels;
    target.pitch = int32_t(texture.pitch);
    Spw_AffTexture(block, &target, 0, 0, int(frame), face);
  }
  Corner quad[4];
  QuadInView(zone, texture, face, quad);
  Corner polygon[5];
  const int count = CSpwSprite::ClipToNearPlane(quad, CWarpItem::ViewCamera().Near(), polygon);
  DrawPolygon(*m_hardware.renderer, texture, polygon, count);
}
