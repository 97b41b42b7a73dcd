/*
 * Loads a sprite file into one memory block and draws, measures and hit-tests its frames. Draw,
 * GetZone and HitTest check the frame number, then pass the work to the current drawer; the
 * software drawer comes back to ClipTarget and DrawPixels for the writing. DrawOnPrimary uses no
 * drawer and writes to the window's surface itself. Loading and clearing the offsets give a new
 * picture id, so that a picture made earlier can be told from the current one.
 */
#include "scene/Sprite.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "scene/SoftSpriteDrawer.h"
#include "scene/SpriteFile.h"

namespace {

ISpriteDrawer* g_drawer = nullptr;

// Counts up from 1, which leaves 0 for a sprite with nothing loaded; the atomic counter gives each
// caller its own number.
uint64_t NewPictureId() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

}  // namespace

void CSprite::SetDrawer(ISpriteDrawer* drawer) { g_drawer = drawer; }

ISpriteDrawer& CSprite::Drawer() {
  static CSoftSpriteDrawer software;
  return g_drawer != nullptr ? *g_drawer : software;
}

CSprite::~CSprite() { CSprite::Free(); }

void CSprite::Free() {
  m_block.reset();
  m_fileName.clear();
  m_frameCount = 0;
  m_pictureId = 0;
}

bool CSprite::Load(const char* name) {
  if (name == nullptr || std::char_traits<char>::length(name) >= kMaxNameLength) return false;
  // Stays alive across Spr_Load, whose open callback asks CSpriteFile for a handle by name before
  // it opens the file itself.
  const CSpriteFile file(GetCore()->GetFileManager(), name);
  if (file.Size() == 0) return false;
  // Up to here a failure leaves a sprite loaded earlier as it was; from here on a failure frees
  // everything.
  m_fileName = name;
  m_block.reset(new (std::nothrow) uint8_t[size_t(file.Size())]);
  if (!m_block) {
    Free();
    return false;
  }
  if (Spr_Load(name, m_block.get()) != 0) {
    Free();
    return false;
  }
  Drawer().PrepareBlock(m_block.get());
  m_frameCount = Spr_GetNb(m_block.get());
  m_transparency = kOpaque;
  if (m_frameCount <= 0) {
    Free();
    return false;
  }
  m_pictureId = NewPictureId();
  return true;
}

void CSprite::SetTransparency(int level) {
  if (level >= 0 && level <= int(kOpaque)) m_transparency = unsigned(level);
}

SprTarget CSprite::ClipTarget(int width, int height) const {
  SprTarget target{};
  // A negative edge becomes the destination's own: with a width of 800, a clipRight of -1 or 900
  // gives 800. Pixels and pitch are left for the caller to fill in.
  target.clipTop = std::max(clipTop, 0);
  // The library writes wherever the clip allows: a clip past the
  // destination's edge stops at the edge.
  target.clipBottom = clipBottom < 0 ? height : std::min(clipBottom, height);
  target.clipLeft = std::max(clipLeft, 0);
  target.clipRight = clipRight < 0 ? width : std::min(clipRight, width);
  return target;
}

// Checks neither the block nor the frame number, so that must be done beforehand, as Draw and
// DrawOnPrimary do.
void CSprite::DrawPixels(SprTarget& target, int x, int y, int frame) {
  if (m_transparency == kOpaque) {
    Spr_Aff(m_block.get(), &target, x, y, frame);
  } else {
    Spr_AffTrs(m_block.get(), &target, x, y, frame, int(m_transparency));
  }
}

void CSprite::Draw(CSurface& destination, int x, int y, int frame, bool locked) {
  if (!HasFrame(frame)) return;
  Drawer().Draw(*this, destination, x, y, frame, locked);
}

void CSprite::DrawCentered(CSurface& destination, int frame, bool locked) {
  Draw(destination, int(destination.width / 2), int(destination.height / 2), frame, locked);
}

bool CSprite::GetZone(const CSurface& destination, int x, int y, int frame, SprZone& zone) const {
  int width = 0, height = 0;
  if (!HasFrame(frame) || !GetFrameSize(frame, width, height)) return false;
  SprTarget target{};
  // The clip is widened by the frame's size on every side: a frame 50 wide in a destination of 800
  // gets -50 to 850, so one that hangs over an edge is still measured whole.
  target.clipTop = -height;
  target.clipBottom = int(destination.height) + height;
  target.clipLeft = -width;
  target.clipRight = int(destination.width) + width;
  return Drawer().GetZone(m_block.get(), target, x, y, frame, zone);
}

SprZone CSprite::ToScreenPixels(const SprZone& zone) const {
  return Drawer().ToScreenPixels(zone);
}

bool CSprite::HitTest(const CSurface*, int px, int py, int x, int y, int frame) const {
  if (!HasFrame(frame)) return false;
  return Drawer().HitTest(m_block.get(), px, py, x, y, frame);
}

bool CSprite::GetFrameSize(int frame, int& width, int& height) const {
  if (!HasFrame(frame)) return false;
  SprSize size{};
  if (Spr_Gett(m_block.get(), frame, &size) != 0) return false;
  width = size.width;
  height = size.height;
  return true;
}

void CSprite::ClearExportOffsets() {
  for (int frame = 0; frame < m_frameCount; ++frame) Spr_Modoff(m_block.get(), 0, 0, frame);
  if (m_block) m_pictureId = NewPictureId();
}

int CSprite::DrawOnPrimary(int x, int y, int frame) {
  if (!HasFrame(frame)) return m_frameCount;
  CDirectDrawSurface& shown = CDirectDrawWindow::BackSurface;
  if (!shown.IsCreated()) return 0;
  {
    CSurfaceLock lock(shown, SURFACE_LOCK_WRITE);
    // Only 15-, 16- and 32-bit pixels have a pitch the library can step by.
    const uint32_t bits = shown.format.bitsPerPixel;
    if (shown.pixels == nullptr || (bits != 15 && bits != 16 && bits != 32)) return 0;
    SprTarget target = ClipTarget(int(shown.width), int(shown.height));
    target.pixels = shown.pixels;
    target.pitch = shown.pitch;
    DrawPixels(target, x, y, frame);
  }
  // The lock ended with the block above, so the surface is no longer held when it is flipped.
  if (CDirectDrawWindow* window = CDirectDrawWindow::Instance()) window->Flip();
  return 0;
}

TexturedCorners TexturedRect(const SprZone& rect, const CSurface& texture, float end) {
  const float w = float(texture.width), h = float(texture.height);
  // The centre of texel 1 is at 1.5. A width of 30 fills texels 1 to 30, so in a 32-pixel texture
  // an `end` of 0.5 puts u1 at 30.5 / 32, the centre of the last one.
  const float u0 = 1.5f / w, v0 = 1.5f / h;
  const float u1 = (float(rect.width) + end) / w, v1 = (float(rect.height) + end) / h;
  const float left = float(rect.x), top = float(rect.y);
  const float right = float(rect.x + rect.width), bottom = float(rect.y + rect.height);
  return {{{left, top, u0, v0}, {right, top, u1, v0}, {right, bottom, u1, v1}, {left, bottom, u0, v1}}};
}
