#pragma once

#include <cstdint>

#include "platform/sprite/SpriteLibrary.h"

class CSprite;
class CSurface;

// How a sprite's frames reach the screen in one render mode: the core makes
// the drawer of the mode at display reset and installs it on `CSprite`, so
// that no draw asks again which mode runs.
class ISpriteDrawer {
 public:
  virtual ~ISpriteDrawer() = default;
  // Readies a block just loaded for this mode's drawing.
  virtual void PrepareBlock(uint8_t* block) const = 0;
  // Draws a frame the sprite has at (x, y), in screen pixels.
  virtual void Draw(CSprite& sprite, CSurface& destination, int x, int y, int frame, bool locked) = 0;
  // The rectangle the frame covers at (x, y) within `target`'s clip, both
  // in screen pixels; the zone comes out in this mode's pixels.
  virtual bool GetZone(const uint8_t* block, const SprTarget& target, int x, int y, int frame, SprZone& zone) const = 0;
  // A zone from GetZone in screen pixels.
  virtual SprZone ToScreenPixels(const SprZone& zone) const = 0;
  // True when the screen point (px, py) falls on an opaque pixel of the
  // frame drawn at (x, y).
  virtual bool HitTest(const uint8_t* block, int px, int py, int x, int y, int frame) const = 0;
};
