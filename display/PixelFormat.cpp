/*
 * Keeps a table of named pixel formats and works out how colours and pixels move from one set of
 * bit masks to another. The table is built on first use and searched row by row: by id when a
 * format is made from a number, by whole-value equality when a format is asked for its id or name.
 * MaskShift and MaskBitCount give a field's position and width, from which PlaceChannel places
 * 8-bit channels and CChannelShift derives the shifts that CPixelConverter applies.
 */
#include "display/PixelFormat.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

struct CNamedFormat {
  int id;
  const char* name;
  CPixelFormat format;
};

// The first character goes in the lowest byte, so D, X, T, 1 gives 0x31545844; GetName reads the
// characters back in the same order.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
         static_cast<uint32_t>(d) << 24;
}

// Builds a colour row from its name: fields from the most significant bit
// down, each a letter (r, g, b, a, or x for unused bits) and its width.
CPixelFormat ColourFormatFromName(std::string_view name) {
  CPixelFormat format;
  format.flags = PF_RGB;
  int total = 0;
  // The total is needed before any mask, because the first field sits at the top: r5g6b5 adds up
  // to 16, so red gets 0xF800, green 0x07E0 and blue 0x001F. Widths are single digits.
  for (size_t i = 0; i + 1 < name.size(); i += 2) total += name[i + 1] - '0';
  int low = total;
  for (size_t i = 0; i + 1 < name.size(); i += 2) {
    const int width = name[i + 1] - '0';
    low -= width;
    const uint32_t mask = ((1u << width) - 1) << low;
    switch (name[i]) {
      case 'r': format.redMask = mask; break;
      case 'g': format.greenMask = mask; break;
      case 'b': format.blueMask = mask; break;
      case 'a':
        format.alphaMask = mask;
        format.flags |= PF_ALPHA;
        break;
      // Unused bits get no mask, but their width has already lowered `low`, so the fields after
      // them still land in place.
      default: break;
    }
  }
  // The two 5-5-5 layouts are 16-bit pixels whose top bit carries nothing.
  format.bitsPerPixel = total == 15 ? 16 : static_cast<uint32_t>(total);
  return format;
}

CPixelFormat Fields(uint32_t bits, uint32_t flags, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  return CPixelFormat(bits, flags, 0, red, green, blue, alpha);
}

using CTable = std::array<CNamedFormat, 49>;

