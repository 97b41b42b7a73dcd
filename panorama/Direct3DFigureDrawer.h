#pragma once

#include "panorama/FigureDrawer.h"
#include "scene/Direct3DSpriteDrawer.h"

// Hardware mode: each face's part of the frame goes through a scratch
// texture drawn as a polygon over the panorama; the faces are never
// painted on.
class CDirect3DFigureDrawer : public IFigureDrawer {
 public:
  explicit CDirect3DFigureDrawer(const SpriteHardware& hardware) : m_hardware(hardware) {}

  void PrepareBlock(uint8_t* block) const override { UseTexturePalette(block); }
  void Draw(uint8_t* block, CWarpItem& panorama, uint32_t frame) override;
  void MarkDirtyTiles(const uint8_t*, CWarpItem&, uint32_t) override {}

 private:
  // Draws one zone of a face, through the texture, as a polygon over the
  // panorama; the zone's pixels start at texel (1, 1).
  void DrawTile(uint8_t* block, CDirectDrawSurface& texture, const SprDestination& clip, const SprZone& zone,
                uint32_t frame, int face);

  SpriteHardware m_hardware;
};
