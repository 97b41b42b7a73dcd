#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sprite/SpriteDraw.h"
#include "tests/platformsprite/SpriteTestSupport.h"
#include "tests/video/GuardedBytes.h"

using namespace sprite_test;

namespace {

// The destination: an odd pitch, so that rows start at every alignment,
// ending at an unreadable page, so that a pixel written past the bottom
// right corner faults.
constexpr int kSurfaceWidth = 101;
constexpr int kSurfaceHeight = 23;

// Run lengths around the group and step widths of the fast paths.
constexpr int kLengths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 129};

// A sprite whose rows alternate transparent and opaque runs of random
// lengths, with indices over the whole palette.
struct RandomSprite {
  int width;
  int height;
  unsigned seed;
};

const RandomSprite kSprites[] = {
    {1, 3, 1}, {9, 4, 2}, {37, 7, 3}, {77, 9, 4}, {131, 6, 5}, {203, 5, 6},
};

plat::SpriteImage MakeImage(const RandomSprite& sprite) {
  std::mt19937 random(sprite.seed);
  plat::SpriteImage image;
  image.width = sprite.width;
  image.height = sprite.height;
  for (int y = 0; y < sprite.height; ++y) {
    bool opaque = random() % 2 == 0;
    for (int x = 0; x < sprite.width;) {
      const int length = kLengths[random() % std::size(kLengths)];
      for (int i = 0; i < length && x < sprite.width; ++i, ++x) {
        image.pixels.push_back(opaque ? 0xFF000000 | (random() % 256 * 0x9E3779B9u >> 8) : 0);
      }
      opaque = !opaque;
    }
  }
  return image;
}

// The sprite's file, checked and loaded as the library loads it.
struct LoadedSprite {
  std::vector<uint8_t> bytes;
  plat::SpritePiece piece;

  explicit LoadedSprite(const RandomSprite& sprite) : bytes(SpriteFile({{MakeImage(sprite), 0, 0}})) {
    EXPECT_TRUE(plat::CSpriteBlock::Check(bytes.data(), bytes.size(), plat::SpriteKind::Sprite));
    plat::CSpriteBlock block(bytes.data());
    block.MarkLoaded();
    piece = block.Piece(block.FirstPiece(0));
  }
};

// Where a piece is drawn, and the clip.
struct Placement {
  int64_t x;
  int64_t y;
  plat::SpriteRect clip;
  std::string name;
};

// Every alignment of the piece's left edge across a 64-byte line, and the
// piece crossing each edge of the surface and of a clip inside it.
std::vector<Placement> PlacementsOf(const plat::SpritePiece& piece) {
  const plat::SpriteRect whole{0, 0, kSurfaceWidth, kSurfaceHeight};
  const int64_t w = piece.width, h = piece.height;
  std::vector<Placement> placements;
  for (int64_t x = 0; x < 32; ++x) placements.push_back({x, 1, whole, "at x " + std::to_string(x)});
  placements.push_back({-5, -2, whole, "over the top left corner"});
  placements.push_back({kSurfaceWidth - w + 7, kSurfaceHeight - h + 2, whole, "over the bottom right corner"});
  placements.push_back({-w / 2, kSurfaceHeight - h + 1, whole, "over the bottom left corner"});
  placements.push_back({kSurfaceWidth - w / 2, -1, whole, "over the top right corner"});
  placements.push_back({2, 1, {5, 2, 2 + w - 3, 1 + h - 1}, "cut on all four sides by the clip"});
  placements.push_back({3, 0, {0, 0, 3 + w / 2 + 1, kSurfaceHeight}, "cut in the middle by the clip"});
  return placements;
}

// A surface of pixels in guarded memory, filled with a pattern of every
// value.
template <class Pixel>
struct Surface {
  GuardedBytes memory{sizeof(Pixel) * kSurfaceWidth * kSurfaceHeight};
  Pixel* pixels = reinterpret_cast<Pixel*>(memory.AtTheEnd(sizeof(Pixel) * kSurfaceWidth * kSurfaceHeight));

