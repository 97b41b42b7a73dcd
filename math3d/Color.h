#pragma once

#include <cstdint>

class CFloatColor;

// Packed 0xAARRGGBB colour; it becomes a pixel only through the target
// format's ColorToPixel.
class CColor {
 public:
  uint32_t value = 0;

  constexpr CColor() = default;
  constexpr explicit CColor(uint32_t argb) : value(argb) {}
  // Components of 256 or more (compared unsigned, so negative ints too)
  // saturate at 255.
  constexpr CColor(unsigned r, unsigned g, unsigned b, unsigned a)
      : value((Saturate(a) << 24) | (Saturate(r) << 16) | (Saturate(g) << 8) | Saturate(b)) {}
  // Each channel times 255, truncated toward zero; what does not fit a byte
  // (negative products and NaN too) saturates to 255. Defined with CFloatColor.
  explicit CColor(const CFloatColor& c);

  constexpr unsigned Alpha() const { return value >> 24; }
  constexpr unsigned Red() const { return (value >> 16) & 0xFF; }
  constexpr unsigned Green() const { return (value >> 8) & 0xFF; }
  constexpr unsigned Blue() const { return value & 0xFF; }
  bool operator==(const CColor&) const = default;

 private:
  static constexpr uint32_t Saturate(unsigned c) { return c >= 256 ? 255u : c; }
};
