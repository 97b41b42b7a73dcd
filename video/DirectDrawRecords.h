#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMemorySurface;

// The records the movie library's display library hands its callers. Each
// starts with its own size, and an operation refuses a record whose size is
// not the one of its kind.

struct DDModeRecord {
  uint32_t size = 20;
  int width = 0, height = 0, bitsPerPixel = 0, refreshRate = 0;
};

struct DDDeviceRecord {
  uint32_t size = 48;
  const void* guid = nullptr;  // null: the primary display driver
  std::string description;
  std::string driverName;
  std::vector<DDModeRecord> modes;
  int device3DCount = 0;
};

// The record of a surface the manager registered, with the bitmap file it was
// loaded from; every operation refuses a record whose size is not 40.
struct CDDSURFACE {
  // Called to refill or rebuild the surface after a display change: with
  // the record and flags 1 to reload it in place, with a null record and
  // flags 2 to give a new surface (which the record then takes).
  using RestoreCallback = CMemorySurface* (*)(void* manager, CDDSURFACE* record, const char* file, int flags,
                                              uint32_t caps);
  uint32_t size = 40;
  CMemorySurface* surface = nullptr;
  std::string fileName;
  RestoreCallback restore = nullptr;
  bool colourKeySet = false;
  int keyRed = 0, keyGreen = 0, keyBlue = 0, keyAlpha = 0;
  uint32_t caps = 0;
};

struct DDPixelFormatInfo {
  uint32_t size = 56;
  uint32_t bitsPerPixel = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
  int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
};

// The creation arguments of a GDI font, in their order.
struct DDFontRecord {
  uint32_t size = 60;
  int height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
  uint32_t italic = 0, underline = 0, strikeOut = 0, charSet = 1, outPrecision = 0, clipPrecision = 0, quality = 0,
           pitchAndFamily = 0;
  const char* faceName = "Arial";
};

// A source colour key: the pixel values from `low` to `high` are not copied.
struct DDColorKey {
  uint32_t low = 0, high = 0;
};

struct DDPaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// What a blit with effects does beside copying: mirror the copy (ddfx bits
// kFxMirrorLeftRight, kFxMirrorUpDown, with the blit flag kBlitDdfx) or fill
// the destination with `fillColor` (blit flag kBlitColorFill).
struct DDBltFx {
  static constexpr uint32_t kBlitColorFill = 0x400;
  static constexpr uint32_t kBlitDdfx = 0x800;
  static constexpr uint32_t kFxMirrorLeftRight = 0x2;
  static constexpr uint32_t kFxMirrorUpDown = 0x4;
  uint32_t size = 100;
  uint32_t ddfx = 0;
  uint32_t fillColor = 0;
};

// What a surface is created with: its size, its capability bits and, with
// bitsPerPixel 0, the display's pixel format.
struct DDSurfaceDescription {
  uint32_t size = 124;
  int width = 0, height = 0;
  uint32_t caps = 0;
  int bitsPerPixel = 0;
};
