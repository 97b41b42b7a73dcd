#include "platform/text/PixelBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plat {
namespace {

// One colour channel of the target format: where it sits and how wide it is.
struct Channel {
  int shift = 0;
  int bits = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::min(std::popcount(mask), 8);
    max = (1u << bits) - 1;
  }

  // The channel of `pixel` widened to 0..255 so that full intensity stays 255.
  uint32_t Read(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint32_t v = (pixel >> shift) & max;
    if (bits >= 4) return (v << (8 - bits)) | (v >> (2 * bits - 8));
    return v * 255 / max;
  }

  uint32_t Pack(uint32_t value8) const {
    return bits == 0 ? 0 : (value8 >> (8 - bits)) << shift;
  }
};

struct Packing {
  Channel red, green, blue;
  uint32_t keep;  // bits the text never touches (alpha, padding)
  uint32_t text[3];
  uint32_t solid;  // the text colour packed

  Packing(const PixelBuffer& target, uint32_t colorRef)
      : red(target.redMask), green(target.greenMask), blue(target.blueMask),
        keep(~(target.redMask | target.greenMask | target.blueMask)),
        text{colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF},
        solid(red.Pack(text[0]) | green.Pack(text[1]) | blue.Pack(text[2])) {}

  // from + (to - from) * coverage / 255, rounded, without a division: the
  // weighted sum is at most 255 * 255, where (t + (t >> 8)) >> 8 with
  // t = v + 128 equals v / 255 rounded to nearest.
  static uint32_t Mix(uint32_t from, uint32_t to, uint32_t coverage) {
    const uint32_t t = from * (255 - coverage) + to * coverage + 128;
    return (t + (t >> 8)) >> 8;
  }

  uint32_t Blend(uint32_t pixel, uint32_t coverage) const {
    return (pixel & keep) | red.Pack(Mix(red.Read(pixel), text[0], coverage)) |
           green.Pack(Mix(green.Read(pixel), text[1], coverage)) |
           blue.Pack(Mix(blue.Read(pixel), text[2], coverage));
  }

  uint32_t Solid(uint32_t pixel) const { return (pixel & keep) | solid; }
};

template <int Bytes>
uint32_t LoadPixel(const uint8_t* p) {
  if constexpr (Bytes == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    return p[0] | (p[1] << 8) | (p[2] << 16);
  } else {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
void StorePixel(uint8_t* p, uint32_t v) {
  if constexpr (Bytes == 2) {
    const uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(p, &s, 2);
  } else if constexpr (Bytes == 3) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
  } else {
    std::memcpy(p, &v, 4);
  }
}

// The part of a w x h block at (x, y) that lies inside the buffer, as offsets
// into the block.
struct Clip {
  int x0, y0, x1, y1;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Clip ClipBlock(const PixelBuffer& target, int x, int y, int w, int h) {
  return {std::max(0, -x), std::max(0, -y), std::min(w, target.width - x),
          std::min(h, target.height - y)};
}

uint8_t* PixelAddress(const PixelBuffer& target, int x, int y, int bytes) {
  return static_cast<uint8_t*>(target.pixels) + static_cast<std::ptrdiff_t>(y) * target.pitchBytes +
         static_cast<std::ptrdiff_t>(x) * bytes;
}

template <int Bytes>
void BlendRows(const PixelBuffer& target, int x, int y, const CoverageMask& mask,
               const Packing& packing, const Clip& clip) {
  for (int row = clip.y0; row < clip.y1; ++row) {
    const uint8_t* cov = mask.coverage + static_cast<std::ptrdiff_t>(row) * mask.pitch;
    uint8_t* dst = PixelAddress(target, x + clip.x0, y + row, Bytes);
    for (int col = clip.x0; col < clip.x1; ++col, dst += Bytes) {
      const uint32_t c = cov[col];
      if (c == 0) continue;
      const uint32_t pixel = LoadPixel<Bytes>(dst);
      StorePixel<Bytes>(dst, c == 255 ? packing.Solid(pixel) : packing.Blend(pixel, c));
    }
  }
}

template <int Bytes>
void FillRows(const PixelBuffer& target, int x, int y, const Packing& packing, const Clip& clip) {
  for (int row = clip.y0; row < clip.y1; ++row) {
    uint8_t* dst = PixelAddress(target, x + clip.x0, y + row, Bytes);
    for (int col = clip.x0; col < clip.x1; ++col, dst += Bytes) {
      StorePixel<Bytes>(dst, packing.Solid(LoadPixel<Bytes>(dst)));
    }
  }
}

}  // namespace

void BlendCoverage(const PixelBuffer& target, int x, int y, const CoverageMask& mask,
                   uint32_t colorRef) {
  if (!target.IsDrawable() || mask.coverage == nullptr) return;
  const Clip clip = ClipBlock(target, x, y, mask.width, mask.height);
  if (clip.Empty()) return;
  const Packing packing(target, colorRef);
  switch (target.bitsPerPixel) {
    case 16: BlendRows<2>(target, x, y, mask, packing, clip); break;
    case 24: BlendRows<3>(target, x, y, mask, packing, clip); break;
    case 32: BlendRows<4>(target, x, y, mask, packing, clip); break;
  }
}

void FillSolid(const PixelBuffer& target, int x, int y, int width, int height,
               uint32_t colorRef) {
  if (!target.IsDrawable()) return;
  const Clip clip = ClipBlock(target, x, y, width, height);
  if (clip.Empty()) return;
  const Packing packing(target, colorRef);
  switch (target.bitsPerPixel) {
    case 16: FillRows<2>(target, x, y, packing, clip); break;
    case 24: FillRows<3>(target, x, y, packing, clip); break;
    case 32: FillRows<4>(target, x, y, packing, clip); break;
  }
}

}  // namespace plat
