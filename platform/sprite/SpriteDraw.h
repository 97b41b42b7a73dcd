#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/sprite/SpriteBlock.h"
#include "platform/system/CpuFeatures.h"

// The sprite library's drawing core: one walk over the opaque runs of a
// piece, cut by a clip rectangle, that hands each visible span to an
// operation (screen pixels, blended pixels, texels, a hit test). The
// operation is a template argument, so each routine is chosen once per call
// and its per-pixel loop carries no branch on the pixel format.
namespace plat {

// A rectangle, right and bottom exclusive; 64-bit so that positions from the
// caller plus offsets from the file cannot wrap.
struct SpriteRect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;

  bool IsEmpty() const { return left >= right || top >= bottom; }
  SpriteRect Intersect(const SpriteRect& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
};

// How the pixels of a file map onto the destination: `to` destination pixels
// for `from` file pixels (a sprite-world file made for faces of `from`
// pixels drawn on faces of `to`). Destination pixel d shows file pixel
// floor(d * from / to); file pixel s starts at destination pixel
// ceil(s * to / from). Drawing, zones and hit tests all use these two.
struct SpriteScale {
  int64_t to = 1;
  int64_t from = 1;

  bool IsIdentity() const { return to == from; }
  int64_t Start(int64_t source) const { return FloorDiv(source * to + from - 1, from); }
  int64_t Source(int64_t destination) const { return FloorDiv(destination * from, to); }

 private:
  static int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
};

// One file pixel per destination pixel: the maps of `SpriteScale` without
// their divisions, for sprites and for sprite worlds drawn at their own size.
struct IdentityMap {
  static constexpr bool kIdentity = true;
  static int64_t Start(int64_t source) { return source; }
  static int64_t Source(int64_t destination) { return destination; }
};

struct ScaledMap {
  static constexpr bool kIdentity = false;
  SpriteScale scale;
  int64_t Start(int64_t source) const { return scale.Start(source); }
  int64_t Source(int64_t destination) const { return scale.Source(destination); }
};

// The destination rectangle of a piece whose top-left file pixel is (x, y).
template <class Map>
SpriteRect PlacedRect(const SpritePiece& piece, int64_t x, int64_t y, const Map& map) {
  return {map.Start(x), map.Start(y), map.Start(x + piece.width), map.Start(y + piece.height)};
}

// Calls span(row, column, indices, count) for every run of opaque pixels of
// the piece placed with its top-left file pixel at (x, y), inside `clip`:
// `count` destination pixels from (column, row) show the palette indices
// from `indices` on. Scaled pieces come one pixel per span.
template <class Map, class Span>
void ForEachOpaqueSpan(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y, const Map& map,
                       const SpriteRect& clip, Span&& span) {
  const SpriteRect visible = PlacedRect(piece, x, y, map).Intersect(clip);
  if (visible.IsEmpty()) return;
  for (int64_t row = visible.top; row < visible.bottom; ++row) {
    const uint8_t* at = block.Row(piece, static_cast<int32_t>(map.Source(row) - y));
    const uint16_t runs = sprite_format::Load<uint16_t>(at);
    at += 2;
    int64_t source = x;  // file column of the next pixel
    for (uint16_t run = 0; run < runs; ++run) {
      source += sprite_format::Load<uint16_t>(at);
      const uint16_t count = sprite_format::Load<uint16_t>(at + 2);
      at += sprite_format::kRunHeaderSize;
      const int64_t first = std::max(map.Start(source), visible.left);
      const int64_t last = std::min(map.Start(source + count), visible.right);
      if constexpr (Map::kIdentity) {
        if (first < last) span(row, first, at + (first - source), last - first);
      } else {
        for (int64_t column = first; column < last; ++column) {
          span(row, column, at + (map.Source(column) - source), int64_t{1});
        }
      }
      at += count;
      source += count;
      if (map.Start(source) >= visible.right) break;
    }
  }
}

// The screen's pixel layout as `Spr_Init` describes it.
struct SpriteScreen {
  bool is32 = false;
  uint32_t shift[3] = {};  // red, green, blue
  uint32_t loss[3] = {};   // 8 minus the channel's width
  uint32_t max[3] = {};    // largest channel value
  uint32_t fill = 0;       // bits outside the channels, set on 32-bit screens

  // False for a layout that cannot be drawn: unknown mode, a channel wider
  // than 8 bits or reaching past the pixel.
  static bool FromLayout(const uint8_t* layout, SpriteScreen& screen);

  // An a8r8g8b8 colour in this layout (channels truncated to their width).
  uint32_t Colour(uint32_t argb) const;
  // The same colour rounded to this layout's precision and widened back to
  // a8r8g8b8, alpha 255.
  uint32_t Quantised(uint32_t argb) const;
};

// Opaque pixels: the palette entry in the screen's layout.
template <class Pixel>
struct CopySpan {
  Pixel* pixels;
  int64_t pitch;
  const uint32_t* colours;

  void operator()(int64_t row, int64_t column, const uint8_t* indices, int64_t count) const {
    Pixel* out = pixels + row * pitch + column;
    for (int64_t i = 0; i < count; ++i) out[i] = static_cast<Pixel>(colours[indices[i]]);
  }
};

// Translucent drawing: each channel becomes (s a + d (255 - a) + 127) / 255,
// computed as t = s a + d (255 - a) + 128, (t + (t >> 8)) >> 8, which gives
// the same value for every channel value and alpha. Red and blue are blended
// side by side in one word (red from bit 16, blue from bit 0; each lane stays
// below 65536), green in another (from bit 8). Each palette colour's share
// s a + 128 is worked out once per call.
struct BlendTerms {
  uint32_t alpha = 0;
  uint32_t keep = 0;  // 255 - a
  const uint32_t* colours = nullptr;  // the palette in the screen's layout
  uint32_t redBlue[256] = {};
  uint32_t green[256] = {};

