#pragma once

#include <cstdint>

#include "display/Surface.h"

// What the colour filter needs from the display. The display layer implements
// it; with the hardware renderer the whole tint is one additive quad drawn by
// the Direct3D device, so the filter only hands the colour over.
class IColorFilterScreen {
 public:
  virtual ~IColorFilterScreen() = default;
  // The back buffer the frame is finished in; null while no display is open.
  virtual CSurface* BackSurface() = 0;
  // True with the hardware renderer.
  virtual bool IsHardware() const = 0;
  // Hardware renderer: adds the colour's red, green and blue to every pixel of
  // the back buffer, saturating, with one full-screen additive quad.
  virtual void DrawAdditiveQuad(uint32_t argb) = 0;
};

// Tints the whole finished frame by adding a colour to every pixel. The
// software path adds with saturation (per channel for 16-bit pixels, per byte
// for 32-bit ones) in the back buffer itself when it is addressable, else in
// a memory work surface it copies the back buffer into and back from.
class CColorFilter {
 public:
  explicit CColorFilter(IColorFilterScreen& screen) : m_screen(screen) {}
  virtual ~CColorFilter() { Release(); }
  CColorFilter(const CColorFilter&) = delete;
  CColorFilter& operator=(const CColorFilter&) = delete;

  // Takes the colour and, with the software renderer, makes the work surface
  // and sets up the blend for the back buffer's 16-bit layout. Always true.
  bool Create(const unsigned* argb);
  // Drops the work surface (before a display reset).
  void Release() { m_work.Release(); }
  void SetColor(const unsigned* argb) { m_colour = *argb; }
  // Tints the back buffer; 16- and 32-bit back buffers only in software.
  void Apply();

 private:
  bool MakeWorkSurface();
  void Tint(CSurface& surface, int width, int height) const;

  IColorFilterScreen& m_screen;
  CMemorySurface m_work;
  uint32_t m_colour = 0;
};

// Sets up the 16-bit blend: 16 for 5-6-5 pixels (also the layout before any
// call), 15 for 5-5-5 pixels, any other kind does nothing.
void BuildBlendTables(int kind);
// Saturating adds of 5-bit components r, g, b to every pixel of a block;
// pitch in pixels. AddColor16 blends in the layout BuildBlendTables set up.
void AddColor32(void* pixels, int r, int g, int b, int width, int height, int pitch);
void AddColor16(void* pixels, int r, int g, int b, int width, int height, int pitch);
