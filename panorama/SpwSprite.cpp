#include "panorama/SpwSprite.h"

#include <algorithm>
#include <new>

#include "core/Core.h"
#include "display/DirectDrawSurface.h"
#include "display/Surface.h"
#include "panorama/CubeCamera.h"
#include "panorama/WarpItem.h"
#include "render3d/Renderer3D.h"
#include "scene/Sprite.h"

namespace {

// The visible part of a face as the library's clip (exclusive bottom and
// right), kept inside the face's pixels.
SprDestination FaceClip(const FaceVisibility& visibility, int width, int height) {
  SprDestination clip{};
  clip.clipTop = std::max(visibility.area.top, 0);
  clip.clipBottom = std::min(visibility.area.bottom + 1, height);
  clip.clipLeft = std::max(visibility.area.left, 0);
  clip.clipRight = std::min(visibility.area.right + 1, width);
  return clip;
}

// Tells the library the faces' real size, so that figures made for
// another quality land where they belong.
void UseLoadedFaceSize() {
  const int faceSize = CWarpItem::GetLoadedFaceSize();
  if (faceSize > 0) Spw_SetFaceSize(faceSize);
}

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

// The point of `from` where the segment to `to` crosses the depth `z`.
CSpwSprite::Corner CrossingAt(const CSpwSprite::Corner& from, const CSpwSprite::Corner& to, float z) {
  const float t = (from.point.z - z) / (from.point.z - to.point.z);
  return {from.point - t * (from.point - to.point), from.u - t * (from.u - to.u), from.v - t * (from.v - to.v)};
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
void QuadInView(const SprZone& zone, const CDirectDrawSurface& texture, int face, CSpwSprite::Corner quad[4]) {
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
void DrawPolygon(CDirectDrawSurface& texture, const CSpwSprite::Corner* polygon, int count) {
  CRenderer3D& renderer = *GetCore()->GetRenderer();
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

bool CSpwSprite::Load(const char* file) {
  if (file == nullptr) return false;
  Release();
  int size = 0;
  if (std::char_traits<char>::length(file) >= kMaxNameLength || !SpriteFileSize(file, size)) return false;
  m_fileName = file;
  m_data.reset(new (std::nothrow) uint8_t[size_t(size)]);
  if (m_data == nullptr || Spw_Load(file, m_data.get()) != 0) {
    Release();
    return false;
  }
  if (GetCore()->UseHardware()) {
    if (GetCore()->Use32BitsScreen()) {
      Spr_TexturePal32(m_data.get());
    } else {
      Spr_TexturePal16(m_data.get());
    }
  }
  const int frames = Spr_GetNb(m_data.get());
  if (frames <= 0) {
    Release();
    return false;
  }
  m_frameCount = uint32_t(frames);
  return true;
}

void CSpwSprite::Release() {
  m_data.reset();
  m_fileName.clear();
  m_frameCount = 0;
}

bool CSpwSprite::SetWarpItem(CWarpItem* item) {
  m_warpItem = item;
  return item != nullptr;
}

// Runs `draw` with each face the view sees and its clip inside a face of
// that size.
template <class Draw>
void CSpwSprite::ForEachVisibleFace(Draw draw) {
  UseLoadedFaceSize();
  for (int face = 0; face < CWarpItem::kFaceCount; ++face) {
    const FaceVisibility& visibility = m_warpItem->GetFaceVisibility(face);
    if (visibility.visible) draw(face, visibility);
  }
}

void CSpwSprite::DrawOnFaces(uint32_t frame) {
  if (!CanDraw()) return;
  m_currentFrame = frame;
  if (GetCore()->UseHardware()) {
    DrawAsPolygons(frame);
  } else {
    DrawInFaceSurfaces(frame);
  }
}

void CSpwSprite::DrawInFaceSurfaces(uint32_t frame) {
  ForEachVisibleFace([&](int face, const FaceVisibility& visibility) {
    CSurface* surface = CWarpItem::FaceSet().GetFace(face);
    if (surface == nullptr) return;
    CSurfaceLock lock(*surface, SURFACE_LOCK_WRITE);
    if (surface->pixels == nullptr) return;
    SprDestination target = FaceClip(visibility, int(surface->width), int(surface->height));
    target.pixels = surface->pixels;
    target.pitch = int32_t(surface->pitch);
    Spw_Aff(m_data.get(), &target, int(frame), face);
  });
}

void CSpwSprite::MarkDirtyTiles(uint32_t frame) {
  if (!CanDraw()) return;
  m_currentFrame = frame;
  if (GetCore()->UseHardware()) return;
  ForEachVisibleFace([&](int face, const FaceVisibility& visibility) {
    const CSurface* surface = CWarpItem::FaceSet().GetFace(face);
    if (surface == nullptr) return;
    const SprDestination clip = FaceClip(visibility, int(surface->width), int(surface->height));
    SprZone zone{};
    Spw_Getz(m_data.get(), &clip, int(frame), face, &zone);
    if (zone.width == 0 || zone.height == 0) return;
    m_warpItem->GetTileMasks()[face].MarkRect(
        CRect(zone.x, zone.y, zone.x + zone.width - 1, zone.y + zone.height - 1));
  });
}

// ---- The hardware renderer ----

void CSpwSprite::DrawAsPolygons(uint32_t frame) {
  const CRenderer3D* renderer = GetCore()->GetRenderer();
  plat::IDevice3D* device = renderer != nullptr ? renderer->Device() : nullptr;
  if (device == nullptr || CWarpItem::GetCubeCamera() == nullptr) return;
  // The polygons lie over the panorama whatever the depth buffer holds.
  const uint32_t zWrites = device->GetRenderState(plat::D3DRS_ZWRITEENABLE);
  const uint32_t zTest = device->GetRenderState(plat::D3DRS_ZENABLE);
  device->SetRenderState(plat::D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(plat::D3DRS_ZENABLE, 0);
  const int faceSize = CWarpItem::GetLoadedFaceSize();
  ForEachVisibleFace([&](int face, const FaceVisibility& visibility) {
    const SprDestination clip = FaceClip(visibility, faceSize, faceSize);
    SprZone zone{};
    Spw_zonetexture(m_data.get(), &clip, int(frame), face, &zone);
    if (zone.width <= 0 || zone.height <= 0) return;
    ForEachScratchTile(clip, zone, [&](int side, const SprDestination& tileClip, const SprZone& tile) {
      DrawTile(GetCore()->GetScratchTexture(side).Surface(), tileClip, tile, frame, face);
    });
  });
  device->SetRenderState(plat::D3DRS_ZWRITEENABLE, zWrites);
  device->SetRenderState(plat::D3DRS_ZENABLE, zTest);
}

void CSpwSprite::DrawTile(CDirectDrawSurface& texture, const SprDestination& clip, const SprZone& zone,
                          uint32_t frame, int face) {
  {
    CSurfaceLock lock(texture, SURFACE_LOCK_WRITE);
    if (texture.pixels == nullptr) return;
    SprDestination target = clip;
    target.pixels = texture.pixels;
    target.pitch = int32_t(texture.pitch);
    Spw_AffTexture(m_data.get(), &target, 0, 0, int(frame), face);
  }
  Corner quad[4];
  QuadInView(zone, texture, face, quad);
  Corner polygon[5];
  const int count = ClipToNearPlane(quad, CWarpItem::ViewCamera().Near(), polygon);
  DrawPolygon(texture, polygon, count);
}

int CSpwSprite::ClipToNearPlane(const Corner quad[4], float nearPlane, Corner out[5]) {
  const auto inside = [&](int i) { return !(quad[i].point.z < nearPlane); };
  int first = 0;
  while (first < 4 && !inside(first)) ++first;
  if (first == 4) return 0;
  const float cut = nearPlane + 1.0f;
  int count = 0;
  out[count++] = quad[first];
  for (int k = 1; k < 4; ++k) {
    const int i = (first + k) % 4;
    if (inside(i)) {
      out[count++] = quad[i];
      continue;
    }
    const int previous = (i + 3) % 4, next = (i + 1) % 4;
    if (inside(previous)) out[count++] = CrossingAt(quad[previous], quad[i], cut);
    if (inside(next)) out[count++] = CrossingAt(quad[next], quad[i], cut);
  }
  return count;
}

bool CSpwSprite::HitTest(int face, int x, int y, uint32_t frame) const {
  if (!CanDraw() || face < 0) return false;
  UseLoadedFaceSize();
  const SprPoint point{x, y};
  return Spw_Collision(m_data.get(), &point, int(frame), face) != 0;
}
