#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Rect.h"
#include "platform/jpeg/JpegDecoder.h"

class CSurface;

// What the picture items share: the JPEG decode into a surface, the size the
// pictures were drawn for, the clipped stretch onto the screen, and the
// picture shown when a file cannot be read.

// Decodes JPEG bytes into an addressable surface of exactly the picture's
// size, in the layout of the surface's format (24 bits: B, G, R bytes; 15 or
// 16 bits: dithered 555 or 565 by the width of the green mask; 32 bits:
// opaque). 0, or the decoder's failure code with nothing written.
int DecodeJpegInto(plat::CJpegDecoder& decoder, const uint8_t* data, size_t size, CSurface& surface);

// Stretches the whole picture into `rect` (inclusive corners) cut to the
// target; nothing when the rectangle lies wholly off the target. The picture
// is not cut to match, so a half-visible picture is squeezed into the
// visible half.
void PaintClipped(CSurface& target, CSurface& picture, CRect rect);

// Paints the picture scaled from the design size (the main interface's size,
// or the screen's while there is none) to the screen with its
// top-left corner at (left, top) in screen pixels; the edges are the integer
// parts of the corner plus the scaled size, so a caller's own rounding of the
// corner carries through.
void PaintFromDesignSize(CSurface& target, CSurface& picture, float left, float top);

// The 32 x 32 picture of 2 x 2 black and white cells.
constexpr int kCheckerboardSize = 32;
void FillCheckerboard(CSurface& picture);
