/*
 * Reads TGA pictures from streams or C files into surfaces and writes surfaces as TGA. Reading
 * goes in file order, header, palette, then pixels, and each step goes on from where the source
 * stands. The pixel code is a template over a small byte source, so both kinds of input share it.
 * The caller supplies a surface that already has the header's size and pixel width; TgaImageFormat
 * tells which format that is.
 */
#include "render3d/Tga.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "display/Blit.h"

namespace {

constexpr size_t kHeaderSize = 18;

// Fifteen-bit pixels take two bytes, like sixteen-bit ones.
int BytesPerPixel(const CTgaHeader& header) { return (header.pixelDepth + 7) / 8; }

bool IsRunLength(const CTgaHeader& header) { return header.imageType == 9 || header.imageType == 10; }

bool IsColorMapped(const CTgaHeader& header) { return header.imageType == 1 || header.imageType == 9; }

// The two sources the reader takes bytes from; Read is true when all
// `size` bytes came.
class StreamBytes {
 public:
  explicit StreamBytes(std::istream& in) : m_in(in) {}
  bool Read(uint8_t* bytes, size_t size) {
    m_in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size));
    // gcount tells how many bytes really came, so a short read is noticed even though some bytes
    // were stored.
    return static_cast<size_t>(m_in.gcount()) == size;
  }

 private:
  std::istream& m_in;
};

class FileBytes {
 public:
  explicit FileBytes(std::FILE* file) : m_file(file) {}
  bool Read(uint8_t* bytes, size_t size) { return std::fread(bytes, 1, size, m_file) == size; }

 private:
  std::FILE* m_file;
};

bool ReadBytes(std::istream& in, uint8_t* bytes, size_t size) { return StreamBytes(in).Read(bytes, size); }

// Unpacks run-length packets into `image` (whole rows, in file order);
// packets may run on from one row into the next. A packet that would pass
// the end of the image is cut there. False when the source ends first.
template <typename Source>
bool ReadRunLength(Source& in, int bytesPerPixel, std::vector<uint8_t>& image) {
  // Four bytes are enough because ReadPixels first checks IsReadableTga, which accepts depths up
  // to 32 bits.
  uint8_t pixel[4];
  size_t filled = 0;
  while (filled < image.size()) {
    uint8_t packet;
    if (!in.Read(&packet, 1)) return false;
    // The low seven bits hold the pixel count less one and the top bit marks a repeated pixel:
    // 0x83 repeats one pixel 4 times, 0x02 is followed by 3 separate pixels. The count is thus at
    // least 1, and each packet moves the loop on.
    const size_t count = (packet & 0x7Fu) + 1u;
    const size_t bytes = std::min(count * bytesPerPixel, image.size() - filled);
    if (packet & 0x80) {
      if (!in.Read(pixel, bytesPerPixel)) return false;
      // The modulo runs through the pixel's bytes again and again, 0 1 2 0 1 2 for a 24-bit
      // picture.
      for (size_t at = 0; at < bytes; ++at) image[filled + at] = pixel[at % bytesPerPixel];
    } else if (!in.Read(image.data() + filled, bytes)) {
      return false;
    }
    filled += bytes;
  }
  return true;
}

void ParseHeader(const uint8_t* bytes, CTgaHeader& header) {
  // The reads must follow the file's field order: six single bytes and six 16-bit fields make up
  // the 18 bytes.
  CByteReader fields(bytes, kHeaderSize);
  header.idLength = fields.U8();
  header.colorMapType = fields.U8();
  header.imageType = fields.U8();
  header.firstEntry = fields.U16();
  header.colorMapLength = fields.U16();
  header.colorMapEntrySize = fields.U8();
  header.xOrigin = fields.U16();
  header.yOrigin = fields.U16();
  header.width = fields.U16();
  header.height = fields.U16();
  header.pixelDepth = fields.U8();
  header.descriptor = fields.U8();
}

// The destination row of file row `row`.
uint8_t* TargetRow(const CTgaHeader& header, CSurface& image, int row) {
  // File rows run from the bottom up unless the descriptor says otherwise: in a picture of height
  // 4, file row 0 then goes to surface row 3.
  const int y = (header.descriptor & TGA_TOP_DOWN) ? row : header.height - 1 - row;
  return image.Row(y);
}

}  // namespace

