#pragma once

#include <cstdint>

// The software path of the translucent rectangle: every pixel becomes half
// the colour plus half the pixel, the colour already in the pixel format.
// The low bit of each channel is dropped before adding, so no channel carries
// into its neighbour.
void BlendHalfRow16(uint16_t* pixels, int count, uint16_t color);
void BlendHalfRow32(uint32_t* pixels, int count, uint32_t color);
