/*
 * Copies, converts, stretches and shrinks surfaces. ConvertSurface picks a path from the two
 * formats: raw copy, RGB conversion, palette look-up or depth conversion. The Copy functions reach
 * it through wrappers that lock the surfaces first, while StretchSurface and ShrinkSurface take
 * their own locks; ConvertSurface and ConvertDepth take none, so their caller must hold them. The
 * per-pixel loops are templates on the pixel sizes, which WithPixelSize selects at run time, and
 * common frame formats go through faster whole-row routines.
 */
#include "display/Blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/PixelAccess.h"
#include "display/PixelRows.h"

namespace {

struct CArea {
  int width;
  int height;
};

// The top-left area that both surfaces have.
CArea CommonArea(const CSurface& a, const CSurface& b) {
  // Nothing is scaled: a 640 x 480 source copied to an 800 x 600 destination fills its top-left
  // 640 x 480 and leaves the rest as it was.
  return {static_cast<int>(std::min(a.width, b.width)), static_cast<int>(std::min(a.height, b.height))};
}

// Accepts 8, 16, 24 and 32 bits, the sizes the byte-based pixel templates can address.
bool IsWholeBytePixel(const CPixelFormat& format) {
  return format.bitsPerPixel >= 8 && format.bitsPerPixel <= 32 && format.bitsPerPixel % 8 == 0;
}

// Runs `convert` over the area, reading SourceBytes-pixels and writing
// DestinationBytes-pixels through each surface's own pitch.
template <int SourceBytes, int DestinationBytes, class Convert>
void ConvertArea(CSurface& destination, const CSurface& source, CArea area, const Convert& convert) {
  for (int y = 0; y < area.height; ++y) {
    const uint8_t* from = source.Row(y);
    uint8_t* to = destination.Row(y);
    for (int x = 0; x < area.width; ++x)
      WritePixel<DestinationBytes>(to + x * DestinationBytes, convert(ReadPixel<SourceBytes>(from + x * SourceBytes)));
  }
}

void RawCopy(CSurface& destination, const CSurface& source, CArea area) {
  // The caller has found the two formats equal, so the destination's pixel size holds for the
  // source too.
  const size_t rowBytes = static_cast<size_t>(area.width) * destination.BytesPerPixel();
  if (rowBytes == 0 || area.height <= 0) return;
  // Pitch counts pixels here. When neither surface has a gap between rows, the area is one block
  // and a single copy does.
  if (area.width == destination.pitch && area.width == source.pitch) {
    std::memcpy(destination.pixels, source.pixels, rowBytes * area.height);
    return;
  }
  for (int y = 0; y < area.height; ++y) std::memcpy(destination.Row(y), source.Row(y), rowBytes);
}

// The alpha mask is not compared, so a 32-bit format matches with or without alpha; the caller
// settles alpha through withAlpha and the opaque value.
bool HasMasks(const CPixelFormat& format, uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
  return format.bitsPerPixel == bits && format.redMask == red && format.greenMask == green &&
         format.blueMask == blue;
}

using CRowConversion = void (*)(uint8_t*, const uint8_t*, int, uint32_t);

// The row routine for the pairs a frame is converted between every frame
// (5-6-5 or 5-5-5 and 8-8-8), when the channel rule without alpha applies;
// null for any other pair. Each gives the channel rule's very values.
CRowConversion FastConversion(const CPixelFormat& to, const CPixelFormat& from, bool withAlpha) {
  if (withAlpha) return nullptr;
  const CPixelRows& rows = PixelRows();
  const bool sourceWide = HasMasks(from, 32, 0xFF0000, 0xFF00, 0xFF);
  const bool destinationWide = HasMasks(to, 32, 0xFF0000, 0xFF00, 0xFF);
  if (destinationWide) {
    if (HasMasks(from, 16, 0xF800, 0x07E0, 0x1F)) return rows.widen565;
    if (HasMasks(from, 16, 0x7C00, 0x03E0, 0x1F)) return rows.widen555;
  }
  if (sourceWide) {
    if (HasMasks(to, 16, 0xF800, 0x07E0, 0x1F)) return rows.narrow565;
    if (HasMasks(to, 16, 0x7C00, 0x03E0, 0x1F)) return rows.narrow555;
  }
  return nullptr;
}

// The RGB members: the channel rule on every pixel, opaque alpha added when
// the source has none, and with the key on a matching value becomes 0.
void ConvertRgb(CSurface& destination, const CSurface& source, CArea area, bool colourKey, uint32_t keyValue) {
  const CPixelFormat& to = destination.format;
  const CPixelFormat& from = source.format;
  if (!IsWholeBytePixel(to) || !IsWholeBytePixel(from)) return;
  const bool sourceAlpha = (from.flags & PF_ALPHA) != 0;
  // Alpha is carried across only when both formats have it.
  const bool withAlpha = sourceAlpha && (to.flags & PF_ALPHA);
  const CPixelConverter convert(to, from, withAlpha);
  // From 5-6-5 to A8R8G8B8 this is 0xFF000000, ORed into every converted pixel. A source with
  // alpha of its own adds nothing.
  const uint32_t opaque = sourceAlpha ? 0 : to.alphaMask;
  // The key is ignored for a source that has alpha.
  const bool keyed = colourKey && !sourceAlpha;
  // The row routines know no key, so a keyed copy must take the per-pixel loop.
  if (const CRowConversion rows = keyed ? nullptr : FastConversion(to, from, withAlpha)) {
    for (int y = 0; y < area.height; ++y) rows(destination.Row(y), source.Row(y), area.width, opaque);
    return;
  }
  WithPixelSize(from.BytesPerPixel(), [&](auto sourceSize) {
    WithPixelSize(to.BytesPerPixel(), [&](auto destinationSize) {
      // The size arrives as a type, which makes its value a compile-time constant fit for a
      // template argument.
      constexpr int S = decltype(sourceSize)::value;
      constexpr int D = decltype(destinationSize)::value;
      if (keyed)
        ConvertArea<S, D>(destination, source, area, [convert, opaque, keyValue](uint32_t pixel) {
          // The key is compared before conversion, so keyValue must be in the source's format. A
          // match writes 0, alpha included.
          return pixel == keyValue ? 0u : convert(pixel) | opaque;
        });
      else
        ConvertArea<S, D>(destination, source, area,
                          [convert, opaque](uint32_t pixel) { return convert(pixel) | opaque; });
    });
  });
}

// The paletted members: every destination value of the 256 indices is worked
// out once, then each pixel is a table look-up. Indices past the palette's
// width have no entry and give the all-zero pixel.
void ConvertPaletted(CSurface& destination, const CSurface& source, const CSurface& palette, CArea area,
                     bool colourKey, uint32_t keyValue) {
  const CPixelFormat& to = destination.format;
  const int paletteBytes = palette.BytesPerPixel();
  if (source.format.bitsPerPixel != 8 || !IsWholeBytePixel(to) || !IsWholeBytePixel(palette.format) ||
      paletteBytes < 2)
    return;
  // Equal formats without a key need no conversion, so the entries keep all their bits, alpha too.
  const bool copyEntries = to == palette.format && !colourKey;
  // For a source with the alpha flag, asking for a key selects plain conversion: no index is keyed
  // out and no opaque alpha is added.
  const bool entriesOnly = (source.format.flags & PF_ALPHA) && colourKey;
  const CPixelConverter convert(to, palette.format, false);
  // The entries are the first row; a palette without rows has none.
  const uint32_t entryCount = palette.pixels && palette.height > 0 ? std::min<uint32_t>(palette.width, 256) : 0;

  uint32_t lookUp[256] = {};
  WithPixelSize(paletteBytes, [&](auto size) {
    constexpr int bytes = decltype(size)::value;
    const uint8_t* entries = static_cast<const uint8_t*>(palette.pixels);
    for (uint32_t index = 0; index < entryCount; ++index) {
      const uint32_t entry = ReadPixel<bytes>(entries + index * bytes);
      // In the last case the key is an index, not a colour: with key 5, every pixel of value 5
      // becomes 0, whatever colour entry 5 has.
      if (copyEntries)
        lookUp[index] = entry;
      else if (entriesOnly)
        lookUp[index] = convert(entry);
      else
        lookUp[index] = index == keyValue ? 0u : convert(entry) | to.alphaMask;
    }
  });
  WithPixelSize(to.BytesPerPixel(), [&](auto destinationSize) {
    constexpr int D = decltype(destinationSize)::value;
    // The source is read as single bytes, so an index is at most 255 and stays inside the table.
    ConvertArea<1, D>(destination, source, area, [&](uint32_t index) { return lookUp[index]; });
  });
}

// Reads the bits as a float and holds it to 0 to 1, so that scaling by 2^31 or 65535 afterwards
// always fits an unsigned 32-bit value.
float ClampedDepth(uint32_t bits) {
  float depth;
  // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer cast
  // would.
  std::memcpy(&depth, &bits, sizeof depth);
  if (!(depth > 0.0f)) return 0.0f;  // also NaN
  return depth > 1.0f ? 1.0f : depth;
}

// 16-bit exponent-and-mantissa depth: the index of the highest set bit of v
// times 2048, plus the 11 bits just below it.
uint32_t FloatingDepth16(uint32_t v) {
  // __builtin_clz is undefined for 0, so 0 must leave before it.
  if (v == 0) return 0;
  const int e = 31 - __builtin_clz(v);
  // The mask drops the highest set bit, which e already tells. For 0x60000000, e is 30 and the
  // mantissa 1024, giving 30 x 2048 + 1024 = 62464. Below bit 11 the value is shifted up instead:
  // 3 gives e = 1, mantissa 1024 and 3072.
  const uint32_t mantissa = e >= 11 ? (v >> (e - 11)) & 0x7FF : (v << (11 - e)) & 0x7FF;
  return static_cast<uint32_t>(e) * 2048 + mantissa;
}

template <int DestinationBytes, class Convert>
void ConvertFloatDepth(CSurface& destination, const CSurface& source, CArea area, const Convert& convert) {
  ConvertArea<4, DestinationBytes>(destination, source, area,
                                   [&](uint32_t bits) { return convert(static_cast<double>(ClampedDepth(bits))); });
}

// Nearest source index for successive destination indices, by pixel
// centres: index(x) = ((2x + 1) * sourceSize) / (2 * destinationSize),
// stepped without a division per pixel.
class CNearestStep {
 public:
  // Whole part and remainder are kept apart. For 2 source and 4 destination pixels the denominator
  // is 8, the remainder starts at 2 and grows by 4, and the indices come out as 0, 0, 1, 1; for 4
  // to 2 they are 1, 3.
  CNearestStep(int64_t sourceSize, int64_t destinationSize)
      : m_index(sourceSize / (2 * destinationSize)),
        m_remainder(sourceSize % (2 * destinationSize)),
        m_stepWhole((2 * sourceSize) / (2 * destinationSize)),
        m_stepRest((2 * sourceSize) % (2 * destinationSize)),
        m_denominator(2 * destinationSize) {}

