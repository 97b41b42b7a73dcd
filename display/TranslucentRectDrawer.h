#pragma once

#include <cstdint>

class CSurface;
struct CRect;

// How translucent rectangles reach the screen where the software blend is
// not the render mode's way: the hardware mode installs one that blends the
// colour by its alpha through the 3D device.
class ITranslucentRectDrawer {
 public:
  virtual ~ITranslucentRectDrawer() = default;
  // Blends `colour` (0xAARRGGBB) over the rectangle; false, touching
  // nothing, when `surface` is not the one this drawer draws into.
  virtual bool Draw(CSurface& surface, const CRect& rect, uint32_t colour) = 0;
};
