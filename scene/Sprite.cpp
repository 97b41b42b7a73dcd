#include "scene/Sprite.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "math3d/Camera.h"
#include "render3d/Renderer3D.h"

namespace {

const SpriteHardware* g_hardware = nullptr;

// The quad lies this far away (as 1/z) so that it is never near-clipped.
constexpr float kQuadInverseDepth = 0.0001f;

// The hardware record's slot of the scratch texture of that side.
int ScratchIndex(int side) { return side == 16 ? 0 : side == 32 ? 1 : side == 64 ? 2 : 3; }

// Between the screen's pixels and the design pixels of the interface camera
// that the hardware path places frames in; truncated toward zero.
struct DesignScale {
  int64_t designWidth, designHeight, screenWidth, screenHeight;

  static DesignScale Of(const SpriteHardware& hardware) {
    return {hardware.interfaceCamera->ViewportWidth(), hardware.interfaceCamera->ViewportHeight(),
            hardware.screenCamera->ViewportWidth(), hardware.screenCamera->ViewportHeight()};
  }
  static int Scale(int value, int64_t to, int64_t from) { return from > 0 ? int(to * value / from) : value; }
  int DesignX(int x) const { return Scale(x, designWidth, screenWidth); }
  int DesignY(int y) const { return Scale(y, designHeight, screenHeight); }
  // The clip is given in screen pixels like the destination: without this a
  // design size larger than the screen would cut frames on its right and bottom.
  SprTarget Design(SprTarget target) const {
    target.clipLeft = DesignX(target.clipLeft);
    target.clipRight = DesignX(target.clipRight);
    target.clipTop = DesignY(target.clipTop);
    target.clipBottom = DesignY(target.clipBottom);
    return target;
  }
  SprZone Screen(const SprZone& zone) const {
    return {Scale(zone.x, screenWidth, designWidth), Scale(zone.y, screenHeight, designHeight),
            Scale(zone.width, screenWidth, designWidth), Scale(zone.height, screenHeight, designHeight)};
  }
};

}  // namespace

void CSprite::SetHardware(const SpriteHardware* hardware) { g_hardware = hardware; }

const SpriteHardware* CSprite::GetHardware() { return g_hardware; }

CSprite::~CSprite() { CSprite::Free(); }

void CSprite::Free() {
  m_block.reset();
  m_fileName.clear();
  m_frameCount = 0;
}

bool CSprite::Load(const char* name) {
  if (name == nullptr || std::char_traits<char>::length(name) >= kMaxNameLength) return false;
  int size = 0;
  if (!SpriteFileSize(name, size)) return false;
  m_fileName = name;
  m_block.reset(new (std::nothrow) uint8_t[size_t(size)]);
  if (!m_block) {
    Free();
    return false;
  }
  if (Spr_Load(name, m_block.get()) != 0) {
    Free();
    return false;
  }
  if (g_hardware != nullptr) {
    if (GetCore()->Use32BitsScreen()) {
      Spr_TexturePal32(m_block.get());
    } else {
      Spr_TexturePal16(m_block.get());
    }
  }
  m_frameCount = Spr_GetNb(m_block.get());
  m_transparency = kOpaque;
  if (m_frameCount <= 0) {
    Free();
    return false;
  }
  return true;
}

void CSprite::SetTransparency(int level) {
  if (level >= 0 && level <= int(kOpaque)) m_transparency = unsigned(level);
}

SprTarget CSprite::ClipTarget(int width, int height) const {
  SprTarget target{};
  target.clipTop = std::max(clipTop, 0);
  // The library writes wherever the clip allows: a clip past the
  // destination's edge stops at the edge.
  target.clipBottom = clipBottom < 0 ? height : std::min(clipBottom, height);
  target.clipLeft = std::max(clipLeft, 0);
  target.clipRight = clipRight < 0 ? width : std::min(clipRight, width);
  return target;
}

void CSprite::DrawPixels(SprTarget& target, int x, int y, int frame) {
  if (m_transparency == kOpaque) {
    Spr_Aff(m_block.get(), &target, x, y, frame);
  } else {
    Spr_AffTrs(m_block.get(), &target, x, y, frame, int(m_transparency));
  }
}

void CSprite::Draw(CSurface& destination, int x, int y, int frame, bool locked) {
  if (!HasFrame(frame)) return;
  if (g_hardware != nullptr) return DrawHardware(destination, x, y, frame);
  std::unique_ptr<CSurfaceLock> lock;
  if (!locked) lock = std::make_unique<CSurfaceLock>(destination, SURFACE_LOCK_WRITE);
  if (destination.pixels == nullptr) return;
  SprTarget target = ClipTarget(int(destination.width), int(destination.height));
  target.pixels = destination.pixels;
  target.pitch = destination.pitch;
  DrawPixels(target, x, y, frame);
}

void CSprite::DrawCentered(CSurface& destination, int frame, bool locked) {
  Draw(destination, int(destination.width / 2), int(destination.height / 2), frame, locked);
}

bool CSprite::GetZone(const CSurface& destination, int x, int y, int frame, SprZone& zone) const {
  int width = 0, height = 0;
  if (!HasFrame(frame) || !GetFrameSize(frame, width, height)) return false;
  SprTarget target{};
  target.clipTop = -height;
  target.clipBottom = int(destination.height) + height;
  target.clipLeft = -width;
  target.clipRight = int(destination.width) + width;
  if (g_hardware == nullptr) return Spr_Getz(m_block.get(), &target, x, y, frame, &zone) == 0;
  const DesignScale scale = DesignScale::Of(*g_hardware);
  const SprTarget designTarget = scale.Design(target);
  return Spr_zonetexture(m_block.get(), &designTarget, scale.DesignX(x), scale.DesignY(y), frame, &zone) == 0;
}

