/*
 * Finds the texture for a part of a sprite frame by scanning the pool of its side: an equal key is
 * reused, a pool not yet full grows by a texture, and a full one gives up its least recently used
 * slot.
 */
#include "scene/SpriteTextureCache.h"

#include <algorithm>
#include <bit>

#include "display/DirectDrawSurface.h"

CSpriteTextureCache::CSpriteTextureCache() = default;
CSpriteTextureCache::~CSpriteTextureCache() = default;

CSpriteTextureCache::Slot& CSpriteTextureCache::SlotFor(const SpriteTextureKey& key) {
  // 16 texels is the 5th bit.
  const int pool = std::clamp(int(std::bit_width(unsigned(std::max(key.side, 0)))) - 5, 0, kSides - 1);
  // Side 16 has a bit width of 5 and gives pool 0, 64 has 7 and gives pool 2; the clamp keeps
  // other sides within the array.
  std::vector<Slot>& slots = m_slots[pool];
  Slot* chosen = nullptr;
  for (Slot& slot : slots) {
    if (slot.key == key) {
      chosen = &slot;
      break;
    }
    if (chosen == nullptr || slot.lastUse < chosen->lastUse) chosen = &slot;
  }
  if (chosen == nullptr || (chosen->key != key && slots.size() < kTexturesPerSide)) {
    // Reserved in full at once, so that adding a slot never moves the others and references handed
    // out earlier stay valid.
    if (slots.capacity() == 0) slots.reserve(kTexturesPerSide);
    chosen = &slots.emplace_back();
    chosen->texture = std::make_unique<CDirectDrawSurface>(unsigned(key.side), unsigned(key.side),
                                                           CPixelFormat(PIXEL_A8R8G8B8),
                                                           DDSURFACE_TEXTURE | DDSURFACE_MANAGED);
  }
  chosen->lastUse = ++m_uses;
  return *chosen;
}