  int64_t Index() const { return m_index; }
  void Next() {
    m_index += m_stepWhole;
    m_remainder += m_stepRest;
    // Remainder and step are both below the denominator, so one subtraction always brings the sum
    // back into range.
    if (m_remainder >= m_denominator) {
      m_remainder -= m_denominator;
      ++m_index;
    }
  }

 private:
  int64_t m_index, m_remainder, m_stepWhole, m_stepRest, m_denominator;
};

// Right and bottom are inclusive: on a surface 800 wide the largest right is 799, and left equal
// to right is one column.
bool InsideSurface(const CRect& rect, const CSurface& surface) {
  return rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom &&
         static_cast<int64_t>(rect.right) < surface.width && static_cast<int64_t>(rect.bottom) < surface.height;
}

template <int SourceBytes, int DestinationBytes, class Convert>
void StretchArea(CSurface& destination, const CRect& to, const CSurface& source, const CRect& from,
                 const Convert& convert) {
  const int width = to.right - to.left + 1;
  const int height = to.bottom - to.top + 1;
  // InsideSurface has refused reversed rectangles, so each size is at least 1 and the stepper
  // never divides by zero.
  CNearestStep row(from.bottom - from.top + 1, height);
  for (int y = 0; y < height; ++y, row.Next()) {
    const uint8_t* sourceRow = source.Row(from.top + static_cast<int>(row.Index())) + from.left * SourceBytes;
    uint8_t* out = destination.Row(to.top + y) + to.left * DestinationBytes;
    // The column stepper starts afresh on each row, so all rows pick the same source columns.
    CNearestStep column(from.right - from.left + 1, width);
    for (int x = 0; x < width; ++x, column.Next())
      WritePixel<DestinationBytes>(out + x * DestinationBytes,
                                   convert(ReadPixel<SourceBytes>(sourceRow + column.Index() * SourceBytes)));
  }
}

}  // namespace