  Surface() {
    for (int i = 0; i < kSurfaceWidth * kSurfaceHeight; ++i) pixels[i] = Pixel(0xFF000000 | (i * 0x2F6B3D1u));
  }
};

class SpriteFastPathTest : public ::testing::TestWithParam<std::tuple<FastPath, const Layout*>> {
 protected:
  void SetUp() override {
    if (!Runs(std::get<0>(GetParam()))) GTEST_SKIP() << "the processor does not run " << NameOf(std::get<0>(GetParam()));
  }

  // Draws the piece through the plain walk and the fast path on equal
  // surfaces, and expects equal pixels.
  template <class Pixel, class MakeSpan>
  void ExpectSamePixels(const LoadedSprite& sprite, const Placement& at, MakeSpan&& makeSpan, const std::string& why) {
    Surface<Pixel> plain, fast;
    ASSERT_NE(plain.pixels, nullptr);
    ASSERT_NE(fast.pixels, nullptr);
    const plat::CSpriteBlock block(sprite.bytes.data());
    plat::ForEachOpaqueSpan(block, sprite.piece, at.x, at.y, plat::IdentityMap{}, at.clip, makeSpan(plain.pixels));
    DrawFast(std::get<0>(GetParam()), block, sprite.piece, at.x, at.y, at.clip, makeSpan(fast.pixels));
    for (int i = 0; i < kSurfaceWidth * kSurfaceHeight; ++i) {
      ASSERT_EQ(fast.pixels[i], plain.pixels[i]) << why << ", " << at.name << ": pixel (" << i % kSurfaceWidth
                                                 << ", " << i / kSurfaceWidth << ")";
    }
  }
};

// Random runs of every length around the group widths, sprites of odd
// widths placed at every alignment and across every edge of the surface and
// the clip, opaque and at alphas 0, 255 and between: the fast paths draw
// exactly the pixels of the plain walk, and nothing outside it.
TEST_P(SpriteFastPathTest, DrawsRandomSpritesAsThePlainWalk) {
  const Layout& layout = *std::get<1>(GetParam());
  const Palette palette(layout);
  const plat::SpriteScreen& screen = palette.screen;
  for (const RandomSprite& random : kSprites) {
    const LoadedSprite sprite(random);
    for (const Placement& at : PlacementsOf(sprite.piece)) {
      const std::string why = "sprite " + std::to_string(random.width) + "x" + std::to_string(random.height);
      const auto draw = [&](auto pixel) {
        using Pixel = decltype(pixel);
        ExpectSamePixels<Pixel>(
            sprite, at, [&](Pixel* p) { return plat::CopySpan<Pixel>{p, kSurfaceWidth, palette.colours}; },
            why + " opaque");
        for (const uint32_t alpha : {0u, 7u, 128u, 201u, 255u}) {
          const plat::BlendTerms terms(screen, palette.colours, alpha);
          const std::string blend = why + " alpha " + std::to_string(alpha);
          ExpectSamePixels<Pixel>(
              sprite, at, [&](Pixel* p) { return plat::BlendSpan<Pixel>{p, kSurfaceWidth, &terms, &screen}; },
              blend);
          if constexpr (sizeof(Pixel) == 4) {
            if (!plat::X8R8G8B8BlendSpan::Fits(screen)) continue;
            ExpectSamePixels<Pixel>(
                sprite, at, [&](Pixel* p) { return plat::X8R8G8B8BlendSpan{p, kSurfaceWidth, &terms, &screen}; },
                blend + " x8r8g8b8");
          }
        }
      };
      if (layout.bits == 32) {
        draw(uint32_t{});
      } else {
        draw(uint16_t{});
      }
      if (HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PathsAndLayouts, SpriteFastPathTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths),
                                            ::testing::Values(&k565, &k555, &k16Bgr, &k32, &k32Bgr, &k32Apart)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == FastPath::Avx2 ? "Avx2" : "Avx512") +
                                  "Screen" + std::get<1>(info.param)->name;
                         });

}  // namespace
