/*
 * Holds one figure's frame data and passes drawing and tile marking to the shared drawer, and hit
 * tests to the sprite library. Load fills the data and SetWarpItem names the panorama; until both
 * are done, drawing does nothing and hit tests give false. The near-plane clip stands apart and
 * uses no sprite state.
 */
#include "panorama/SpwSprite.h"

#include <algorithm>
#include <new>

#include "core/Core.h"
#include "panorama/SoftFigureDrawer.h"
#include "panorama/WarpItem.h"
#include "scene/Sprite.h"
#include "scene/SpriteFile.h"

namespace {

IFigureDrawer* g_drawer = nullptr;

// The point of `from` where the segment to `to` crosses the depth `z`.
CSpwSprite::Corner CrossingAt(const CSpwSprite::Corner& from, const CSpwSprite::Corner& to, float z) {
  // The share of the way towards the far end of the segment: depths 10 and 0 with z 2 give 0.8.
  // The ends lie on either side of the near plane, so the divisor is not zero.
  const float t = (from.point.z - z) / (from.point.z - to.point.z);
  return {from.point - t * (from.point - to.point), from.u - t * (from.u - to.u), from.v - t * (from.v - to.v)};
}

}  // namespace

// The drawer is not owned and serves every sprite, so it must live until it is replaced.
void CSpwSprite::SetDrawer(IFigureDrawer* drawer) { g_drawer = drawer; }

IFigureDrawer& CSpwSprite::Drawer() {
  static CSoftFigureDrawer software;
  return g_drawer != nullptr ? *g_drawer : software;
}

bool CSpwSprite::Load(const char* file) {
  if (file == nullptr) return false;
  // A null name leaves the loaded sprite alone; each later failure leaves it empty.
  Release();
  if (std::char_traits<char>::length(file) >= kMaxNameLength) return false;
  const CSpriteFile opened(GetCore()->GetFileManager(), file);
  if (opened.Size() == 0) return false;
  m_fileName = file;
  m_data.reset(new (std::nothrow) uint8_t[size_t(opened.Size())]);
  if (m_data == nullptr || Spw_Load(file, m_data.get()) != 0) {
    Release();
    return false;
  }
  Drawer().PrepareBlock(m_data.get());
  const int frames = Spr_GetNb(m_data.get());
  if (frames <= 0) {
    Release();
    return false;
  }
  m_frameCount = uint32_t(frames);
  return true;
}

// The panorama and the current frame stay, so a reload needs no new SetWarpItem.
void CSpwSprite::Release() {
  m_data.reset();
  m_fileName.clear();
  m_frameCount = 0;
}

bool CSpwSprite::SetWarpItem(CWarpItem* item) {
  m_warpItem = item;
  return item != nullptr;
}

void CSpwSprite::DrawOnFaces(uint32_t frame) {
  if (!CanDraw()) return;
  m_currentFrame = frame;
  Drawer().Draw(m_data.get(), *m_warpItem, frame);
}

void CSpwSprite::MarkDirtyTiles(uint32_t frame) {
  if (!CanDraw()) return;
  m_currentFrame = frame;
  Drawer().MarkDirtyTiles(m_data.get(), *m_warpItem, frame);
}

int CSpwSprite::ClipToNearPlane(const Corner quad[4], float nearPlane, Corner out[5]) {
  const auto inside = [&](int i) { return !(quad[i].point.z < nearPlane); };
  // Starting at a kept corner makes the output follow the quad's order. One corner cut off gives 3
  // + 2 = 5 corners, three cut off give 1 + 2 = 3.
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

// Unlike the drawing calls, a test leaves m_currentFrame as it is.
bool CSpwSprite::HitTest(int face, int x, int y, uint32_t frame) const {
  if (!CanDraw() || face < 0) return false;
  UseLoadedFaceSize();
  const SprPoint point{x, y};
  return Spw_Collision(m_data.get(), &point, int(frame), face) != 0;
}
