#include "platform/text/PixelBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/system/CpuFeatures.h"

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

// The lane functions are inlined into each variant, so the vector arguments
// never cross a call whose ABI could differ between instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

// Formats whose channels are known when compiling, blended several pixels at
// a time. Each channel goes through the portable path's Read, Mix and Pack;
// at coverage 0 they give back the pixel and at 255 the solid colour exactly,
// so no lane needs a branch, and lanes past a glyph's ink (coverage 0) are
// written back unchanged.
template <typename PixelType, uint32_t RedMask, uint32_t GreenMask, uint32_t BlueMask>
struct FixedFormat {
  using Pixel = PixelType;
  static constexpr uint32_t kRed = RedMask;
  static constexpr uint32_t kGreen = GreenMask;
  static constexpr uint32_t kBlue = BlueMask;
  static constexpr uint32_t kKeep =
      static_cast<Pixel>(~(RedMask | GreenMask | BlueMask));

  static bool Matches(const PixelBuffer& target) {
    return target.bitsPerPixel == 8 * static_cast<int>(sizeof(Pixel)) &&
           target.redMask == kRed && target.greenMask == kGreen && target.blueMask == kBlue;
  }
};

using Format565 = FixedFormat<uint16_t, 0xF800, 0x07E0, 0x001F>;
using Format555 = FixedFormat<uint16_t, 0x7C00, 0x03E0, 0x001F>;
using FormatX888 = FixedFormat<uint32_t, 0xFF0000, 0x00FF00, 0x0000FF>;
using FormatX888Bgr = FixedFormat<uint32_t, 0x0000FF, 0x00FF00, 0xFF0000>;

// `Lanes` is a vector of pixels (or one pixel), `Element` its element type:
// sums stay below 65,536, so 16-bit lanes hold them.
template <uint32_t Mask, typename Element, typename Lanes>
[[gnu::always_inline]] inline Lanes MixChannel(const Lanes& pixel, const Lanes& coverage, const Lanes& inverse,
                                               uint32_t text) {
  constexpr int shift = std::countr_zero(Mask);
  constexpr int bits = std::popcount(Mask);
  constexpr Element max = static_cast<Element>((1u << bits) - 1);
  const Lanes value = (pixel >> shift) & max;
  const Lanes wide = (value << (8 - bits)) | (value >> (2 * bits - 8));
  const Lanes t = wide * inverse + coverage * static_cast<Element>(text) + static_cast<Element>(128);
  const Lanes mixed = (t + (t >> 8)) >> 8;
  return (mixed >> (8 - bits)) << shift;
}

template <typename Format, typename Element, typename Lanes>
[[gnu::always_inline]] inline Lanes BlendPixels(const Lanes& pixel, const Lanes& coverage, const uint32_t* text) {
  const Lanes inverse = static_cast<Element>(255) - coverage;
  return (pixel & static_cast<Element>(Format::kKeep)) |
         MixChannel<Format::kRed, Element>(pixel, coverage, inverse, text[0]) |
         MixChannel<Format::kGreen, Element>(pixel, coverage, inverse, text[1]) |
         MixChannel<Format::kBlue, Element>(pixel, coverage, inverse, text[2]);
}

struct BlendJob {
  const PixelBuffer& target;
  int x, y;
  const CoverageMask& mask;
  uint32_t text[3];
  Clip clip;
};

// Bytes of a 16- or 32-byte register, and 16-bit lanes for each of them.
using ByteLanes16 [[gnu::vector_size(16)]] = uint8_t;
using ByteLanes32 [[gnu::vector_size(32)]] = uint8_t;
using WordLanes16 [[gnu::vector_size(32)]] = uint16_t;
using WordLanes32 [[gnu::vector_size(64)]] = uint16_t;

