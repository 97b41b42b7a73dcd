/*
 * Makes a texture surface from a TGA picture that the settings' open function supplies. When the
 * picture cannot be opened or its header is refused, a checkerboard takes its place. Otherwise the
 * pixels are decoded into a temporary surface in the file's own format, then copied or stretched
 * into the final one, whose format and memory depend on the renderer.
 */
#include "render3d/Texture.h"

#include "display/Blit.h"
#include "display/Draw.h"
#include "render3d/Tga.h"

namespace {

constexpr unsigned kTextureFlags = DDSURFACE_TEXTURE | DDSURFACE_MANAGED;

void MakeCheckerboard(CDirectDrawSurface& surface, const CTextureSettings& settings) {
  surface.Initialize(32, 32, settings.textureFormat, kTextureFlags);
  if (!surface.IsCreated()) return;
  CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
  DrawCheckerboard(surface, 2);
}

// The software spans index texels by the next power of two of each side and
// step rows by the width, so software textures are stretched to such sides.
unsigned PowerOfTwoAtLeast(unsigned side) {
  // A side of 100 gives 128, while 64 stays 64. Sides come from 16-bit header fields, so the shift
  // cannot overflow.
  unsigned p = 1;
  while (p < side) p <<= 1;
  return p;
}

}  // namespace

bool IsTextureTga(const CTgaHeader& header) {
  return IsReadableTga(header) && (header.imageType == 2 || header.imageType == 10);
}

void CTexture::Load(const std::string& textureName, const CTextureSettings& settings) {
  name = textureName;
  LoadTexture(name, surface, settings);
}

void LoadTexture(const std::string& name, CDirectDrawSurface& surface, const CTextureSettings& settings) {
  std::unique_ptr<std::istream> in;
  if (!name.empty() && settings.openFile) in = settings.openFile("tga\\" + name);
  CTgaHeader header;
  // The order of the tests matters: the header is read only from an open stream and judged only
  // once it has been read.
  if (!in || !ReadTgaHeader(*in, header) || !IsTextureTga(header)) {
    MakeCheckerboard(surface, settings);
    return;
  }
  CPixelFormat pictureFormat;
  TgaImageFormat(header, pictureFormat);
  if (settings.hardware) {
    // A single alpha bit does not count as alpha; the eight bits of a 32-bit picture do.
    const bool alpha = MaskBitCount(pictureFormat.alphaMask) > 1;
    surface.Initialize(header.width, header.height, alpha ? CPixelFormat(PIXEL_A8R8G8B8) : settings.displayFormat,
                       kTextureFlags);
  } else {
    surface.Initialize(PowerOfTwoAtLeast(header.width), PowerOfTwoAtLeast(header.height), CPixelFormat(PIXEL_R5G6B5),
                       DDSURFACE_SYSTEM_MEMORY);
  }
  CMipmapSurface image;
  if (!surface.IsCreated() || !image.Create(header.width, header.height, pictureFormat, 0, 1)) return;
  CSurfaceLock imageLock(image, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  CSurfaceLock surfaceLock(surface, SURFACE_LOCK_WRITE);
  ReadTgaPixels(*in, header, image);
  if (surface.width == image.width && surface.height == image.height) {
    CopySurface(surface, image);
  } else {
    // The rectangles include their last column and row, hence the - 1.
    StretchSurface(surface, CRect(0, 0, int(surface.width) - 1, int(surface.height) - 1), image,
                   CRect(0, 0, int(image.width) - 1, int(image.height) - 1));
  }
  surfaceLock.Unlock();
  imageLock.Unlock();
}
