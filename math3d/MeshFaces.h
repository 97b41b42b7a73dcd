#pragma once

#include <cstdint>

#include "math3d/3DVector.h"
#include "math3d/Plane.h"

// What the collision routines read of a runtime mesh's faces. The 3D scene
// renderer's mesh hands one out over its own arrays; the routines never
// write through it. A face is named by its 16-bit index.
struct CMeshFaces {
  const C3DVector* vertices = nullptr;
  const uint16_t* indices = nullptr;     // three per face, in order
  const CPlane* facePlanes = nullptr;    // one per face, unit normal toward the front side
  // Three per face; edge plane i belongs to the edge from corner i to corner
  // (i + 1) mod 3 and its normal points into the face.
  const CPlane* edgePlanes = nullptr;

  const C3DVector& Corner(uint16_t face, int corner) const {
    return vertices[indices[3 * face + corner]];
  }
  const CPlane& FacePlane(uint16_t face) const { return facePlanes[face]; }
  const CPlane& EdgePlane(uint16_t face, int edge) const { return edgePlanes[3 * face + edge]; }
};
