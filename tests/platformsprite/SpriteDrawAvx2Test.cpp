#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sprite/SpriteDraw.h"
#include "tests/platformsprite/SpriteTestSupport.h"
#include "tests/video/GuardedBytes.h"

using namespace sprite_test;

namespace {

constexpr int kLongest = 140;
constexpr int kFirstSkip = 1, kSecondSkip = 3;

// A one-row piece of two runs, the second `length` pixels long and the
// first filling up to kLongest + 1, built so that the row's last index is
// the last readable byte: the row table first, the row at the end.
struct GuardedRow {
  GuardedBytes memory{4096};
  uint8_t* block = nullptr;
  plat::SpritePiece piece;

  explicit GuardedRow(int length) {
    const int first = kLongest + 1 - length;
    std::vector<uint8_t> row;
    const auto put16 = [&](int value) {
      row.push_back(uint8_t(value));
      row.push_back(uint8_t(value >> 8));
    };
    put16(2);
    put16(kFirstSkip);
    put16(first);
    for (int i = 0; i < first; ++i) row.push_back(uint8_t(i * 37 + length));
    put16(kSecondSkip);
    put16(length);
    for (int i = 0; i < length; ++i) row.push_back(uint8_t(i * 53 + 11 * length));
    const uint32_t rowAt = 4;
    block = memory.AtTheEnd(rowAt + row.size());
    if (block == nullptr) return;
    std::memcpy(block, &rowAt, 4);
    std::memcpy(block + rowAt, row.data(), row.size());
    piece.width = kFirstSkip + first + kSecondSkip + length;
    piece.height = 1;
  }
};

// Draws `row` over a guarded destination row through the span's own loop
// and through each fast path the processor runs, and expects the same pixels.
template <class Pixel, class MakeSpan>
void ExpectFastPathsDrawAsTheLoop(const GuardedRow& row, const plat::SpriteRect& clip, MakeSpan&& makeSpan,
                                  const std::string& why) {
  const size_t width = size_t(row.piece.width);
  const plat::CSpriteBlock block(row.block);
  for (const FastPath path : kFastPaths) {
    if (!Runs(path)) continue;
    GuardedBytes memory[2] = {GuardedBytes(width * sizeof(Pixel)), GuardedBytes(width * sizeof(Pixel))};
    Pixel* pixels[2];
    for (int i = 0; i < 2; ++i) {
      pixels[i] = reinterpret_cast<Pixel*>(memory[i].AtTheEnd(width * sizeof(Pixel)));
      ASSERT_NE(pixels[i], nullptr);
      for (size_t x = 0; x < width; ++x) pixels[i][x] = Pixel(0xFF000000 | uint32_t(x * 0x3F1E2D));
    }
    plat::ForEachOpaqueSpan(block, row.piece, 0, 0, plat::IdentityMap{}, clip, makeSpan(pixels[0]));
    DrawFast(path, block, row.piece, 0, 0, clip, makeSpan(pixels[1]));
    for (size_t x = 0; x < width; ++x) {
      ASSERT_EQ(pixels[1][x], pixels[0][x]) << NameOf(path) << " " << why << " at " << x;
    }
  }
}

class SpriteDrawAvx2Test : public ::testing::TestWithParam<const Layout*> {
 protected:
  void SetUp() override {
    if (!plat::HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  }
};

// Runs of every length, whole and cut by the clip on either side, opaque
// and at several levels, each row ending at an unreadable page under a
// destination row that ends at one too: the AVX2 and AVX-512 drawings give
// the loop's pixels and read nothing past the row.
TEST_P(SpriteDrawAvx2Test, RunsOfEveryLengthDrawAsTheLoopWithoutReadingPastTheRow) {
  const Layout& layout = *GetParam();
  const Palette palette(layout);
  const plat::SpriteScreen& screen = palette.screen;
  for (int length = 1; length <= kLongest; ++length) {
    const GuardedRow row(length);
    ASSERT_NE(row.block, nullptr);
    const int64_t width = row.piece.width;
    const plat::SpriteRect whole{0, 0, width, 1}, cut{kFirstSkip + 2, 0, width - 3, 1};
    for (const plat::SpriteRect& clip : {whole, cut}) {
      const std::string why = std::string(layout.name) + " length " + std::to_string(length) + " clip " +
                              std::to_string(clip.left) + ".." + std::to_string(clip.right);
      const auto draw = [&](auto pixel) {
        using Pixel = decltype(pixel);
        ExpectFastPathsDrawAsTheLoop<Pixel>(
            row, clip, [&](Pixel* p) { return plat::CopySpan<Pixel>{p, width, palette.colours}; }, why + " opaque");
        for (const uint32_t alpha : {7u, 135u, 247u}) {
          const plat::BlendTerms terms(screen, palette.colours, alpha);
          ExpectFastPathsDrawAsTheLoop<Pixel>(
              row, clip, [&](Pixel* p) { return plat::BlendSpan<Pixel>{p, width, &terms, &screen}; },
              why + " alpha " + std::to_string(alpha));
          if constexpr (sizeof(Pixel) == 4) {
            if (!plat::X8R8G8B8BlendSpan::Fits(screen)) continue;
            ExpectFastPathsDrawAsTheLoop<Pixel>(
                row, clip, [&](Pixel* p) { return plat::X8R8G8B8BlendSpan{p, width, &terms, &screen}; },
                why + " x8r8g8b8 alpha " + std::to_string(alpha));
          }
        }
      };
      if (layout.bits == 32) {
        draw(uint32_t{});
      } else {
        draw(uint16_t{});
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpriteDrawAvx2Test,
                         ::testing::Values(&k565, &k555, &k16Bgr, &k32, &k32Bgr, &k32Apart),
                         [](const auto& info) { return std::string("Screen") + info.param->name; });

}  // namespace