bool ReadTgaHeader(std::istream& in, CTgaHeader& header) {
  uint8_t bytes[kHeaderSize];
  if (!ReadBytes(in, bytes, kHeaderSize)) return false;
  ParseHeader(bytes, header);
  // Skips the identification text, so that the stream stands at the palette or the pixels.
  if (header.idLength != 0) in.ignore(header.idLength);
  return static_cast<bool>(in);
}

// Unlike the stream form, this leaves the file right behind the 18 bytes: the idLength bytes of
// text are still ahead, and the caller has to pass them before reading pixels.
bool ReadTgaHeaderFile(std::FILE* file, CTgaHeader& header) {
  uint8_t bytes[kHeaderSize];
  if (!FileBytes(file).Read(bytes, kHeaderSize)) return false;
  ParseHeader(bytes, header);
  return true;
}

// The result is the caller's own `format`, returned so that a call can be used in an expression.
// An unknown depth gives the default format, which IsReadableTga recognizes by its zero bits per
// pixel.
CPixelFormat& TgaImageFormat(const CTgaHeader& header, CPixelFormat& format) {
  switch (header.pixelDepth) {
    case 8: format = CPixelFormat(PIXEL_PALETTE8); break;
    case 15:
    // With a colour map the sixteen bits are palette numbers, without one they are a colour.
    case 16: format = header.colorMapType != 0 ? CPixelFormat(PIXEL_PALETTE16) : CPixelFormat(PIXEL_R5G5B5); break;
    case 24: format = CPixelFormat(PIXEL_R8G8B8); break;
    case 32: format = CPixelFormat(PIXEL_A8R8G8B8); break;
    default: format = CPixelFormat(); break;
  }
  return format;
}

CPixelFormat& TgaPaletteFormat(const CTgaHeader& header, CPixelFormat& format) {
  switch (header.colorMapEntrySize) {
    case 8: format = CPixelFormat(PIXEL_R3G3B2); break;
    case 15:
    case 16: format = CPixelFormat(PIXEL_R5G5B5); break;
    case 24: format = CPixelFormat(PIXEL_R8G8B8); break;
    case 32: format = CPixelFormat(PIXEL_A8R8G8B8); break;
    default: format = CPixelFormat(); break;
  }
  return format;
}

bool IsReadableTga(const CTgaHeader& header) {
  const bool knownType = header.imageType == 1 || header.imageType == 2 || IsRunLength(header);
  CPixelFormat format;
  if (!knownType || TgaImageFormat(header, format).bitsPerPixel == 0) return false;
  // The product needs 64 bits: 65535 x 65535 pixels of 4 bytes are over 17 thousand million. A
  // picture with a zero side is refused by the same count.
  const uint64_t bytes = uint64_t{header.width} * header.height * BytesPerPixel(header);
  return bytes != 0 && bytes <= SURFACE_MAX_BYTES;
}

bool ReadTgaPalette(std::istream& in, const CTgaHeader& header, CSurface& palette) {
  if (!IsColorMapped(header)) return true;
  // This check also keeps the subtraction for the map's size from going below zero.
  if (header.firstEntry > header.colorMapLength || palette.IsEmpty()) return false;
  // Entries are placed first-entry bytes into the palette, as stored maps
  // with a first entry of 0 expect; whatever would pass the palette is skipped.
  const size_t entryBytes = (header.colorMapEntrySize + 7) / 8;
  const size_t mapBytes = (header.colorMapLength - header.firstEntry) * entryBytes;
  const size_t paletteBytes = static_cast<size_t>(palette.width) * palette.height * palette.BytesPerPixel();
  // Limiting the start to the palette's size keeps the unsigned difference on the next line from
  // wrapping.
  const size_t start = std::min<size_t>(header.firstEntry, paletteBytes);
  // A map of 256 three-byte entries has 768 bytes; if the palette holds 384, the first 384 are
  // kept and the other 384 skipped, which leaves the stream at the pixels.
  const size_t kept = std::min(mapBytes, paletteBytes - start);
  if (!ReadBytes(in, static_cast<uint8_t*>(palette.pixels) + start, kept)) return false;
  in.ignore(static_cast<std::streamsize>(mapBytes - kept));
  return static_cast<bool>(in);
}

