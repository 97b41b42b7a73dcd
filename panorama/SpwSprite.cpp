#include "panorama/SpwSprite.h"

#include <algorithm>
#include <new>

#include "core/CoreObject.h"
#include "display/Surface.h"
#include "panorama/WarpItem.h"
#include "scene/Sprite.h"

namespace {

// The visible part of a face as the library's clip (exclusive bottom and
// right), kept inside the face surface.
SprDestination FaceClip(const FaceVisibility& visibility, const CSurface* face) {
  SprDestination clip{};
  clip.clipTop = std::max(visibility.area.top, 0);
  clip.clipBottom = visibility.area.bottom + 1;
  clip.clipLeft = std::max(visibility.area.left, 0);
  clip.clipRight = visibility.area.right + 1;
  if (face != nullptr) {
    clip.clipBottom = std::min(clip.clipBottom, int(face->height));
    clip.clipRight = std::min(clip.clipRight, int(face->width));
  }
  return clip;
}

// Tells the library the faces' real size, so that figures made for
// another quality land where they belong.
void UseLoadedFaceSize() {
  const int faceSize = CWarpItem::GetLoadedFaceSize();
  if (faceSize > 0) Spw_SetFaceSize(faceSize);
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

// Runs `draw` with each face the view sees and its clip. The hardware
// panorama draws its faces as textures the figures cannot be painted into
// (see README), so nothing is drawn or marked there.
template <class Draw>
void CSpwSprite::ForEachVisibleFace(uint32_t frame, Draw draw) {
  if (!CanDraw()) return;
  m_currentFrame = frame;
  if (GetCore()->UseHardware()) return;
  UseLoadedFaceSize();
  for (int face = 0; face < CWarpItem::kFaceCount; ++face) {
    const FaceVisibility& visibility = m_warpItem->GetFaceVisibility(face);
    CSurface* surface = CWarpItem::FaceSet().GetFace(face);
    if (visibility.visible && surface != nullptr) draw(face, *surface, FaceClip(visibility, surface));
  }
}

void CSpwSprite::DrawOnFaces(uint32_t frame) {
  ForEachVisibleFace(frame, [&](int face, CSurface& surface, SprDestination target) {
    CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
    if (surface.pixels == nullptr) return;
    target.pixels = surface.pixels;
    target.pitch = int32_t(surface.pitch);
    Spw_Aff(m_data.get(), &target, int(frame), face);
  });
}

void CSpwSprite::MarkDirtyTiles(uint32_t frame) {
  ForEachVisibleFace(frame, [&](int face, CSurface&, const SprDestination& clip) {
    SprZone zone{};
    Spw_Getz(m_data.get(), &clip, int(frame), face, &zone);
    if (zone.width == 0 || zone.height == 0) return;
    m_warpItem->GetTileMasks()[face].MarkRect(
        CRect(zone.x, zone.y, zone.x + zone.width - 1, zone.y + zone.height - 1));
  });
}

bool CSpwSprite::HitTest(int face, int x, int y, uint32_t frame) const {
  if (!CanDraw() || face < 0) return false;
  UseLoadedFaceSize();
  const SprPoint point{x, y};
  return Spw_Collision(m_data.get(), &point, int(frame), face) != 0;
}