// 32-bit formats whose channels are whole bytes: every byte of a pixel moves
// towards the text colour's byte in 16-bit lanes; the byte outside the
// channels takes no coverage, so it stays as it is.
template <typename Format, int RegisterBytes, typename Lanes>
[[gnu::always_inline]] inline Lanes BlendChannelBytes(const Lanes& pixels, const Lanes& coverage, const Lanes& solid) {
  static_assert(RegisterBytes == 16 || RegisterBytes == 32);
  using Channels = std::conditional_t<RegisterBytes == 16, ByteLanes16, ByteLanes32>;
  using Wide = std::conditional_t<RegisterBytes == 16, WordLanes16, WordLanes32>;
  constexpr uint32_t kChannelBytes = (Format::kRed | Format::kGreen | Format::kBlue) & 0x01010101u;
  const Channels pixelBytes = reinterpret_cast<Channels>(pixels);
  const Channels solidBytes = reinterpret_cast<Channels>(solid);
  const Channels coverageBytes = reinterpret_cast<Channels>(coverage * kChannelBytes);
  const Wide from = __builtin_convertvector(pixelBytes, Wide);
  const Wide to = __builtin_convertvector(solidBytes, Wide);
  const Wide weight = __builtin_convertvector(coverageBytes, Wide);
  const Wide t = from * (static_cast<uint16_t>(255) - weight) + to * weight + static_cast<uint16_t>(128);
  const Wide mixed = (t + (t >> 8)) >> 8;
  const Channels mixedBytes = __builtin_convertvector(mixed, Channels);
  return reinterpret_cast<Lanes>(mixedBytes);
}

// Blends with vectors of `RegisterBytes` bytes of pixels.
template <typename Format, int RegisterBytes>
[[gnu::always_inline]] inline void BlendInLanes(const BlendJob& job) {
  using Pixel = typename Format::Pixel;
  constexpr int kCount = RegisterBytes / static_cast<int>(sizeof(Pixel));
  using Lanes [[gnu::vector_size(RegisterBytes)]] = Pixel;
  using Bytes [[gnu::vector_size(kCount)]] = uint8_t;
  const Clip& clip = job.clip;
  const int n = clip.x1 - clip.x0;
  // A row whose mask and target have room past its end is blended in whole
  // vectors (glyph masks are padded for this); otherwise its last pixels go
  // one by one.
  const int rounded = (n + kCount - 1) / kCount * kCount;
  const bool roomPast = clip.x0 + rounded <= job.mask.pitch &&
                        job.x + clip.x0 + rounded <= job.target.width;
  const int vectorEnd = roomPast ? rounded : n / kCount * kCount;
  Lanes laneIndex;
  for (int lane = 0; lane < kCount; ++lane) laneIndex[lane] = static_cast<Pixel>(lane);
  // Lanes past the row's end take no coverage, whatever the mask holds there.
  const Lanes lastLanes = reinterpret_cast<Lanes>(laneIndex < static_cast<Pixel>(n % kCount));
  Lanes solid = {};
  solid += static_cast<Pixel>(BlendPixels<Format, uint32_t>(0, 255, job.text));
  for (int row = clip.y0; row < clip.y1; ++row) {
    const uint8_t* cov = job.mask.coverage + static_cast<std::ptrdiff_t>(row) * job.mask.pitch + clip.x0;
    uint8_t* dst = PixelAddress(job.target, job.x + clip.x0, job.y + row, sizeof(Pixel));
    int i = 0;
    for (; i < vectorEnd; i += kCount) {
      Lanes pixels;
      Bytes bytes;
      std::memcpy(&pixels, dst + i * sizeof(Pixel), sizeof(pixels));
      std::memcpy(&bytes, cov + i, sizeof(bytes));
      Lanes coverage = __builtin_convertvector(bytes, Lanes);
      if (i + kCount > n) coverage &= lastLanes;
      if constexpr (sizeof(Pixel) == 4) {
        pixels = BlendChannelBytes<Format, RegisterBytes>(pixels, coverage, solid);
      } else {
        pixels = BlendPixels<Format, Pixel>(pixels, coverage, job.text);
      }
      std::memcpy(dst + i * sizeof(Pixel), &pixels, sizeof(pixels));
    }
    for (; i < n; ++i) {
      Pixel pixel;
      std::memcpy(&pixel, dst + i * sizeof(Pixel), sizeof(pixel));
      pixel = static_cast<Pixel>(BlendPixels<Format, uint32_t>(uint32_t{pixel}, uint32_t{cov[i]}, job.text));
      std::memcpy(dst + i * sizeof(Pixel), &pixel, sizeof(pixel));
    }
  }
}