// The rows in lookup order: 128-142, 148-172, 175, 176, 174, 173, 177-181.
CTable BuildTable() {
  const uint32_t depth = PF_DEPTH;
  // d16 and z16 share their bit count and masks; only PF_INTEGER keeps them unequal, so that a
  // lookup can tell them apart.
  const uint32_t z = PF_DEPTH | PF_INTEGER;
  const uint32_t both = PF_DEPTH | PF_STENCIL;
  auto colour = [](int id, const char* name) { return CNamedFormat{id, name, ColourFormatFromName(name)}; };
  // The character code alone tells these rows apart; their bit count is 0, and so is
  // BytesPerPixel().
  auto dxt = [](int id, const char* name, char digit) {
    return CNamedFormat{id, name, CPixelFormat(0, PF_FOURCC, FourCC('D', 'X', 'T', digit), 0, 0, 0, 0)};
  };
  return CTable{{
      {128, "unknown", CPixelFormat()},
      {129, "palette1", Fields(1, PF_PALETTED, 0, 0, 0, 0)},
      {130, "palette2", Fields(2, PF_PALETTED, 0, 0, 0, 0)},
      {131, "palette4", Fields(4, PF_PALETTED, 0, 0, 0, 0)},
      {132, "palette8", Fields(8, PF_PALETTED, 0, 0, 0, 0)},
      {133, "palette16", Fields(16, PF_PALETTED, 0, 0, 0, 0)},
      colour(134, "r3g3b2"),
      colour(135, "b3g3r2"),
      colour(136, "r5g5b5"),
      colour(137, "b5g5r5"),
      colour(138, "r5g6b5"),
      colour(139, "b5g6r5"),
      colour(140, "a4r4g4b4"),
      colour(141, "r4g4b4a4"),
      colour(142, "a1r5g5b5"),
      colour(148, "r8g8b8"),
      colour(149, "b8g8r8"),
      colour(150, "x8r8g8b8"),
      colour(151, "x8b8g8r8"),
      colour(152, "r8g8b8x8"),
      colour(153, "b8g8r8x8"),
      colour(154, "a8r8g8b8"),
      colour(155, "a8b8g8r8"),
      colour(156, "r8g8b8a8"),
      colour(157, "b8g8r8a8"),
      {158, "l8", Fields(8, PF_LUMINANCE, 0, 0, 0xFF, 0)},
      {159, "a8l8", Fields(16, PF_ALPHA | PF_LUMINANCE, 0, 0, 0xFF, 0xFF00)},
      {160, "l8a8", Fields(16, PF_ALPHA | PF_LUMINANCE, 0, 0, 0xFF00, 0xFF)},
      {161, "d16", Fields(16, depth, 0, 0, 0, 0xFFFF)},
      {162, "d24", Fields(24, depth, 0, 0, 0, 0xFFFFFF)},
      {163, "d24x8", Fields(32, depth, 0, 0, 0, 0xFFFFFF00)},
      {164, "x8d24", Fields(32, depth, 0, 0, 0, 0x00FFFFFF)},
      {165, "d32", Fields(32, depth, 0, 0, 0, 0xFFFFFFFF)},
      {166, "z16", Fields(16, z, 0, 0, 0, 0xFFFF)},
      {167, "z24", Fields(24, z, 0, 0, 0, 0xFFFFFF)},
      {168, "z32", Fields(32, z, 0, 0, 0, 0xFFFFFFFF)},
      {169, "s8", Fields(8, PF_STENCIL, 0xFF, 0, 0, 0)},
      {170, "s16", Fields(16, PF_STENCIL, 0xFFFF, 0, 0, 0)},
      {171, "s24", Fields(24, PF_STENCIL, 0xFFFFFF, 0, 0, 0)},
      {172, "s32", Fields(32, PF_STENCIL, 0xFFFFFFFF, 0, 0, 0)},
      {175, "d24s8", Fields(32, both, 0xFF, 0, 0, 0xFFFFFF00)},
      {176, "s8d24", Fields(32, both, 0xFF000000, 0, 0, 0x00FFFFFF)},
      {174, "s1d15", Fields(16, both, 0x8000, 0, 0, 0x7FFF)},
      {173, "d15s1", Fields(16, both, 0x0001, 0, 0, 0xFFFE)},
      dxt(177, "dxt1", '1'),
      dxt(178, "dxt2", '2'),
      dxt(179, "dxt3", '3'),
      dxt(180, "dxt4", '4'),
      dxt(181, "dxt5", '5'),
  }};
}

const CTable& NamedFormats() {
  // Built on the first call, so static objects elsewhere can look up formats during their own
  // construction. The rows must not use CPixelFormat(int), which searches this table and would
  // re-enter its initialisation.
  static const CTable table = BuildTable();
  return table;
}

const CNamedFormat* FindEqual(const CPixelFormat& format) {
  for (const CNamedFormat& row : NamedFormats())
    if (row.format == format) return &row;
  return nullptr;
}

// Indexed by bit number in the order of the PF_ flags; a new flag needs a word here and a higher
// loop bound in GetName. The trailing spaces separate the words once joined.
const char* const kFlagWords[] = {"rgb ",    "yuv ",      "alpha ",     "depth ",   "compressed ", "fourcc ",
                                  "paletted ", "intensity ", "luminance ", "stencil ", "bump ",       "integer "};

// Top `bits` bits of an 8-bit channel placed at the mask's position.
uint32_t PlaceChannel(uint32_t channel, uint32_t mask) {
  const int bits = MaskBitCount(mask);
  if (bits == 0) return 0;
  // For a 5-bit field 0xFF >> 3 gives 0x1F; a field wider than 8 bits gets the channel at its top
  // and zeros below.
  const uint32_t top = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
  return (top << MaskShift(mask)) & mask;
}

}  // namespace

CPixelFormat::CPixelFormat(int id) {
  for (const CNamedFormat& row : NamedFormats()) {
    if (row.id == id) {
      *this = row.format;
      return;
    }
  }
}

CPixelFormat::CPixelFormat(uint32_t bits, uint32_t flagBits, uint32_t fourCharacterCode, uint32_t red,
                           uint32_t green, uint32_t blue, uint32_t alpha)
    : flags(flagBits),
      bitsPerPixel(bits),
      fourCC(fourCharacterCode),
      redMask(red),
      greenMask(green),
      blueMask(blue),
      alphaMask(alpha) {}

int CPixelFormat::GetId() const {
  const CNamedFormat* row = FindEqual(*this);
  return row ? row->id : PIXEL_UNKNOWN;
}