// Copies one rectangle onto another by nearest pixel. It gives false, with nothing written, when
// the formats cannot be converted, a rectangle leaves its surface, or a surface is empty once
// locked.
bool StretchSurface(CSurface& destination, const CRect& destinationRect, CSurface& source,
                    const CRect& sourceRect) {
  const CPixelFormat& to = destination.format;
  const CPixelFormat& from = source.format;
  const bool sameFormat = to == from;
  if (!IsWholeBytePixel(to) || !IsWholeBytePixel(from)) return false;
  // Equal formats need not be RGB, since their pixel values are moved unchanged; different ones
  // must both be RGB for the channel rule to apply.
  if (!sameFormat && !((to.flags & PF_RGB) && (from.flags & PF_RGB))) return false;
  if (!InsideSurface(destinationRect, destination) || !InsideSurface(sourceRect, source)) return false;

  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE);
  CSurfaceLock sourceLock(source, SURFACE_LOCK_READ);
  // Tested after locking. When false, every copying branch is skipped but the unlocks below still
  // run.
  const bool addressable = !destination.IsEmpty() && !source.IsEmpty();
  // Both rectangles have inclusive edges, so the missing + 1 cancels out in the comparison.
  const bool sameSize = destinationRect.right - destinationRect.left == sourceRect.right - sourceRect.left &&
                        destinationRect.bottom - destinationRect.top == sourceRect.bottom - sourceRect.top;
  const bool sourceAlpha = (from.flags & PF_ALPHA) != 0;
  const bool withAlpha = sourceAlpha && (to.flags & PF_ALPHA);
  const uint32_t opaque = sourceAlpha ? 0 : to.alphaMask;
  const CRowConversion rows = sameFormat ? nullptr : FastConversion(to, from, withAlpha);
  const int width = sourceRect.right - sourceRect.left + 1;
  const int height = sourceRect.bottom - sourceRect.top + 1;
  const auto destinationRow = [&](int y) {
    return destination.Row(destinationRect.top + y) + destinationRect.left * to.BytesPerPixel();
  };
  const auto sourceRow = [&](int y) { return source.Row(sourceRect.top + y) + sourceRect.left * from.BytesPerPixel(); };
  if (addressable && sameFormat && sameSize) {
    // An unscaled copy in one format is a copy of rows.
    const size_t rowBytes = size_t(width) * from.BytesPerPixel();
    for (int y = 0; y < height; ++y) std::memmove(destinationRow(y), sourceRow(y), rowBytes);
  } else if (addressable && rows && sameSize) {
    // An unscaled copy between the frame formats converts row by row.
    for (int y = 0; y < height; ++y) rows(destinationRow(y), sourceRow(y), width, opaque);
  } else if (addressable) {
    const CPixelConverter convert(to, from, withAlpha);
    WithPixelSize(from.BytesPerPixel(), [&](auto sourceSize) {
      WithPixelSize(to.BytesPerPixel(), [&](auto destinationSize) {
        constexpr int S = decltype(sourceSize)::value;
        constexpr int D = decltype(destinationSize)::value;
        // Equal formats bypass the converter, so every bit of the pixel survives, whether or not a
        // channel mask covers it.
        if (sameFormat)
          StretchArea<S, D>(destination, destinationRect, source, sourceRect, [](uint32_t pixel) { return pixel; });
        else
          StretchArea<S, D>(destination, destinationRect, source, sourceRect,
                            [convert, opaque](uint32_t pixel) { return convert(pixel) | opaque; });
      });
    });
  }
  destinationLock.Unlock();
  sourceLock.Unlock();
  return addressable;
}

