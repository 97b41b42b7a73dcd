// TGA pictures from outside: the header decides the surface, then the
// colour map and the pixels are read into it as the texture loader does.
#include <cstdint>
#include <sstream>
#include <string>

#include "display/Surface.h"
#include "render3d/Tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CTgaHeader header;
  if (!ReadTgaHeader(in, header) || !IsReadableTga(header)) return 0;
  // Keep the fuzzer on the decoder, not on allocating huge pictures.
  if (uint64_t{header.width} * header.height > (1u << 20)) return 0;
  CPixelFormat format;
  CMemorySurface image(header.width, header.height, TgaImageFormat(header, format));
  CMemorySurface palette(header.colorMapLength, 1, TgaPaletteFormat(header, format));
  if (!palette.IsEmpty()) ReadTgaPalette(in, header, palette);
  ReadTgaPixels(in, header, image);
  return 0;
}
