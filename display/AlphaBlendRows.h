#pragma once

// Constant-alpha blends of whole frames: every channel of every destination
// pixel becomes d + alpha x (s - d) / 256, truncated; alpha 0 keeps the
// destination, 256 gives the source. Source rows are packed (`width`
// pixels), the destination's rows are `pitch` pixels apart. Pixels are
// 32-bit (all four bytes blended), 5-6-5 or 5-5-5 (whose top bit becomes 0).
// They give the destination's row skip in bytes; a width of 0 or below
// does nothing.
int AlphaBlendRows32(const void* source, void* destination, int alpha, int width, int rows, int pitch);
int AlphaBlendRows565(const void* source, void* destination, int alpha, int width, int rows, int pitch);
int AlphaBlendRows555(const void* source, void* destination, int alpha, int width, int rows, int pitch);
