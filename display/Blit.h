#pragma once

#include <cstdint>

#include "base/Rect.h"
#include "display/Surface.h"

// Copies between surfaces. ConvertSurface and ConvertDepth need addressable
// surfaces and lock nothing; every other routine locks its surfaces by the
// lock protocol (destination first) and unlocks what it locked in the same
// order. A surface without pixels is never read or written.

// Copies the common top-left area converting each pixel: equal formats raw,
// RGB to RGB, 8-bit paletted through `palette` into RGB, depth to depth.
// With `colourKey`, a source value equal to `keyValue` becomes the all-zero
// pixel. A paletted index with no palette entry also gives the all-zero pixel.
void ConvertSurface(CSurface& destination, CSurface& source, const CSurface* palette, bool colourKey,
                    uint32_t keyValue);
// The depth branch of ConvertSurface. Float depths are clamped to [0, 1]
// (NaN counts as 0) before they become integers; a 32-bit integer depth
// becomes a 16-bit floating depth by its value (clamped to 1.0 x 2^31).
void ConvertDepth(CSurface& destination, CSurface& source);

void ConvertSurfaceLocked(CSurface& destination, CSurface& source, bool colourKey, uint32_t keyValue);
void ConvertSurfacePaletteLocked(CSurface& destination, CSurface& source, CSurface& palette, bool colourKey,
                                 uint32_t keyValue);
void CopySurface(CSurface& destination, CSurface& source);
void CopySurfaceColorKey(CSurface& destination, CSurface& source, uint32_t keyValue);
void CopySurfacePalette(CSurface& destination, CSurface& source, CSurface& palette);
void CopySurfacePaletteColorKey(CSurface& destination, CSurface& source, CSurface& palette, uint32_t keyValue);

// Scales the source rectangle onto the destination rectangle (inclusive
// corners), nearest pixel by pixel centres: destination column x takes source
// column left + ((2x + 1) * source width) / (2 * destination width), and
// likewise for rows. Equal formats copy raw pixels, RGB pairs convert by the
// channel rule (opaque alpha when the source has none). It locks by the
// protocol, so a surface the caller holds locked gives the same result as an
// unlocked one. False, with nothing copied, when a rectangle is empty or not
// inside its surface or the formats cannot be converted.
bool StretchSurface(CSurface& destination, const CRect& destinationRect, CSurface& source,
                    const CRect& sourceRect);

// Shrinks the whole source (whole-byte RGB) onto the whole A8R8G8B8
// destination, each destination pixel the mean of the source pixels its area
// covers, so that a line thinner than the step fades rather than vanishes.
// Locks by the protocol; false, with nothing written, for other formats or
// an empty surface.
bool ShrinkSurface(CSurface& destination, CSurface& source);

// Copies a rectangle between two surfaces of one 16- or 32-bit RGB format,
// leaving the destination alone where the source shows `keyColour`
// (0xAARRGGBB). A corner outside its surface is moved inside and the other
// rectangle's corner moves by the same amount.
void CopyRectColorKey(CSurface& destination, const CRect& destinationRect, CSurface& source,
                      const CRect& sourceRect, uint32_t keyColour);

// The rows of a cube face's dirty-tile mask that DarkenTileRuns reads: one
// 64-bit mask per pixel row (bit 63 - c for tile column c), the first and last
// dirty rows (first > last when clean), the tile size and the column count.
struct CTileMaskRows {
  const uint64_t* rows = nullptr;
  int rowCount = 0;
  int firstDirtyRow = 0;
  int lastDirtyRow = -1;
  int tileSize = 1;
  int columnCount = 64;
};

// Halves the brightness of a 16-bit surface in the blocks under the dirty
// tiles of `mask`, guided by the 16-bit `map` of the face. `unused` is not read.
void DarkenTileRuns(CSurface& destination, CSurface& unused, CSurface& map, const CTileMaskRows& mask);
