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
// software path copies the back buffer into a memory work surface, adds with
// saturation (table look-ups for 16-bit pixels, byte adds for 32-bit ones)
// and copies the result back.
class CColorFilter {
 public:
  explicit CColorFilter(IColorFilterScreen& screen) : m_screen(screen) {}
  virtual ~CColorFilter() { Release(); }
  CColorFilter(const CColorFilter&) = delete;
  CColorFilter& operator=(const CColorFilter&) = delete;

  // Takes the colour and, with the software renderer, makes the work surface
  // and the blend tables for the back buffer's 16-bit layout. Always true.
  bool Create(const unsigned* argb);
  // Drops the work surface (before a display reset).
  void Release() { m_work.Release(); }
  void SetColor(const unsigned* argb) { m_colour = *argb; }
  // Tints the back buffer; 16- and 32-bit back buffers only in software.
  void Apply();

 private:
  bool MakeWorkSurface();

  IColorFilterScreen& m_screen;
  CMemorySurface m_work;
  uint32_t m_colour = 0;
};

// The 16-bit blend tables: 16 builds them for 5-6-5 pixels, 15 for 5-5-5
// pixels, any other kind does nothing.
void BuildBlendTables(int kind);
// Saturating adds of 5-bit components r, g, b to every pixel of a block;
// pitch in pixels. AddColor16 needs BuildBlendTables for the pixels' layout.
void AddColor32(void* pixels, int r, int g, int b, int width, int height, int pitch);
void AddColor16(void* pixels, int r, int g, int b, int width, int height, int pitch);