// Makes each destination pixel the mean of a box of source pixels. The destination must be
// A8R8G8B8 and comes out fully opaque; the source's alpha is not used.
bool ShrinkSurface(CSurface& destination, CSurface& source) {
  const CPixelFormat argb(PIXEL_A8R8G8B8);
  const uint32_t width = destination.width, height = destination.height;
  if (!(destination.format == argb) || !(source.format.flags & PF_RGB) || !IsWholeBytePixel(source.format) ||
      width == 0 || height == 0 || source.width == 0 || source.height == 0) {
    return false;
  }
  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE);
  CSurfaceLock sourceLock(source, SURFACE_LOCK_READ);
  if (destination.IsEmpty() || source.IsEmpty()) return false;
  const CPixelConverter convert(argb, source.format, false);
  // The box of destination column or row i: [i * from / to, (i + 1) * from / to),
  // at least one source pixel wide.
  const auto first = [](uint32_t i, uint32_t from, uint32_t to) { return uint32_t(uint64_t(i) * from / to); };
  // From 5 columns to 2 the boxes are [0, 2) and [2, 5), so they meet without gap or overlap. From
  // 2 to 4 the minimum of one pixel gives columns 0, 0, 1, 1, which also keeps the divisor below
  // from being 0.
  const auto last = [&first](uint32_t i, uint32_t from, uint32_t to) {
    return std::max(first(i + 1, from, to), first(i, from, to) + 1);
  };
  // Red, green and blue totals for each destination column, cleared for every destination row. The
  // 32-bit totals have room for boxes of about 16.8 million pixels.
  std::vector<uint32_t> sums(size_t(width) * 3);
  WithPixelSize(source.BytesPerPixel(), [&](auto sourceSize) {
    constexpr int S = decltype(sourceSize)::value;
    for (uint32_t y = 0; y < height; ++y) {
      const uint32_t top = first(y, source.height, height), bottom = last(y, source.height, height);
      std::fill(sums.begin(), sums.end(), 0u);
      // Each source row is added to the totals of all columns before the next one, so the source
      // is read in memory order.
      for (uint32_t row = top; row < bottom; ++row) {
        const uint8_t* in = source.Row(int(row));
        uint32_t* sum = sums.data();
        for (uint32_t x = 0; x < width; ++x, sum += 3) {
          for (uint32_t column = first(x, source.width, width); column < last(x, source.width, width); ++column) {
            const uint32_t pixel = convert(ReadPixel<S>(in + column * S));
            sum[0] += (pixel >> 16) & 0xFF;
            sum[1] += (pixel >> 8) & 0xFF;
            sum[2] += pixel & 0xFF;
          }
        }
      }
      uint8_t* out = destination.Row(int(y));
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t count = (bottom - top) * (last(x, source.width, width) - first(x, source.width, width));
        const uint32_t* sum = &sums[size_t(x) * 3];
        // Adding half the count rounds to nearest: a total of 7 over 4 pixels gives (7 + 2) / 4 =
        // 2, where plain division would give 1.
        const auto mean = [count](uint32_t total) { return (total + count / 2) / count; };
        WritePixel<4>(out + x * 4, 0xFF000000u | mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]));
      }
    }
  });
  destinationLock.Unlock();
  sourceLock.Unlock();
  return true;
}

