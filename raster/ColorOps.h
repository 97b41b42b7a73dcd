#pragma once

#include <cstdint>

#include "raster/RasterState.h"

// Per-pixel colour operations on 15/16-bit pixels. Both layouts share them:
// every channel is isolated with the destination's masks and worked on where
// it sits, and saturation comes from the carry masks and the upper half of a
// 32-bit sum, so no operation branches on a value or on the layout.

constexpr uint32_t kBlueMask = 0x001F;
constexpr uint32_t kBlueCarryMask = 0xFFFFFFE0;

// Masks, carry masks and transparency factors of red, green and blue,
// loaded once per span.
struct RasterChannels {
  uint32_t mask[3];
  uint32_t carry[3];
  uint32_t factor[3];
};

inline RasterChannels LoadRasterChannels() {
  const RasterStateRecord& s = RasterState;
  return {{s.redMask, s.greenMask, kBlueMask},
          {s.redCarryMask, s.greenCarryMask, kBlueCarryMask},
          {s.transparencyR, s.transparencyG, s.transparencyB}};
}

// The light level of an interpolated intensity (1/32767 units). A vertex
// intensity below 0, or float error at either end, leaves the 0..31 range;
// the level is clamped so that it never indexes past a light table.
inline uint32_t LightLevel(uint32_t intensity) {
  if (static_cast<int32_t>(intensity) < 0) return 0;
  const uint32_t level = intensity >> 10;
  return level > 31 ? 31 : level;
}

// A sum whose field overflowed carried through the carry mask and cleared
// the upper half; that half's complement then fills the field with ones.
inline uint32_t SaturateHigh(uint32_t sum) { return (sum & 0xFFFF) | (~(sum >> 16) & 0xFFFF); }
// A negative difference has all ones in its upper half and becomes 0.
inline uint32_t ClampNegative(uint32_t difference) { return difference & 0xFFFF & ~(difference >> 16); }

template <typename Channel>
inline uint32_t ForEachChannel(const RasterChannels& ch, Channel channel) {
  return channel(ch.mask[0], ch.carry[0], ch.factor[0]) | channel(ch.mask[1], ch.carry[1], ch.factor[1]) |
         channel(ch.mask[2], ch.carry[2], ch.factor[2]);
}

// Channel x level / 32, rounded down: full intensity (31) keeps 31/32.
inline uint32_t ShadePixel16(uint32_t t, uint32_t level, const RasterChannels& ch) {
  return ForEachChannel(ch, [&](uint32_t m, uint32_t, uint32_t) { return ((t & m) * level >> 5) & m; });
}

inline uint32_t AddPixel16(uint32_t t, uint32_t d, const RasterChannels& ch) {
  return ForEachChannel(ch, [&](uint32_t m, uint32_t k, uint32_t) { return SaturateHigh((d & m) + (t | k)) & m; });
}

inline uint32_t SubtractPixel16(uint32_t from, uint32_t what, const RasterChannels& ch) {
  return ForEachChannel(ch, [&](uint32_t m, uint32_t, uint32_t) { return ClampNegative((from & m) - (what & m)) & m; });
}

// The texel channel times factor / 16, its fraction bits kept below the field.
inline uint32_t Weighted(uint32_t t, uint32_t m, uint32_t f) { return (t & m) * f >> 4; }

inline uint32_t AddVarPixel16(uint32_t t, uint32_t d, const RasterChannels& ch) {
  return ForEachChannel(
      ch, [&](uint32_t m, uint32_t k, uint32_t f) { return SaturateHigh(Weighted(t, m, f) + ((d & m) | k)) & m; });
}

inline uint32_t SrcSubDestVarPixel16(uint32_t t, uint32_t d, const RasterChannels& ch) {
  return ForEachChannel(ch, [&](uint32_t m, uint32_t k, uint32_t f) {
    const uint32_t source = SaturateHigh(Weighted(t, m, f) + k) & m;
    return ClampNegative(source - (d & m)) & m;
  });
}

// The weighted texel is not saturated, and its fraction bits borrow from the
// destination's red and green fields: those subtract the ceiling, blue (at
// bit 0, fraction already gone) the floor.
inline uint32_t DestSubSrcVarPixel16(uint32_t t, uint32_t d, const RasterChannels& ch) {
  return ForEachChannel(
      ch, [&](uint32_t m, uint32_t, uint32_t f) { return ClampNegative((d & m) - Weighted(t, m, f)) & m; });
}

// d + (tl - d) x factor / 32, the arithmetic shift flooring negative
// differences too.
inline uint32_t VarBlendPixel16(uint32_t tl, uint32_t d, const RasterChannels& ch) {
  return ForEachChannel(ch, [&](uint32_t m, uint32_t, uint32_t f) {
    const int32_t difference = static_cast<int32_t>(tl & m) - static_cast<int32_t>(d & m);
    return (static_cast<uint32_t>(difference * static_cast<int32_t>(f) >> 5) + (d & m)) & m;
  });
}

// The colour operation a row's flags name; the source is already shaded when
// the row carries RASTER_GOURAUDMONO.
template <uint32_t Flags>
inline uint32_t BlendPixel16(uint32_t source, uint32_t dest, const RasterChannels& ch) {
  constexpr uint32_t blend = Flags & RASTER_BLENDS;
  if constexpr (blend == RASTER_ADD) return AddPixel16(source, dest, ch);
  else if constexpr (blend == RASTER_SRCSUBDEST) return SubtractPixel16(source, dest, ch);
  else if constexpr (blend == RASTER_DESTSUBSRC) return SubtractPixel16(dest, source, ch);
  else if constexpr (blend == (RASTER_VAR | RASTER_ADD)) return AddVarPixel16(source, dest, ch);
  else if constexpr (blend == (RASTER_VAR | RASTER_SRCSUBDEST)) return SrcSubDestVarPixel16(source, dest, ch);
  else if constexpr (blend == (RASTER_VAR | RASTER_DESTSUBSRC)) return DestSubSrcVarPixel16(source, dest, ch);
  else if constexpr (blend == RASTER_VAR) return VarBlendPixel16(source, dest, ch);
  else return source;
}