SprZone CSprite::ToScreenPixels(const SprZone& zone) const {
  return g_hardware != nullptr ? DesignScale::Of(*g_hardware).Screen(zone) : zone;
}

bool CSprite::HitTest(const CSurface*, int px, int py, int x, int y, int frame) const {
  if (!HasFrame(frame)) return false;
  if (g_hardware == nullptr) {
    const SprPoint point{px, py};
    return Spr_Collision(m_block.get(), &point, x, y, frame) == 1;
  }
  // The hardware path shows the frame scaled from design pixels: the test
  // is made where the frame lies in them.
  const DesignScale scale = DesignScale::Of(*g_hardware);
  const SprPoint point{scale.DesignX(px), scale.DesignY(py)};
  return Spr_Collision(m_block.get(), &point, scale.DesignX(x), scale.DesignY(y), frame) == 1;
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
  if (CDirectDrawWindow* window = CDirectDrawWindow::Instance()) window->Flip();
  return 0;
}

// ---- The hardware path ----

void CSprite::DrawHardware(const CSurface& destination, int x, int y, int frame) {
  const SpriteHardware& hardware = *g_hardware;
  const DesignScale scale = DesignScale::Of(hardware);
  const int dx = scale.DesignX(x);
  const int dy = scale.DesignY(y);
  const SprTarget drawTarget = scale.Design(ClipTarget(int(destination.width), int(destination.height)));
  SprZone zone{};
  SprTarget zoneTarget = drawTarget;
  if (Spr_zonetexture(m_block.get(), &zoneTarget, dx, dy, frame, &zone) != 0) return;
  if (zone.width <= 0 || zone.height <= 0) return;
  ForEachScratchTile(drawTarget, zone, [&](int side, const SprTarget& target, const SprZone& tile) {
    CDirectDrawSurface* texture = hardware.scratch[ScratchIndex(side)];
    if (texture != nullptr) DrawTextured(*texture, target, tile, dx, dy, frame);
  });
}

void CSprite::DrawTextured(CDirectDrawSurface& texture, SprTarget target, const SprZone& rect, int x, int y,
                           int frame) {
  CRenderer3D& renderer = *g_hardware->renderer;
  plat::IDevice3D* device = renderer.Device();
  if (device == nullptr) return;
  {
    CSurfaceLock lock(texture, SURFACE_LOCK_WRITE);
    if (texture.pixels == nullptr) return;
    // What an earlier sprite left in the texture would show in the border
    // the quad samples.
    const int clearWidth = std::min(rect.width + 2, int(texture.width));
    const int clearHeight = std::min(rect.height + 2, int(texture.height));
    for (int row = 0; row < clearHeight; ++row) {
      std::memset(texture.Row(row), 0, size_t(clearWidth) * size_t(texture.BytesPerPixel()));
    }
    target.pixels = texture.pixels;
    target.pitch = texture.pitch;
    Spr_AffTexture(m_block.get(), &target, x, y, frame);
  }
  device->BeginScene();
  renderer.Flush();
  CPolygonBatch& batch = renderer.Batch();
  batch.Clear();
  const uint32_t filter = linearFiltering ? plat::D3DTFG_LINEAR : plat::D3DTFG_POINT;
  device->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, filter);
  device->SetTextureStageState(0, plat::D3DTSS_MINFILTER, filter);

  static CMaterial material;
  material.texture = &texture;
  material.firstColour = CFloatColor(0, 0, 0, 1);
  if (m_transparency == kOpaque) {
    material.colour = CFloatColor(0, 0, 0, 1);
    material.flags = 0;
  } else {
    material.colour = CFloatColor(1, 1, 1, float(8 * m_transparency + 7) / 255.0f);
    material.flags = MATERIAL_FACTOR_BLENDED;
  }

  const TexturedCorners corners = TexturedRect(rect, texture, 1.5f);
  const CCamera& design = *g_hardware->interfaceCamera;
  const CCamera& screen = *g_hardware->screenCamera;
  batch.BeginPolygon(&material);
  batch.polygons.back().fieldMask = BATCH_ALL_FIELDS;
  for (const auto& corner : corners) {
    const C3DVector point = design.Unproject(C3DVector(corner[0], corner[1], kQuadInverseDepth));
    batch.AddCorner(screen, point, corner[2], corner[3]);
  }
  batch.EndPolygon();
  batch.FlushDeferredPolygons();
  renderer.Flush();
  device->EndScene();
}

TexturedCorners TexturedRect(const SprZone& rect, const CSurface& texture, float end) {
  const float w = float(texture.width), h = float(texture.height);
  const float u0 = 1.5f / w, v0 = 1.5f / h;
  const float u1 = (float(rect.width) + end) / w, v1 = (float(rect.height) + end) / h;
  const float left = float(rect.x), top = float(rect.y);
  const float right = float(rect.x + rect.width), bottom = float(rect.y + rect.height);
  return {{{left, top, u0, v0}, {right, top, u1, v0}, {right, bottom, u1, v1}, {left, bottom, u0, v1}}};
}

bool SpriteFileSize(const char* name, int& size) {
  CFileManager& files = GetCore()->GetFileManager();
  int handle = 0;
  if (!files.Open(handle, name, "rb")) {
    files.Close(handle);
    return false;
  }
  size = files.GetFileSize(handle);
  files.Close(handle);
  return size > 0;
}
