#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CDirectDrawSurface;

// What a sprite texture holds: the part of a frame of one picture of a
// sprite (see CSprite::GetPictureId) that a tile covers, placed relative to
// where the frame is drawn, in a texture of `side` texels. Picture 0 is no
// picture.
struct SpriteTextureKey {
  uint64_t picture = 0;
  int frame = 0;
  int side = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const SpriteTextureKey&) const = default;
};

// The textures the hardware sprite drawer writes frames into, kept so that
// a frame drawn again as it was is neither written nor uploaded again: a
// bounded number of each side, the one used least lately given over to a
// frame not held.
class CSpriteTextureCache {
 public:
  static constexpr size_t kTexturesPerSide = 48;

  struct Slot {
    SpriteTextureKey key;
    std::unique_ptr<CDirectDrawSurface> texture;
    uint64_t lastUse = 0;
  };

  CSpriteTextureCache();
  ~CSpriteTextureCache();
  CSpriteTextureCache(const CSpriteTextureCache&) = delete;
  CSpriteTextureCache& operator=(const CSpriteTextureCache&) = delete;

  // The slot holding `key`; else the one to write it into, whose key then
  // differs until the writer sets it.
  Slot& SlotFor(const SpriteTextureKey& key);

 private:
  // The sides ForEachScratchTile gives: 16, 32, 64 and 128.
  static constexpr int kSides = 4;
  std::vector<Slot> m_slots[kSides];
  uint64_t m_uses = 0;
};
