// Drawing a 256 x 256 run-length sprite (a disc with ring-shaped holes, 256
// colours) into a 16- and a 32-bit surface, opaque and translucent; compare
// with memcpy of the same rectangle of pixels, row by row.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sprite/SpriteLibrary.h"
#include "platform/sprite/SpriteMemoryFiles.h"
#include "platform/sprite/SpriteWriter.h"

namespace {

// Generates a disc sprite in memory, writes it as a sprite file, loads it back through the library
// and times drawing it, beside copying a square of the same size. LoadedDisc brackets a run: its
// constructor sets the library up for one pixel layout and its destructor releases it. The BM_
// functions pair a pixel type with the layout table of the same width, and the two must be changed
// together.
constexpr int kSize = 256;
// Drawn at (32, 32), the sprite has 32 free pixels on each side: 32 + 256 + 32 = 320.
constexpr int kPitch = 320;  // the surface, with room around the sprite
constexpr uint8_t kLayout565[7] = {0, 11, 3, 5, 2, 0, 3};
constexpr uint8_t kLayout32[7] = {2, 16, 0, 8, 0, 0, 0};

plat::SpriteImage Disc() {
  plat::SpriteImage image;
  image.width = image.height = kSize;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int dx = x - kSize / 2, dy = y - kSize / 2, r2 = dx * dx + dy * dy;
      // Inside radius 128, squared distances fall into bands of 700, and one band in five is a
      // hole. The first hole covers r2 from 2800 to 3499, as 2800 / 700 = 4; the next starts at
      // 6300.
      const bool opaque = r2 < (kSize / 2) * (kSize / 2) && (r2 / 700) % 5 != 4;
      // The product can pass 24 bits (255 * 0x010305 is 0x10201FB), so the next line masks it
      // before setting the top byte.
      const uint32_t colour = uint32_t((x * 7 + y * 3) & 0xFF) * 0x010305;
      image.pixels.push_back(opaque ? 0xFF000000 | (colour & 0xFFFFFF) : 0);
    }
  }
  return image;
}

// The library set up for the layout with the disc loaded.
class LoadedDisc {
 public:
  explicit LoadedDisc(const uint8_t* layout) {
    std::vector<uint8_t> file;
    std::string error;
    plat::WriteSpriteFile({{Disc(), 0, 0}}, file, error);
    m_files.Add("disc", file);
    Spr_Init(kSprLibraryVersion, layout, 0);
    m_files.Install();
    // Spr_Load gets a bare pointer without a size, so the block must have its full length before
    // the call.
    m_block.resize(file.size());
    Spr_Load("disc", m_block.data());
  }
  ~LoadedDisc() { Spr_Release(); }
  void* Block() { return m_block.data(); }

 private:
  plat::CSpriteMemoryFiles m_files;
  std::vector<uint8_t> m_block;
};

template <class Pixel>
void Draw(benchmark::State& state, const uint8_t* layout, int level) {
  LoadedDisc disc(layout);
  // The surface is not refilled between iterations, so a translucent draw blends over the result
  // of the one before.
  std::vector<Pixel> surface(size_t(kPitch) * kPitch, Pixel(0x3535));
  const SprTarget target{surface.data(), kPitch, 0, kPitch, 0, kPitch};
  for (auto _ : state) {
    // Level 31 stands for opaque here and takes the plain call; the translucent runs pass 15.
    const int result = level == 31 ? Spr_Aff(disc.Block(), &target, 32, 32, 0)
                                   : Spr_AffTrs(disc.Block(), &target, 32, 32, 0, level);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  // Counts the full square, holes and corners included, to match Memcpy: 131,072 bytes a draw at
  // 16 bits.
  state.SetBytesProcessed(state.iterations() * kSize * kSize * int64_t(sizeof(Pixel)));
}

template <class Pixel>
void Memcpy(benchmark::State& state) {
  std::vector<Pixel> from(size_t(kSize) * kSize, Pixel(0x4242)), to(size_t(kPitch) * kPitch);
  for (auto _ : state) {
    for (int y = 0; y < kSize; ++y) {
      // Places the square where Draw puts the sprite: row 0 starts at pixel 32 * 320 + 32 =
      // 10,272.
      std::memcpy(&to[size_t(y + 32) * kPitch + 32], &from[size_t(y) * kSize], kSize * sizeof(Pixel));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kSize * kSize * int64_t(sizeof(Pixel)));
}

void BM_SpriteOpaque16(benchmark::State& state) { Draw<uint16_t>(state, kLayout565, 31); }
void BM_SpriteOpaque32(benchmark::State& state) { Draw<uint32_t>(state, kLayout32, 31); }
void BM_SpriteTranslucent16(benchmark::State& state) { Draw<uint16_t>(state, kLayout565, 15); }
void BM_SpriteTranslucent32(benchmark::State& state) { Draw<uint32_t>(state, kLayout32, 15); }
void BM_MemcpySprite16(benchmark::State& state) { Memcpy<uint16_t>(state); }
void BM_MemcpySprite32(benchmark::State& state) { Memcpy<uint32_t>(state); }

BENCHMARK(BM_SpriteOpaque16);
BENCHMARK(BM_SpriteOpaque32);
BENCHMARK(BM_SpriteTranslucent16);
BENCHMARK(BM_SpriteTranslucent32);
BENCHMARK(BM_MemcpySprite16);
BENCHMARK(BM_MemcpySprite32);

}  // namespace
