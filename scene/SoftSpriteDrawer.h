#pragma once

#include "scene/SpriteDrawer.h"

// Software mode: a frame is written straight into the locked destination.
class CSoftSpriteDrawer : public ISpriteDrawer {
 public:
  void PrepareBlock(uint8_t*) const override {}
  void Draw(CSprite& sprite, CSurface& destination, int x, int y, int frame, bool locked) override;
  bool GetZone(const uint8_t* block, const SprTarget& target, int x, int y, int frame, SprZone& zone) const override;
  SprZone ToScreenPixels(const SprZone& zone) const override { return zone; }
  bool HitTest(const uint8_t* block, int px, int py, int x, int y, int frame) const override;
};
