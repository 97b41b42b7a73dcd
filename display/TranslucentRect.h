#pragma once

#include <cstdint>

class CSurface;
class ITranslucentRectDrawer;
struct CRect;

// Blends `colour` (0xAARRGGBB) over the pixels from (left, top) up to, not
// including, (right, bottom): through the installed drawer where it takes
// the surface, else at one half whatever the alpha, clipped to the surface,
// on 16- and 32-bit surfaces only, the surface locked for the time when it
// was not.
void DrawTranslucentRect(CSurface& surface, const CRect& rect, uint32_t colour);
// The drawer of the render mode; null leaves the software blend alone.
void SetTranslucentRectDrawer(ITranslucentRectDrawer* drawer);
ITranslucentRectDrawer* GetTranslucentRectDrawer();

// The rows of the translucent rectangle: every pixel becomes half the colour
// plus half the pixel, the colour already in the pixel format. The low bit of
// each channel is dropped before adding, so no channel carries into its
// neighbour.
void BlendHalfRow16(uint16_t* pixels, int count, uint16_t color);
void BlendHalfRow32(uint32_t* pixels, int count, uint32_t color);
