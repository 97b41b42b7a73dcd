#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

#include "display/PixelFormat.h"
#include "display/Surface.h"

// The 18-byte little-endian header of a Truevision TGA picture.
struct CTgaHeader {
  uint8_t idLength = 0;
  uint8_t colorMapType = 0;
  // 1 colour-mapped, 2 true-colour, 9 and 10 their run-length forms.
  uint8_t imageType = 0;
  uint16_t firstEntry = 0;
  uint16_t colorMapLength = 0;
  uint8_t colorMapEntrySize = 0;
  uint16_t xOrigin = 0;
  uint16_t yOrigin = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelDepth = 0;
  // Bit 0x20: the first row in the file is the top row.
  uint8_t descriptor = 0;
};

constexpr uint8_t TGA_TOP_DOWN = 0x20;

// Reads the header and skips the identification field after it; false when
// the stream ends first.
bool ReadTgaHeader(std::istream& in, CTgaHeader& header);
// The picture's own pixel format by its depth (the empty format for a depth
// the reader does not know), and the colour map's by its entry size.
CPixelFormat& TgaImageFormat(const CTgaHeader& header, CPixelFormat& format);
CPixelFormat& TgaPaletteFormat(const CTgaHeader& header, CPixelFormat& format);
// A picture the reader can read: one of the four image types, a known depth
// and a size whose pixels fit a surface.
bool IsReadableTga(const CTgaHeader& header);

// Colour-mapped pictures: the colour map into the palette surface (locked),
// cut to the surface; other types read nothing. False for a map whose first
// entry lies past its length (nothing is read) or a stream that ends early.
bool ReadTgaPalette(std::istream& in, const CTgaHeader& header, CSurface& palette);
// The pixels into `image`, which must be locked and have the picture's size
// and bytes per pixel; a bottom-up picture ends up top-down. Nothing is
// written, and the result is false, for a picture IsReadableTga refuses or a
// surface that does not match. A file that ends early leaves the rest of the
// surface as it was and gives false; a run that would pass the end of the
// picture is cut there.
bool ReadTgaPixels(std::istream& in, const CTgaHeader& header, CSurface& image);
bool ReadTga(std::istream& in, CSurface& image);

// The same over a buffered file. The header reader takes the 18 bytes only:
// the identification field after them is the caller's to skip. The pixel
// reader starts where the file stands and, like the stream's, stops at the
// file's end, leaving the rest of the surface as it was.
bool ReadTgaHeaderFile(std::FILE* file, CTgaHeader& header);
bool ReadTgaPixelsFile(std::FILE* file, const CTgaHeader& header, CSurface& image);
bool ReadTgaWithPalette(std::istream& in, CSurface& image, CSurface& palette);

// Writes the surface as an uncompressed top-down true-colour picture: 32
// bits for surfaces of 24 bits or more, else 16 (r5g5b5). False when the
// surface has no pixels or the stream fails.
bool WriteTga(std::ostream& out, CSurface& surface);
