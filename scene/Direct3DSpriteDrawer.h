#pragma once

#include "scene/SpriteDrawer.h"
#include "scene/SpriteTextureCache.h"

class CCamera;
class CDirectDrawSurface;
class CRenderer3D;

// What the hardware path draws through: the renderer object with its
// device, the screen camera (the screen's size), the interface camera (the
// design size sprites are placed in) and the scratch textures of 16, 32, 64
// and 128 pixels (the sprite-world figures'). Borrowed from the core, which
// keeps them while the hardware renderer runs.
struct SpriteHardware {
  CRenderer3D* renderer = nullptr;
  const CCamera* screenCamera = nullptr;
  const CCamera* interfaceCamera = nullptr;
  CDirectDrawSurface* scratch[4] = {};

  // The scratch texture of a side ForEachScratchTile gives.
  CDirectDrawSurface* Scratch(int side) const {
    return scratch[side == 16 ? 0 : side == 32 ? 1 : side == 64 ? 2 : 3];
  }
};

// Gives a block just loaded the palette of textures in the screen's depth,
// which the hardware path draws its frames from.
void UseTexturePalette(uint8_t* block);

// Hardware mode: a frame is placed in the interface's design pixels,
// written into a texture of the size it takes and drawn as one textured
// quad scaled to the screen. The texture is kept: a frame drawn again as it
// was (the same picture, the same part of it shown) is drawn from it
// without writing or uploading it again.
class CDirect3DSpriteDrawer : public ISpriteDrawer {
 public:
  explicit CDirect3DSpriteDrawer(const SpriteHardware& hardware) : m_hardware(hardware) {}

  const SpriteHardware& Hardware() const { return m_hardware; }
  void PrepareBlock(uint8_t* block) const override { UseTexturePalette(block); }
  void Draw(CSprite& sprite, CSurface& destination, int x, int y, int frame, bool locked) override;
  bool GetZone(const uint8_t* block, const SprTarget& target, int x, int y, int frame, SprZone& zone) const override;
  SprZone ToScreenPixels(const SprZone& zone) const override;
  bool HitTest(const uint8_t* block, int px, int py, int x, int y, int frame) const override;

 private:
  CDirectDrawSurface* TextureHolding(const SpriteTextureKey& key, CSprite& sprite, SprTarget target, int x, int y);
  void DrawTextured(const CSprite& sprite, CDirectDrawSurface& texture, const SprZone& rect);

  SpriteHardware m_hardware;
  CSpriteTextureCache m_textures;
};
