/*
 * Blends a colour half and half over a row of pixels in place.
 */
#include "core/TranslucentRect.h"

namespace {

// r5g6b5 / 8-bit channels with the top bit of each channel cleared.
constexpr uint16_t kHalfMask16 = 0x7BEF;
constexpr uint32_t kHalfMask32 = 0x7F7F7F;

}  // namespace

void BlendHalfRow16(uint16_t* pixels, int count, uint16_t color) {
  // Both halves are rounded down: white over white gives 0x7BEF + 0x7BEF = 0xF7DE, slightly darker
  // than 0xFFFF.
  const uint16_t halfColor = static_cast<uint16_t>((color >> 1) & kHalfMask16);
  for (int i = 0; i < count; ++i) {
    pixels[i] = static_cast<uint16_t>(halfColor + ((pixels[i] >> 1) & kHalfMask16));
  }
}

void BlendHalfRow32(uint32_t* pixels, int count, uint32_t color) {
  const uint32_t halfColor = (color >> 1) & kHalfMask32;
  for (int i = 0; i < count; ++i) pixels[i] = halfColor + ((pixels[i] >> 1) & kHalfMask32);
}
