#pragma once

class CRenderer3D;

// Draws the screen rectangle as one quad through the renderer, texture
// corners (0, 0) to (1, 1), at depth z and reciprocal w, inside one scene of
// the device, with the states and texture the caller set; then blending
// goes off, depth writes on, and the device lets go of the texture, which
// may be about to go.
void DrawScreenQuad(CRenderer3D& renderer, float left, float top, float right, float bottom, float z, float rhw);
