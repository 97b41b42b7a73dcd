#include "scene/Direct3DSpriteDrawer.h"

#include <algorithm>
#include <cstring>

#include "core/Core.h"
#include "math3d/Camera.h"
#include "render3d/Renderer3D.h"
#include "scene/Sprite.h"

namespace {

// The quad lies this far away (as 1/z) so that it is never near-clipped.
constexpr float kQuadInverseDepth = 0.0001f;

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

void UseTexturePalette(uint8_t* block) {
  if (GetCore()->Use32BitsScreen()) {
    Spr_TexturePal32(block);
  } else {
    Spr_TexturePal16(block);
  }
}

bool CDirect3DSpriteDrawer::GetZone(const uint8_t* block, const SprTarget& target, int x, int y, int frame,
                                    SprZone& zone) const {
  const DesignScale scale = DesignScale::Of(m_hardware);
  const SprTarget designTarget = scale.Design(target);
  return Spr_zonetexture(block, &designTarget, scale.DesignX(x), scale.DesignY(y), frame, &zone) == 0;
}

SprZone CDirect3DSpriteDrawer::ToScreenPixels(const SprZone& zone) const {
  return DesignScale::Of(m_hardware).Screen(zone);
}

// The hardware path shows the frame scaled from design pixels: the test is
// made where the frame lies in them.
bool CDirect3DSpriteDrawer::HitTest(const uint8_t* block, int px, int py, int x, int y, int frame) const {
  const DesignScale scale = DesignScale::Of(m_hardware);
  const SprPoint point{scale.DesignX(px), scale.DesignY(py)};
  return Spr_Collision(block, &point, scale.DesignX(x), scale.DesignY(y), frame) == 1;
}

void CDirect3DSpriteDrawer::Draw(CSprite& sprite, CSurface& destination, int x, int y, int frame, bool) {
  const DesignScale scale = DesignScale::Of(m_hardware);
  const int dx = scale.DesignX(x);
  const int dy = scale.DesignY(y);
  const SprTarget drawTarget = scale.Design(sprite.ClipTarget(int(destination.width), int(destination.height)));
  SprZone zone{};
  SprTarget zoneTarget = drawTarget;
  if (Spr_zonetexture(sprite.Block(), &zoneTarget, dx, dy, frame, &zone) != 0) return;
  if (zone.width <= 0 || zone.height <= 0) return;
  if (m_hardware.renderer->Device() == nullptr) return;
  ForEachScratchTile(drawTarget, zone, [&](int side, const SprTarget& target, const SprZone& tile) {
    // The tile's texels are the frame's over the tile, placed relative to
    // the frame: where the frame is drawn does not change them.
    const SpriteTextureKey key{sprite.GetPictureId(), frame, side, tile.x - dx, tile.y - dy, tile.width, tile.height};
    if (CDirectDrawSurface* texture = TextureHolding(key, sprite, target, dx, dy)) {
      DrawTextured(sprite, *texture, tile);
    }
  });
}

// The texture holding the tile `key` names, written and uploaded only when
// no kept texture holds it; null when it cannot be written.
CDirectDrawSurface* CDirect3DSpriteDrawer::TextureHolding(const SpriteTextureKey& key, CSprite& sprite,
                                                          SprTarget target, int x, int y) {
  CSpriteTextureCache::Slot& slot = m_textures.SlotFor(key);
  if (slot.key == key) return slot.texture.get();
  slot.key = {};
  CDirectDrawSurface& texture = *slot.texture;
  {
    CSurfaceLock lock(texture, SURFACE_LOCK_WRITE);
    if (texture.pixels == nullptr) return nullptr;
    // The library clears the tile's texels and their one-texel border
    // before it writes the frame; nothing else changes.
    texture.LimitUploadTo(CRect(0, 0, key.width + 1, key.height + 1));
    target.pixels = texture.pixels;
    target.pitch = texture.pitch;
    if (Spr_AffTexture(sprite.Block(), &target, x, y, key.frame) != 0) return nullptr;
  }
  slot.key = key;
  return &texture;
}

void CDirect3DSpriteDrawer::DrawTextured(const CSprite& sprite, CDirectDrawSurface& texture, const SprZone& rect) {
  CRenderer3D& renderer = *m_hardware.renderer;
  plat::IDevice3D* device = renderer.Device();
  device->BeginScene();
  renderer.Flush();
  CPolygonBatch& batch = renderer.Batch();
  batch.Clear();
  const uint32_t filter = sprite.linearFiltering ? plat::D3DTFG_LINEAR : plat::D3DTFG_POINT;
  device->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, filter);
  device->SetTextureStageState(0, plat::D3DTSS_MINFILTER, filter);

  static CMaterial material;
  material.texture = &texture;
  material.firstColour = CFloatColor(0, 0, 0, 1);
  const unsigned transparency = sprite.GetTransparency();
  if (transparency == CSprite::kOpaque) {
    material.colour = CFloatColor(0, 0, 0, 1);
    material.flags = 0;
  } else {
    material.colour = CFloatColor(1, 1, 1, float(8 * transparency + 7) / 255.0f);
    material.flags = MATERIAL_FACTOR_BLENDED;
  }

  const TexturedCorners corners = TexturedRect(rect, texture, 1.5f);
  const CCamera& design = *m_hardware.interfaceCamera;
  const CCamera& screen = *m_hardware.screenCamera;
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