// Converts 32-bit depth to another depth format, over the area both surfaces have. Combinations it
// does not handle, such as two integer formats, leave the destination as it was.
void ConvertDepth(CSurface& destination, CSurface& source) {
  if (destination.IsEmpty() || source.IsEmpty()) return;
  const bool destinationInteger = destination.format.flags & PF_INTEGER;
  const bool sourceInteger = source.format.flags & PF_INTEGER;
  if (destinationInteger && sourceInteger) return;
  if (source.format.bitsPerPixel != 32) return;
  const CArea area = CommonArea(destination, source);
  const uint32_t bits = destination.format.bitsPerPixel;
  // Integer depth is scaled and truncated: 0.5 becomes 1073741824 in 32 bits and 32767 in 16.
  if (destinationInteger) {
    if (bits == 32)
      ConvertFloatDepth<4>(destination, source, area,
                           [](double depth) { return static_cast<uint32_t>(depth * 2147483648.0); });
    else if (bits == 16)
      ConvertFloatDepth<2>(destination, source, area,
                           [](double depth) { return static_cast<uint32_t>(depth * 65535.0); });
    return;
  }
  // From here the destination is not an integer format, and only the 16-bit exponent-and-mantissa
  // layout is written.
  if (bits != 16) return;
  if (sourceInteger) {
    // A 32-bit integer depth is already depth x 2^31; read as float bits it
    // would be a meaningless number.
    ConvertArea<4, 2>(destination, source, area,
                      [](uint32_t v) { return FloatingDepth16(std::min(v, 0x80000000u)); });
    return;
  }
  // Scaled to 2^31 first, so float and integer sources give the same code for the same depth: 0.75
  // becomes 0x60000000 and then 62464.
  ConvertFloatDepth<2>(destination, source, area, [](double depth) {
    return FloatingDepth16(static_cast<uint32_t>(depth * 2147483648.0));
  });
}

