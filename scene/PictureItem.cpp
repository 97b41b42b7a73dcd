/*
 * Brings JPEG pictures into surfaces and stretches them onto the screen. Decoding first matches
 * the surface's pixel format to a layout the decoder can write. Painting scales the picture from
 * design size to screen size, and PaintClipped then cuts the rectangle to the target. Rectangles
 * have inclusive corners throughout, hence the many subtractions of 1.
 */
#include "scene/PictureItem.h"

#include <algorithm>

#include "core/Core.h"
#include "display/Blit.h"
#include "display/Draw.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "scene/Interface.h"

namespace {

bool JpegPixelsOf(const CPixelFormat& format, plat::JpegPixels& pixels) {
  switch (format.bitsPerPixel) {
    case 16:
      // Both layouts have 16 bits per pixel; only the green mask tells them apart, 0x03E0 having 5
      // bits and 0x07E0 having 6.
      if (MaskBitCount(format.greenMask) == 5) pixels = plat::JpegPixels::Rgb555;
      else if (MaskBitCount(format.greenMask) == 6) pixels = plat::JpegPixels::Rgb565;
      else return false;
      return true;
    case 24:
      pixels = format.blueMask == 0xFF ? plat::JpegPixels::Bgr24 : plat::JpegPixels::Rgb24;
      return true;
    case 32:
      if (MaskBitCount(format.greenMask) != 8) return false;
      pixels = plat::JpegPixels::Argb32;
      return true;
    default: return false;
  }
}

void GetDesignSize(int& width, int& height) {
  CCore* core = GetCore();
  const CInterface* main = core->GetMainInterface();
  width = main ? main->GetWidth() : core->GetScreenWidth();
  height = main ? main->GetHeight() : core->GetScreenHeight();
}

}  // namespace

int DecodeJpegInto(plat::CJpegDecoder& decoder, const uint8_t* data, size_t size, CSurface& surface) {
  plat::JpegTarget target;
  // An unsupported format is refused before the lock, so the surface stays untouched.
  if (!JpegPixelsOf(surface.format, target.format)) return plat::kJpegNoConverter;
  // Taken before the pixel pointer is read, and held until Decode has returned.
  CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
  target.pixels = surface.pixels;
  target.width = int(surface.width);
  target.height = int(surface.height);
  target.pitchBytes = surface.RowBytes();
  return decoder.Decode(data, size, target);
}

void PaintClipped(CSurface& target, CSurface& picture, CRect rect) {
  const int lastColumn = int(target.width) - 1;
  const int lastRow = int(target.height) - 1;
  // On a target 640 wide the last column is 639: a left edge of 639 still paints one column, 640
  // paints nothing.
  if (rect.top > lastRow || rect.right < 0 || rect.bottom < 0 || rect.left > lastColumn) return;
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, lastColumn);
  rect.bottom = std::min(rect.bottom, lastRow);
  StretchSurface(target, rect, picture, CRect(0, 0, int(picture.width) - 1, int(picture.height) - 1));
}

void PaintFromDesignSize(CSurface& target, CSurface& picture, float left, float top) {
  CCore* core = GetCore();
  int designWidth = 0, designHeight = 0;
  GetDesignSize(designWidth, designHeight);
  if (designWidth <= 0 || designHeight <= 0) return;
  // Multiplied before dividing to keep the fraction: 400 pixels of an 800 design on a 1024 screen
  // give 512.
  const int scaledWidth = int(picture.width) * core->GetScreenWidth() / designWidth;
  const int scaledHeight = int(picture.height) * core->GetScreenHeight() / designHeight;
  // With a scaled width of 512 and left at 10.6, the columns run from 10 to 521.
  PaintClipped(target, picture,
               CRect(int(left), int(top), int(float(scaledWidth) + left - 1.0f), int(float(scaledHeight) + top - 1.0f)));
}

void FillCheckerboard(CSurface& picture) {
  CSurfaceLock lock(picture, SURFACE_LOCK_WRITE);
  DrawCheckerboard(picture, 2);
}
