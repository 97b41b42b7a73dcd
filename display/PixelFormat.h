#pragma once

#include <cstdint>
#include <string>

// Flag bits of CPixelFormat::flags.
enum : uint32_t {
  PF_RGB = 0x1,
  PF_YUV = 0x2,
  PF_ALPHA = 0x4,
  PF_DEPTH = 0x8,
  PF_COMPRESSED = 0x10,
  PF_FOURCC = 0x20,
  PF_PALETTED = 0x40,
  PF_INTENSITY = 0x80,
  PF_LUMINANCE = 0x100,
  PF_STENCIL = 0x200,
  PF_BUMP = 0x400,
  PF_INTEGER = 0x800,
};

// How the bits of one pixel hold colour, alpha, luminance, depth or stencil.
// Depth formats keep their depth bits in the alpha slot, stencil formats their
// stencil bits in the red slot, luminance formats their luminance in the blue
// slot. The all-zero value is the "unknown" format.
struct CPixelFormat {
  uint32_t flags = 0;
  uint32_t bitsPerPixel = 0;
  uint32_t fourCC = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t alphaMask = 0;

  CPixelFormat() = default;
  // The named format with this id (128 to 181); an id no row has gives the
  // all-zero format.
  explicit CPixelFormat(int id);
  // Bit count first, flags second: the order the platform descriptions use.
  CPixelFormat(uint32_t bits, uint32_t flagBits, uint32_t fourCharacterCode, uint32_t red, uint32_t green,
               uint32_t blue, uint32_t alpha);

  bool operator==(const CPixelFormat&) const = default;

  // Id of the first named row equal to this format; 128 when none is.
  int GetId() const;
  // Name of the first equal row, else a description of the fields.
  std::string GetName() const;

  int BytesPerPixel() const { return static_cast<int>(bitsPerPixel / 8); }
};

// Named format ids used across the engine.
enum PixelFormatId : int {
  PIXEL_UNKNOWN = 128,
  PIXEL_PALETTE8 = 132,
  PIXEL_PALETTE16 = 133,
  PIXEL_R3G3B2 = 134,
  PIXEL_R5G5B5 = 136,
  PIXEL_R5G6B5 = 138,
  PIXEL_A4R4G4B4 = 140,
  PIXEL_A1R5G5B5 = 142,
  PIXEL_R8G8B8 = 148,
  PIXEL_B8G8R8 = 149,
  PIXEL_X8R8G8B8 = 150,
  PIXEL_X8B8G8R8 = 151,
  PIXEL_A8R8G8B8 = 154,
  PIXEL_D16 = 161,
  PIXEL_D32 = 165,
  PIXEL_Z16 = 166,
  PIXEL_Z32 = 168,
  PIXEL_DXT1 = 177,
};

// The pixel value of a packed colour 0xAARRGGBB in `format`; for paletted
// formats the value itself (the caller passes a palette index).
uint32_t ColorToPixel(const CPixelFormat& format, const uint32_t* colour);

// A pixel of `source` re-expressed in `destination` by the channel rule.
uint32_t ConvertPixel(const CPixelFormat& destination, const CPixelFormat& source, uint32_t pixel);

int MaskShift(uint32_t mask);
int MaskBitCount(uint32_t mask);
// Right by `shift` when positive, left by -shift when negative; a shift of a
// whole word or more gives 0.
uint32_t ShiftSigned(uint32_t value, int shift);

// One channel of the channel rule with its shifts worked out once: the
// channel's top bits land at the top of the destination field, narrowing
// truncates and widening leaves the new low bits zero. A zero mask on either
// side makes the channel contribute nothing.
struct CChannelShift {
  uint32_t sourceMask = 0;
  uint32_t destinationMask = 0;
  int rightShift = 0;
  int leftShift = 0;

  CChannelShift() = default;
  CChannelShift(uint32_t source, uint32_t destination);

  uint32_t operator()(uint32_t pixel) const {
    return (((pixel & sourceMask) >> rightShift) << leftShift) & destinationMask;
  }
};

// The four channels of a format pair; `withAlpha` false leaves alpha out.
struct CPixelConverter {
  CChannelShift red, green, blue, alpha;

  CPixelConverter(const CPixelFormat& destination, const CPixelFormat& source, bool withAlpha);

  uint32_t operator()(uint32_t pixel) const { return red(pixel) | green(pixel) | blue(pixel) | alpha(pixel); }
};
