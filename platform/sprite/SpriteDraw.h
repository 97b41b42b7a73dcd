#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/sprite/SpriteBlock.h"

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

// Translucent pixels: each channel becomes (s a + d (255 - a) + 127) / 255.
template <class Pixel>
struct BlendSpan {
  Pixel* pixels;
  int64_t pitch;
  const uint32_t* colours;
  const SpriteScreen* screen;
  uint32_t alpha;

  void operator()(int64_t row, int64_t column, const uint8_t* indices, int64_t count) const {
    Pixel* out = pixels + row * pitch + column;
    const SpriteScreen& s = *screen;
    const uint32_t keep = 255 - alpha;
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t source = colours[indices[i]];
      const uint32_t destination = out[i];
      uint32_t result = s.fill;
      for (int c = 0; c < 3; ++c) {
        const uint32_t a = (source >> s.shift[c]) & s.max[c];
        const uint32_t b = (destination >> s.shift[c]) & s.max[c];
        result |= ((a * alpha + b * keep + 127) / 255) << s.shift[c];
      }
      out[i] = static_cast<Pixel>(result);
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

}  // namespace plat
