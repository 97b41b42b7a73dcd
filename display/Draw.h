#pragma once

#include "base/Point.h"
#include "base/Rect.h"
#include "display/BitmapFont.h"
#include "display/Surface.h"

// Software drawing straight into surfaces of 8-, 16-, 24- or 32-bit RGB or
// 8- or 16-bit paletted formats; any other format is left untouched. Colours
// are 0xAARRGGBB (a palette index for paletted formats), turned into a pixel
// once per call. Only FillRect and ClearSurface lock; the others expect the
// caller to hold the surface locked. Every rectangle and clip is first
// intersected with the surface, so nothing is ever written outside it.

void FillRect(CSurface& surface, const CRect& rect, const unsigned* argb);
void ClearSurface(CSurface& surface, const unsigned* argb);

void PutPixel(CSurface& surface, const CPoint& point, const CRect& clip, const unsigned* argb);
void PutPixel(CSurface& surface, const CPoint& point, const unsigned* argb);
// Both ends included.
void DrawLine(CSurface& surface, const CPoint& from, const CPoint& to, const CRect& clip, const unsigned* argb);
void DrawLine(CSurface& surface, const CPoint& from, const CPoint& to, const unsigned* argb);
// The four edges of the inclusive rectangle.
void DrawRect(CSurface& surface, const CRect& rect, const CRect& clip, const unsigned* argb);
void DrawRect(CSurface& surface, const CRect& rect, const unsigned* argb);
// One line of bitmap-font text, no control characters.
void DrawString(CSurface& surface, const CPoint& origin, const char* text, const CRect& clip, const unsigned* argb);
void DrawString(CSurface& surface, const CPoint& origin, const char* text, const unsigned* argb);
// Opaque black cells where (x / cell + y / cell) is odd, white elsewhere; the
// rectangle form covers the rectangle's size from the surface's top-left.
// A cell below 1 draws nothing.
void DrawCheckerboard(CSurface& surface, int cell);
void DrawCheckerboard(CSurface& surface, int cell, const CRect& rect);

// Cohen-Sutherland: moves the ends onto the clip border; false when nothing
// of the line is visible.
bool ClipLine(const CRect& clip, int& x0, int& y0, int& x1, int& y1);