  BlendTerms(const SpriteScreen& screen, const uint32_t* colours, uint32_t alpha)
      : alpha(alpha), keep(255 - alpha), colours(colours) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = colours[i];
      redBlue[i] = (Channel(screen, c, 0) << 16 | Channel(screen, c, 2)) * alpha + 0x800080;
      green[i] = (Channel(screen, c, 1) << 8) * alpha + 0x8000;
    }
  }

  static uint32_t Channel(const SpriteScreen& screen, uint32_t pixel, int c) {
    return (pixel >> screen.shift[c]) & screen.max[c];
  }
  static uint32_t DivideRedBlue(uint32_t t) { return ((t + ((t >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF; }
  static uint32_t DivideGreen(uint32_t t) { return ((t + ((t >> 8) & 0xFF00)) >> 8) & 0xFF00; }
};

// Any layout: the channels are moved into the lanes and back by their shifts.
template <class Pixel>
struct BlendSpan {
  Pixel* pixels;
  int64_t pitch;
  const BlendTerms* terms;
  const SpriteScreen* screen;

  void operator()(int64_t row, int64_t column, const uint8_t* indices, int64_t count) const {
    Pixel* out = pixels + row * pitch + column;
    // Local copies: stores through `out` could otherwise alias them.
    const uint32_t keep = terms->keep, fill = screen->fill;
    const uint32_t shiftRed = screen->shift[0], shiftGreen = screen->shift[1], shiftBlue = screen->shift[2];
    const uint32_t maxRed = screen->max[0], maxGreen = screen->max[1], maxBlue = screen->max[2];
    const uint32_t* redBlueTerms = terms->redBlue;
    const uint32_t* greenTerms = terms->green;
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t d = out[i];
      const uint32_t redBlue = ((d >> shiftRed) & maxRed) << 16 | ((d >> shiftBlue) & maxBlue);
      const uint32_t green = ((d >> shiftGreen) & maxGreen) << 8;
      const uint32_t rb = BlendTerms::DivideRedBlue(redBlueTerms[indices[i]] + redBlue * keep);
      const uint32_t g = BlendTerms::DivideGreen(greenTerms[indices[i]] + green * keep);
      out[i] = static_cast<Pixel>(fill | (rb >> 16) << shiftRed | (g >> 8) << shiftGreen | (rb & 0xFF) << shiftBlue);
    }
  }
};

// x8r8g8b8, the usual 32-bit screen: its channels already lie in the lanes.
struct X8R8G8B8BlendSpan {
  uint32_t* pixels;
  int64_t pitch;
  const BlendTerms* terms;
  const SpriteScreen* screen;

  static bool Fits(const SpriteScreen& screen) {
    return screen.is32 && screen.shift[0] == 16 && screen.shift[1] == 8 && screen.shift[2] == 0 &&
           screen.loss[0] == 0 && screen.loss[1] == 0 && screen.loss[2] == 0;
  }

  void operator()(int64_t row, int64_t column, const uint8_t* indices, int64_t count) const {
    uint32_t* out = pixels + row * pitch + column;
    const uint32_t keep = terms->keep, fill = screen->fill;
    const uint32_t* redBlueTerms = terms->redBlue;
    const uint32_t* greenTerms = terms->green;
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t d = out[i];
      out[i] = fill | BlendTerms::DivideRedBlue(redBlueTerms[indices[i]] + (d & 0xFF00FF) * keep) |
               BlendTerms::DivideGreen(greenTerms[indices[i]] + (d & 0xFF00) * keep);
    }
  }
};

// Texels of a texture whose texel (0, 0) shows destination pixel (originX,
// originY).
struct TexelSpan {
  uint32_t* texels;
  int64_t pitch;
  const uint32_t* colours;
  int64_t originX;
  int64_t originY;

  void operator()(int64_t row, int64_t column, const uint8_t* indices, int64_t count) const {
    uint32_t* out = texels + (row - originY) * pitch + (column - originX);
    for (int64_t i = 0; i < count; ++i) out[i] = colours[indices[i]];
  }
};

// The same pixels as ForEachOpaqueSpan with the span, drawn in AVX2: each
// row's runs are walked in one loop that keeps the span's constants in
// registers, so that short runs pay little besides their pixels. Built for
// AVX2 as a whole (SpriteDrawAvx2.cpp, which makes it for each of the
// screen spans above): call it only where HasAvx2().
template <typename Span>
void DrawPieceAvx2(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                   const SpriteRect& clip, const Span& span);

// The same again with AVX-512, the palette looked up by byte permutations
// rather than gathers (SpriteDrawAvx512.cpp, for the same spans): call it
// only where HasAvx512Vbmi().
template <typename Span>
void DrawPieceAvx512(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                     const SpriteRect& clip, const Span& span);

// Draws the piece's opaque spans with one of the screen spans above, with
// the widest instructions the processor has where the piece is drawn at its
// own size.
template <class Map, class Span>
void DrawOpaqueSpans(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y, const Map& map,
                     const SpriteRect& clip, const Span& span) {
  if constexpr (Map::kIdentity) {
    if (HasAvx512Vbmi()) return DrawPieceAvx512(block, piece, x, y, clip, span);
    if (HasAvx2()) return DrawPieceAvx2(block, piece, x, y, clip, span);
  }
  ForEachOpaqueSpan(block, piece, x, y, map, clip, span);
}

}  // namespace plat
