// Sprite and sprite-world files from outside: each input is loaded as both
// kinds into a block of exactly its size, as the engine allocates it, and a
// file the library takes is then drawn, measured and hit-tested at 16 and 32
// bits, at its own face size and scaled.
#include <cstdint>
#include <vector>

#include "platform/sprite/SpriteLibrary.h"
#include "platform/sprite/SpriteMemoryFiles.h"

namespace {

constexpr uint8_t kLayouts[2][7] = {{0, 11, 3, 5, 2, 0, 3}, {2, 16, 0, 8, 0, 0, 0}};
constexpr int kMaxFrames = 8;
// A 128-texel texture takes a zone of at most 126 pixels and its border.
constexpr int kTexture = 128;

void UseSprite(std::vector<uint8_t>& block, std::vector<uint32_t>& screen, std::vector<uint32_t>& texture) {
  const int frames = Spr_GetNb(block.data());
  Spr_TexturePal16(block.data());
  const SprTarget wide{nullptr, 0, -1000, 1000, -1000, 1000};
  const SprTarget onScreen{screen.data(), 64, 0, 48, 0, 64};
  const SprTarget inTexture{texture.data(), kTexture, 0, kTexture - 2, 0, kTexture - 2};
  for (int frame = 0; frame < frames && frame < kMaxFrames; ++frame) {
    SprSize size;
    SprZone zone;
    Spr_Gett(block.data(), frame, &size);
    Spr_Getz(block.data(), &wide, 3, -2, frame, &zone);
    for (const int position : {-7, 0, 20, 63}) {
      Spr_Aff(block.data(), &onScreen, position, position / 2, frame);
      Spr_AffTrs(block.data(), &onScreen, position / 2, position, frame, 17);
      Spr_AffTexture(block.data(), &inTexture, position, -position, frame);
      const SprPoint point{position, 5};
      Spr_Collision(block.data(), &point, 1, 2, frame);
    }
    Spr_Modoff(block.data(), 0, 0, frame);
  }
}

void UseSpriteWorld(std::vector<uint8_t>& block, std::vector<uint32_t>& face, std::vector<uint32_t>& texture) {
  const int frames = Spr_GetNb(block.data());
  const SprDestination onFace{face.data(), 64, 0, 64, 0, 64};
  const SprDestination inTexture{texture.data(), kTexture, 3, 3 + kTexture - 2, 5, 5 + kTexture - 2};
  for (const int faceSize : {0, 64, 37}) {
    Spw_SetFaceSize(faceSize);
    for (int frame = 0; frame < frames && frame < kMaxFrames; ++frame) {
      for (int side = 0; side < 6; ++side) {
        SprZone zone;
        Spw_Aff(block.data(), &onFace, frame, side);
        Spw_Getz(block.data(), &onFace, frame, side, &zone);
        Spw_AffTexture(block.data(), &inTexture, 0, 0, frame, side);
        const SprPoint point{side * 9, 30};
        Spw_Collision(block.data(), &point, frame, side);
      }
    }
  }
  Spw_SetFaceSize(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static std::vector<uint32_t> screen(64 * 64), texture(kTexture * kTexture);
  plat::CSpriteMemoryFiles files;
  files.Add("input", std::vector<uint8_t>(data, data + size));
  for (const uint8_t* layout : kLayouts) {
    Spr_Init(kSprLibraryVersion, layout, 0);
    files.Install();
    std::vector<uint8_t> block(size);
    if (Spr_Load("input", block.data()) == SPR_OK) UseSprite(block, screen, texture);
    std::vector<uint8_t> world(size);
    if (Spw_Load("input", world.data()) == SPR_OK) UseSpriteWorld(world, screen, texture);
    Spr_Release();
  }
  return 0;
}
