#pragma once

#include "display/MSWindowBase.h"
#include "display/Surface.h"

// Shows a surface in the window one to one at its top-left corner, without
// the display window's back buffer. The pixels are read the way a Windows
// device-independent bitmap holds them, by their size alone: 16 bits as
// 5-5-5, 24 bits as blue, green, red bytes, 32 bits as x8r8g8b8. Other sizes
// (8-bit surfaces have no colour table here) show nothing.
void PresentSurface(CMSWindowBase& window, CSurface& surface);