namespace {

template <typename Source>
bool ReadPixels(Source& in, const CTgaHeader& header, CSurface& image) {
  // Rows are written by the header's measures, so a surface of another size or pixel width must be
  // turned away before the first byte is stored.
  if (!IsReadableTga(header) || image.IsEmpty() || image.width != header.width || image.height != header.height ||
      image.BytesPerPixel() != BytesPerPixel(header)) {
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(BytesPerPixel(header)) * header.width;
  if (!IsRunLength(header)) {
    for (int row = 0; row < header.height; ++row) {
      // Each row goes straight to its place, so the rows read before an early end stay in the
      // image.
      if (!in.Read(TargetRow(header, image, row), rowBytes)) return false;
    }
    return true;
  }
  // The unfilled rest of the buffer keeps the surface's pixels, as raw
  // pictures do when their file ends early.
  std::vector<uint8_t> buffer(rowBytes * header.height);
  // The buffer holds rows in file order, because packets may cross row ends; TargetRow does the
  // flipping both here and on the way back.
  for (int row = 0; row < header.height; ++row) {
    std::memcpy(buffer.data() + row * rowBytes, TargetRow(header, image, row), rowBytes);
  }
  // The result is only returned after the copy back, so that whatever was unpacked before an early
  // end still reaches the image.
  const bool complete = ReadRunLength(in, BytesPerPixel(header), buffer);
  for (int row = 0; row < header.height; ++row) {
    std::memcpy(TargetRow(header, image, row), buffer.data() + row * rowBytes, rowBytes);
  }
  return complete;
}

}  // namespace

// The stream must stand at the first pixel byte, behind the identification text and any palette.
bool ReadTgaPixels(std::istream& in, const CTgaHeader& header, CSurface& image) {
  StreamBytes source(in);
  return ReadPixels(source, header, image);
}

bool ReadTgaPixelsFile(std::FILE* file, const CTgaHeader& header, CSurface& image) {
  FileBytes source(file);
  return ReadPixels(source, header, image);
}

bool ReadTga(std::istream& in, CSurface& image) {
  CTgaHeader header;
  return ReadTgaHeader(in, header) && ReadTgaPixels(in, header, image);
}

bool ReadTgaWithPalette(std::istream& in, CSurface& image, CSurface& palette) {
  CTgaHeader header;
  if (!ReadTgaHeader(in, header)) return false;
  const bool paletteRead = ReadTgaPalette(in, header, palette);
  // ReadTgaPixels comes first in the condition, so the pixels are read even if the palette failed;
  // the result is true only when both came.
  return ReadTgaPixels(in, header, image) && paletteRead;
}

bool WriteTga(std::ostream& out, CSurface& surface) {
  // The header stores each side in 16 bits, so larger surfaces cannot be written.
  if (surface.width == 0 || surface.height == 0 || surface.width > 0xFFFF || surface.height > 0xFFFF) return false;
  // A 24-bit picture stays without an alpha channel: one of opaque texels
  // would be blended by them as a see-through texture is.
  const PixelFormatId code = surface.format.bitsPerPixel == 24 ? PIXEL_R8G8B8
                               : surface.format.bitsPerPixel > 24 ? PIXEL_A8R8G8B8
                                                                  : PIXEL_R5G5B5;
  CMemorySurface image(surface.width, surface.height, CPixelFormat(code));
  if (image.IsEmpty()) return false;
  CopySurface(image, surface);
  CByteWriter header;
  // Together the header's writes come to 18 bytes: these two zeros say no identification text and
  // no colour map, and the nine after the type cover the colour map fields and the origin.
  header.Zeros(2);
  header.U8(2);  // true colour, uncoded
  header.Zeros(9);
  header.U16(static_cast<uint16_t>(surface.width));
  header.U16(static_cast<uint16_t>(surface.height));
  header.U8(static_cast<uint8_t>(image.format.bitsPerPixel));
  // The rows are written from the top one down, and this flag tells readers not to flip them.
  header.U8(TGA_TOP_DOWN);
  out.write(header.Data().data(), static_cast<std::streamsize>(header.Size()));
  out.write(static_cast<const char*>(image.pixels),
            static_cast<std::streamsize>(image.RowBytes()) * static_cast<std::streamsize>(image.height));
  return static_cast<bool>(out);
}
