/*
 * Draws a sprite's frames by writing pixels into the destination's memory, and answers zone and
 * hit questions from the library's result codes.
 */
#include "scene/SoftSpriteDrawer.h"

#include <memory>

#include "display/Surface.h"
#include "scene/Sprite.h"

void CSoftSpriteDrawer::Draw(CSprite& sprite, CSurface& destination, int x, int y, int frame, bool locked) {
  // Pixels and pitch are read only once the surface is locked, and the lock lasts until the
  // function returns, after the last pixel is written.
  std::unique_ptr<CSurfaceLock> lock;
  if (!locked) lock = std::make_unique<CSurfaceLock>(destination, SURFACE_LOCK_WRITE);
  if (destination.pixels == nullptr) return;
  SprTarget target = sprite.ClipTarget(int(destination.width), int(destination.height));
  target.pixels = destination.pixels;
  target.pitch = destination.pitch;
  sprite.DrawPixels(target, x, y, frame);
}

bool CSoftSpriteDrawer::GetZone(const uint8_t* block, const SprTarget& target, int x, int y, int frame,
                                SprZone& zone) const {
  return Spr_Getz(block, &target, x, y, frame, &zone) == 0;
}

bool CSoftSpriteDrawer::HitTest(const uint8_t* block, int px, int py, int x, int y, int frame) const {
  const SprPoint point{px, py};
  return Spr_Collision(block, &point, x, y, frame) == 1;
}