std::string CPixelFormat::GetName() const {
  if (const CNamedFormat* row = FindEqual(*this)) return row->name;
  char text[256];
  if (flags & PF_FOURCC) {
    auto character = [this](int index) { return static_cast<char>((fourCC >> (8 * index)) & 0xFF); };
    std::snprintf(text, sizeof text, "%s : bpp %d, fourCC %c%c%c%c, r %x, g %x, b %x, a %x", "unknown",
                  static_cast<int>(bitsPerPixel), character(0), character(1), character(2), character(3), redMask,
                  greenMask, blueMask, alphaMask);
    return text;
  }
  std::string words;
  for (int bit = 0; bit < 12; ++bit)
    if (flags & (1u << bit)) words += kFlagWords[bit];
  std::snprintf(text, sizeof text, "%s : %s(%x), bpp %d, r %x, g %x, b %x, a %x", "unknown", words.c_str(), flags,
                static_cast<int>(bitsPerPixel), redMask, greenMask, blueMask, alphaMask);
  return text;
}

uint32_t ColorToPixel(const CPixelFormat& format, const uint32_t* colour) {
  const uint32_t value = *colour;
  if (format.flags & PF_PALETTED) return value;
  // Depth, stencil and plain luminance formats stop here with 0; a8l8 passes on its alpha flag and
  // takes its luminance from the blue channel.
  if (!(format.flags & (PF_ALPHA | PF_RGB))) return 0;
  // For 0xFFFF8000 in r5g6b5, red 0xFF becomes 0xF800 and green 0x80 becomes 32 << 5 = 0x0400,
  // together 0xFC00.
  uint32_t pixel = PlaceChannel((value >> 16) & 0xFF, format.redMask) |
                   PlaceChannel((value >> 8) & 0xFF, format.greenMask) | PlaceChannel(value & 0xFF, format.blueMask);
  if (format.flags & PF_ALPHA) pixel |= PlaceChannel(value >> 24, format.alphaMask);
  return pixel;
}

// The shifts are worked out again on each call, so a loop over many pixels is better served by one
// CPixelConverter.
uint32_t ConvertPixel(const CPixelFormat& destination, const CPixelFormat& source, uint32_t pixel) {
  return CPixelConverter(destination, source, true)(pixel);
}

int MaskShift(uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }

int MaskBitCount(uint32_t mask) {
  if (mask == 0) return 0;
  // With the field moved down to bit 0, the lowest zero bit gives its width: 0xF800 becomes 0x1F,
  // whose first zero is bit 5. A full mask has no zero bit, and __builtin_ctz(0) is undefined,
  // hence the separate 32. In a mask with gaps only the lowest run counts.
  const uint32_t run = mask >> MaskShift(mask);
  return run == 0xFFFFFFFFu ? 32 : __builtin_ctz(~run);
}

uint32_t ShiftSigned(uint32_t value, int shift) {
  // C++ leaves shifts of 32 or more on a 32-bit word undefined, so they are answered before any
  // shift is made.
  if (shift >= 32 || shift <= -32) return 0;
  if (shift > 0) return value >> shift;
  if (shift < 0) return value << -shift;
  return value;
}

CChannelShift::CChannelShift(uint32_t source, uint32_t destination) {
  // The distance between the top ends of the two fields. Red from r5g6b5 to r8g8b8 is 16 - 24 =
  // -8, a left shift by 8 that takes 0xF800 to 0xF80000.
  const int shift = MaskShift(source) + MaskBitCount(source) - MaskShift(destination) - MaskBitCount(destination);
  // Returning early leaves both masks at zero, which makes operator() give 0.
  if (source == 0 || destination == 0 || shift >= 32 || shift <= -32) return;
  sourceMask = source;
  destinationMask = destination;
  rightShift = shift > 0 ? shift : 0;
  leftShift = shift < 0 ? -shift : 0;
}

// Only masks decide, not flags: depth formats convert through the alpha slot, and a source without
// an alpha mask gives alpha 0, not opaque.
CPixelConverter::CPixelConverter(const CPixelFormat& destination, const CPixelFormat& source, bool withAlpha)
    : red(source.redMask, destination.redMask),
      green(source.greenMask, destination.greenMask),
      blue(source.blueMask, destination.blueMask),
      alpha(withAlpha ? CChannelShift(source.alphaMask, destination.alphaMask) : CChannelShift()) {}
