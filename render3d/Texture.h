#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "display/DirectDrawSurface.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"

struct CTgaHeader;

// Where textures come from and what they become.
struct CTextureSettings {
  // Hardware renderer: Direct3D textures (a8r8g8b8 with alpha, else the
  // display's format); software renderer: r5g6b5 system-memory surfaces.
  bool hardware = false;
  CPixelFormat displayFormat;
  // The format of the checkerboard that stands in for a missing texture.
  CPixelFormat textureFormat;
  std::function<std::unique_ptr<std::istream>(const std::string& name)> openFile;
};

// A texture of the 3D scenes: a TGA picture of the data folder "tga\".
class CTexture {
 public:
  // Stores the name and (re)makes the surface from the picture.
  void Load(const std::string& textureName, const CTextureSettings& settings);

  std::string name;
  CDirectDrawSurface surface;
  CMipmapSurface image;
  uint32_t word = 0;
};

// Makes `surface` from "tga\<name>". A name that is empty, a file that does
// not open or a picture the reader cannot read gives a 32 x 32 checkerboard
// of 2 x 2 cells, opaque white where (x / 2 + y / 2) is even. Colour-mapped
// pictures, which textures never are, also give the checkerboard.
void LoadTexture(const std::string& name, CDirectDrawSurface& surface, const CTextureSettings& settings);

// A picture LoadTexture takes: true-colour, plain or run-length, that the
// reader can read.
bool IsTextureTga(const CTgaHeader& header);
