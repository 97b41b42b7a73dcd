#pragma once

#include <cstdint>

class CSurface;
struct CRect;

// Fills the rectangle after holding its x coordinates to 0..screen width and
// its y coordinates to 0..screen height, with the surface locked around the
// fill when `lock` is set.
void FillScreenRect(const CRect& rect, uint32_t colour, CSurface& surface, bool lock);
