#pragma once

#include <cstddef>
#include <cstdint>

#include "display/AlphaBlendRows.h"

// Row routines that move movie pictures between the engine's pixel formats:
// 555 = 0RRRRRGGGGGBBBBB, 565 = RRRRRGGGGGGBBBBB, 32-bit = bytes B, G, R, A,
// packed 24-bit = bytes B, G, R. Arguments follow one order: source,
// destination, width in pixels, rows, destination pitch in pixels; source
// rows are packed. Any width works (a width of 0 or below does nothing), and
// none of them keeps state between calls, so they may run on several threads.

// Copies; a negative pitch writes the rows bottom-up from row (rows - 1).
// They give the destination's row skip in bytes: what is added after a row
// to reach the next one (subtracted, bottom-up).
int CopyRows32(const void* source, void* destination, int width, int rows, int pitch);
int ConvertRGB24ToARGB32(const void* source, void* destination, int width, int rows, int pitch);

// Converters with a 4 x 4 ordered dither.
void ConvertARGB32ToRGB555Dither(const void* source, void* destination, int width, int rows, int pitch);
void ConvertARGB32ToRGB565Dither(const void* source, void* destination, int width, int rows, int pitch);
void ConvertRGB24ToRGB555Dither(const void* source, void* destination, int width, int rows, int pitch);
void ConvertRGB24ToRGB565Dither(const void* source, void* destination, int width, int rows, int pitch);
inline void ConvertARGB32ToRGB555Dither2(const void* s, void* d, int w, int r, int p) { ConvertARGB32ToRGB555Dither(s, d, w, r, p); }
inline void ConvertARGB32ToRGB565Dither2(const void* s, void* d, int w, int r, int p) { ConvertARGB32ToRGB565Dither(s, d, w, r, p); }

// Up-scalers of 640-pixel rows: 4:5 gives 800 pixels (4 rows give 5), 5:8
// gives 1024 (5 rows give 8); a last incomplete group of rows is not drawn.
constexpr int kScaleSourceWidth = 640;
void Scale555x4to5(const void* source, void* destination, int rows, int pitch);
void Scale565x4to5(const void* source, void* destination, int rows, int pitch);
void Scale555x5to8(const void* source, void* destination, int rows, int pitch);
void Scale565x5to8(const void* source, void* destination, int rows, int pitch);
// The 16-bit scalers as built for any x86-64 and, where the processor has it,
// for AVX2; the four functions above run the best build there is. Every
// build gives the same bytes.
using MovieScaler = void (*)(const void* source, void* destination, int rows, int pitch);
struct MovieScalers16 {
  MovieScaler scale555x4to5, scale565x4to5, scale555x5to8, scale565x5to8;
};
const MovieScalers16& BaselineMovieScalers16();
const MovieScalers16* Avx2MovieScalers16();  // nullptr where the processor lacks AVX2
void ScaleARGB32x4to5(const void* source, void* destination, int rows, int pitch);
void ScaleARGB32x5to8(const void* source, void* destination, int rows, int pitch);
void ScaleRGB24To565x4to5(const void* source, void* destination, int rows, int pitch);
void ScaleRGB24ToARGB32x4to5(const void* source, void* destination, int rows, int pitch);
// The scalers from 32-bit and packed 24-bit rows, built the same two ways.
struct MovieScalers32 {
  MovieScaler argb32x4to5, argb32x5to8, rgb24To565x4to5, rgb24ToArgb32x4to5;
};
const MovieScalers32& BaselineMovieScalers32();
const MovieScalers32* Avx2MovieScalers32();  // nullptr where the processor lacks AVX2
// 640 x 480 to 800 x 600 or 1024 x 768.
void Scale555x4to5Fixed(const void* source, void* destination, int pitch);
void Scale565x4to5Fixed(const void* source, void* destination, int pitch);
void Scale555x5to8Fixed(const void* source, void* destination, int pitch);
void Scale565x5to8Fixed(const void* source, void* destination, int pitch);

// The constant-alpha blends are the display's (AlphaBlendRows.h); these blend
// by each source pixel's own alpha byte.
void AlphaBlendPixels32(const void* source, void* destination, int width, int rows, int pitch);
void AlphaBlendPixels32To565(const void* source, void* destination, int width, int rows, int pitch);

// The movie's mask plane: byte pairs {run length - 1, level 0-31} over the
// picture's pixels row by row. Level 0 keeps the output, 31 copies the
// picture, others mix. Reads stop at the plane's end; levels above 31 count
// as 31.
void ComposeMask32(const uint8_t* mask, size_t maskBytes, const void* picture, void* output, int width, int height,
                   int pitch);
void ComposeMask16(const uint8_t* mask, size_t maskBytes, const void* picture, void* output, int width, int height,
                   int pitch, bool rgb565);

// Where a picture goes on a locked surface.
struct YvmBlit {
  const void* source = nullptr;
  int sourceWidth = 0, sourceHeight = 0;
  int destinationPitch = 0;  // pixels
  int x = 0, y = 0, width = 0, height = 0;  // source rectangle
  int destinationX = 0, destinationY = 0;   // blit offset
  int destinationWidth = 0, destinationHeight = 0;
};

// Copies the source rectangle, clipped to the picture and to the surface.
void CopyRectClipped32(const YvmBlit& blit, void* destination);
void CopyRectClipped16(const YvmBlit& blit, void* destination);