void ConvertSurface(CSurface& destination, CSurface& source, const CSurface* palette, bool colourKey,
                    uint32_t keyValue) {
  if (destination.IsEmpty() || source.IsEmpty()) return;
  const CPixelFormat& to = destination.format;
  const CPixelFormat& from = source.format;
  const CArea area = CommonArea(destination, source);
  // A keyed copy between equal formats cannot be raw, because each pixel has to be tested, so it
  // goes on to the branches below. A pair that fits no branch leaves the destination untouched.
  if (to == from && !colourKey)
    RawCopy(destination, source, area);
  else if ((to.flags & PF_RGB) && (from.flags & PF_RGB))
    ConvertRgb(destination, source, area, colourKey, keyValue);
  else if (palette && (palette->format.flags & PF_RGB) && (from.flags & PF_PALETTED) && (to.flags & PF_RGB))
    ConvertPaletted(destination, source, *palette, area, colourKey, keyValue);
  else if ((to.flags & PF_DEPTH) && (from.flags & PF_DEPTH))
    ConvertDepth(destination, source);
}

// The locks come first because ConvertSurface gives up on a surface that is empty when it looks.
void ConvertSurfaceLocked(CSurface& destination, CSurface& source, bool colourKey, uint32_t keyValue) {
  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE);
  CSurfaceLock sourceLock(source, SURFACE_LOCK_READ);
  ConvertSurface(destination, source, nullptr, colourKey, keyValue);
  destinationLock.Unlock();
  sourceLock.Unlock();
}

void ConvertSurfacePaletteLocked(CSurface& destination, CSurface& source, CSurface& palette, bool colourKey,
                                 uint32_t keyValue) {
  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE);
  CSurfaceLock sourceLock(source, SURFACE_LOCK_READ);
  // The palette is a surface as well, and its first row is read to build the look-up table, so it
  // needs a read lock of its own.
  CSurfaceLock paletteLock(palette, SURFACE_LOCK_READ);
  ConvertSurface(destination, source, &palette, colourKey, keyValue);
  destinationLock.Unlock();
  sourceLock.Unlock();
  paletteLock.Unlock();
}

// The key value 0 has no effect here, as the key is off.
void CopySurface(CSurface& destination, CSurface& source) { ConvertSurfaceLocked(destination, source, false, 0); }

// A pixel that matches the key is written as 0; it does not leave the old destination pixel
// showing.
void CopySurfaceColorKey(CSurface& destination, CSurface& source, uint32_t keyValue) {
  ConvertSurfaceLocked(destination, source, true, keyValue);
}

void CopySurfacePalette(CSurface& destination, CSurface& source, CSurface& palette) {
  ConvertSurfacePaletteLocked(destination, source, palette, false, 0);
}

// Here keyValue is normally matched against the palette index, not against a colour.
void CopySurfacePaletteColorKey(CSurface& destination, CSurface& source, CSurface& palette, uint32_t keyValue) {
  ConvertSurfacePaletteLocked(destination, source, palette, true, keyValue);
}
