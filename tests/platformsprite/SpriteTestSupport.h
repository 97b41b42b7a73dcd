#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sprite/SpriteDraw.h"
#include "platform/sprite/SpriteLibrary.h"
#include "platform/sprite/SpriteMemoryFiles.h"
#include "platform/sprite/SpriteWriter.h"

namespace sprite_test {

// The three screen layouts the engine sends (the bytes of `InitializeSprLib`
// for r5g6b5, x1r5g5b5 and x8r8g8b8 screens).
struct Layout {
  const char* name;
  uint8_t bytes[7];
  int bits;
};
inline const Layout k565{"565", {0, 11, 3, 5, 2, 0, 3}, 16};
inline const Layout k555{"555", {1, 10, 3, 5, 3, 0, 3}, 16};
inline const Layout k32{"32", {2, 16, 0, 8, 0, 0, 0}, 32};
// A 32-bit layout with red and blue swapped, drawn by the general routines.
inline const Layout k32Bgr{"32Bgr", {2, 0, 0, 8, 0, 16, 0}, 32};

// Layouts the engine does not send, drawn by the groups that read the
// channels' places from the layout.
inline const Layout k16Bgr{"16Bgr", {0, 0, 3, 5, 2, 11, 3}, 16};
inline const Layout k32Apart{"32Apart", {2, 20, 0, 10, 1, 0, 2}, 32};

// A screen and a palette of 256 colours of every kind in its layout, for
// drawing with the spans directly.
struct Palette {
  plat::SpriteScreen screen;
  uint32_t colours[256];

  explicit Palette(const Layout& layout) {
    EXPECT_TRUE(plat::SpriteScreen::FromLayout(layout.bytes, screen));
    for (uint32_t i = 0; i < 256; ++i) colours[i] = screen.Colour(0xFF000000 | (i * 0x9E3779B9u >> 8));
  }
};

// The routines that draw a piece faster than the plain walk of its runs.
enum class FastPath { Avx2, Avx512 };
inline constexpr FastPath kFastPaths[] = {FastPath::Avx2, FastPath::Avx512};

inline const char* NameOf(FastPath path) { return path == FastPath::Avx2 ? "AVX2" : "AVX-512"; }
// Whether this processor runs the path.
inline bool Runs(FastPath path) { return path == FastPath::Avx2 ? plat::HasAvx2() : plat::HasAvx512Vbmi(); }

template <class Span>
void DrawFast(FastPath path, const plat::CSpriteBlock& block, const plat::SpritePiece& piece, int64_t x, int64_t y,
              const plat::SpriteRect& clip, const Span& span) {
  if (path == FastPath::Avx2) {
    plat::DrawPieceAvx2(block, piece, x, y, clip, span);
  } else {
    plat::DrawPieceAvx512(block, piece, x, y, clip, span);
  }
}

inline uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
inline uint32_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t argb) { return argb & 0xFF; }

// A colour as the screen stores it, written out per layout.
inline uint32_t ScreenPixel(const Layout& layout, uint32_t argb) {
  if (&layout == &k32Bgr) return 0xFF000000 | Blue(argb) << 16 | Green(argb) << 8 | Red(argb);
  if (layout.bits == 32) return 0xFF000000 | (argb & 0xFFFFFF);
  if (layout.bytes[0] == 0) return (Red(argb) >> 3) << 11 | (Green(argb) >> 2) << 5 | Blue(argb) >> 3;
  return (Red(argb) >> 3) << 10 | (Green(argb) >> 3) << 5 | Blue(argb) >> 3;
}

// A picture drawn with letters: '.' is transparent, each other letter a colour.
inline plat::SpriteImage Picture(const std::vector<std::string>& rows) {
  static const uint32_t kColours[] = {0xFFF08040, 0xFF13579B, 0xFF2EC4A7, 0xFFFFFFFF, 0xFF010203, 0xFF7F80FE};
  plat::SpriteImage image;
  image.height = static_cast<int>(rows.size());
  image.width = static_cast<int>(rows[0].size());
  for (const std::string& row : rows) {
    for (char c : row) image.pixels.push_back(c == '.' ? 0x00FFFFFF : kColours[(c - 'A') % 6]);
  }
  return image;
}

// A surface of 16- or 32-bit pixels, read back as 32-bit values.
class Canvas {
 public:
  Canvas(int width, int height, int bits) : m_width(width), m_height(height), m_bits(bits) {
    m_bytes.resize(size_t(width) * height * (bits / 8));
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void Fill(uint32_t value) {
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) Set(x, y, value);
    }
  }
  uint32_t Get(int x, int y) const {
    const size_t i = size_t(y) * m_width + x;
    return m_bits == 32 ? reinterpret_cast<const uint32_t*>(m_bytes.data())[i]
                        : reinterpret_cast<const uint16_t*>(m_bytes.data())[i];
  }
  void Set(int x, int y, uint32_t value) {
    const size_t i = size_t(y) * m_width + x;
    if (m_bits == 32) {
      reinterpret_cast<uint32_t*>(m_bytes.data())[i] = value;
    } else {
      reinterpret_cast<uint16_t*>(m_bytes.data())[i] = static_cast<uint16_t>(value);
    }
  }
  SprTarget Target(int top, int bottom, int left, int right) {
    return {m_bytes.data(), m_width, top, bottom, left, right};
  }
  SprTarget Whole() { return Target(0, m_height, 0, m_width); }

 private:
  int m_width;
  int m_height;
  int m_bits;
  std::vector<uint8_t> m_bytes;
};

inline std::vector<uint8_t> SpriteFile(const std::vector<plat::SpriteFrame>& frames) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(plat::WriteSpriteFile(frames, file, error)) << error;
  return file;
}

inline std::vector<uint8_t> SpriteWorldFile(int faceSize, const std::vector<plat::SpwFrame>& frames) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(plat::WriteSpriteWorldFile(faceSize, frames, file, error)) << error;
  return file;
}

// The library set up for a screen, reading from files in memory; a block is
// allocated at its file's size, as the engine does.
class SpriteLibraryFixture : public ::testing::Test {
 protected:
  void SetUp() override { SetScreen(k32); }
  void TearDown() override {
    Spr_Release();
    Spw_SetFaceSize(0);
  }

  void SetScreen(const Layout& layout) {
    Spr_Release();
    ASSERT_EQ(Spr_Init(kSprLibraryVersion, layout.bytes, 0), SPR_OK);
    ASSERT_EQ(m_files.Install(), SPR_OK);
  }

  // Loads `file` under `name` with `load` (Spr_Load or Spw_Load).
  std::vector<uint8_t> Load(const std::vector<uint8_t>& file, int (*load)(const char*, void*) = &Spr_Load,
                            int expected = SPR_OK, const std::string& name = "sprite") {
    m_files.Add(name, file);
    std::vector<uint8_t> block(file.size());
    EXPECT_EQ(load(name.c_str(), block.data()), expected);
    return block;
  }

  plat::CSpriteMemoryFiles m_files;
};

}  // namespace sprite_test
