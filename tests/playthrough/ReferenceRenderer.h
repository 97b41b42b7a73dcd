#pragma once

// A small renderer of a 3D scene in double precision, the yardstick for the
// software mesh pipeline's pictures. It draws what the scene holds in the
// plainest way: every vertex transformed into the camera's space, lit as the
// pipeline lights it (ambient and point lights), every face that turns
// towards the camera cut at the near and far planes, projected by the
// camera's projection (perspective, parallel, or through the camera's eye
// point), and filled pixel by pixel at the pixels' centres with
// perspective-correct texture coordinates and a depth test; see-through
// materials last, farthest first, blended by their transparency colour.
// Colours are shaded as the pipeline shades them: by the level, 0 to 31
// thirty-seconds, of the lit vertex colour's blue interpolated across the
// face; a mesh without lit vertices, or a scene without lights, takes its
// materials' colours and texels as they are. Through parallel and eye-point
// cameras the pipeline draws faces without colours or texture coordinates:
// for them the reference draws every face flat in its material's colour,
// which is what the pipeline shows of unlit, untextured meshes.
#include <cstdint>

#include "tests/playthrough/Picture.h"

class CScene3D;

namespace playthrough {

// The colour of the pixels no face of the scene covers.
constexpr uint32_t kUncovered = 0xFF00FF;

// The scene's mesh nodes as its camera sees them with the scene's lights,
// into a picture of the camera's screen size.
Picture RenderReference(const CScene3D& scene, int width, int height);

}  // namespace playthrough