template <typename Format>
void BlendInLanes16(const BlendJob& job) {
  BlendInLanes<Format, 16>(job);
}

#if defined(__x86_64__) || defined(__i386__)
#define ENGINE_WIDE_LANES 1
template <typename Format>
[[gnu::target("avx2")]] void BlendInLanes32(const BlendJob& job) {
  BlendInLanes<Format, 32>(job);
}
#endif

using BlendFunction = void (*)(const BlendJob&);

template <typename Format>
BlendFunction LanesFor(BlendPath path) {
#ifdef ENGINE_WIDE_LANES
  // 32-bit pixels gain nothing from the wide registers (their glyph rows
  // fill few of them, and narrowing crosses the register's halves): they
  // keep the 16-byte lanes.
  if (path == BlendPath::WideLanes && sizeof(typename Format::Pixel) == 2) {
    return BlendInLanes32<Format>;
  }
#endif
  return path == BlendPath::Portable ? nullptr : BlendInLanes16<Format>;
}

// The function that blends into `target` by `path`; null: the portable one.
BlendFunction ChooseBlend(BlendPath path, const PixelBuffer& target) {
  if (path == BlendPath::Portable) return nullptr;
  if (Format565::Matches(target)) return LanesFor<Format565>(path);
  if (Format555::Matches(target)) return LanesFor<Format555>(path);
  // The byte lanes of 32-bit pixels hold their channels in little-endian order.
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  if (FormatX888::Matches(target)) return LanesFor<FormatX888>(path);
  if (FormatX888Bgr::Matches(target)) return LanesFor<FormatX888Bgr>(path);
  return nullptr;
}

BlendPath FastestBlendPath() {
  return CanBlendBy(BlendPath::WideLanes) ? BlendPath::WideLanes : BlendPath::Lanes;
}

}  // namespace

bool CanBlendBy(BlendPath path) {
  switch (path) {
    case BlendPath::Portable:
    case BlendPath::Lanes: return true;
    case BlendPath::WideLanes:
#ifdef ENGINE_WIDE_LANES
      return plat::HasAvx2();
#else
      return false;
#endif
  }
  return false;
}

void BlendCoverageBy(BlendPath path, const PixelBuffer& target, int x, int y,
                     const CoverageMask& mask, uint32_t colorRef) {
  if (!target.IsDrawable() || mask.coverage == nullptr) return;
  const Clip clip = ClipBlock(target, x, y, mask.width, mask.height);
  if (clip.Empty()) return;
  if (const BlendFunction blend = ChooseBlend(path, target)) {
    blend({target, x, y, mask, {colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF}, clip});
    return;
  }
  const Packing packing(target, colorRef);
  switch (target.bitsPerPixel) {
    case 16: BlendRows<2>(target, x, y, mask, packing, clip); break;
    case 24: BlendRows<3>(target, x, y, mask, packing, clip); break;
    case 32: BlendRows<4>(target, x, y, mask, packing, clip); break;
  }
}

void BlendCoverage(const PixelBuffer& target, int x, int y, const CoverageMask& mask,
                   uint32_t colorRef) {
  static const BlendPath fastest = FastestBlendPath();
  BlendCoverageBy(fastest, target, x, y, mask, colorRef);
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
