#pragma once

#include <cstdint>

#include "base/Point.h"
#include "base/Rect.h"
#include "math3d/Camera.h"
#include "render3d/MeshDrawState.h"

class CSurface;

// Where a mesh outline goes: the 2D drawing code's target for the pipeline's
// outline drawers.
struct OutlineContext {
  CPoint points[64];
  uint32_t count = 0;
  uint32_t faceFlag = 0;
  CSurface* surface = nullptr;
  CRect clip;
  uint32_t colour = 0;
};

// Outlines of the visible faces of the last draw, one colour, through the 2D
// line routine, for the 3D debug drawing. Faces crossing the near or far
// plane are cut there, so an outline has three to five points.
class CMeshOutlines {
 public:
  explicit CMeshOutlines(MeshDrawState& state) : m_state(state) {}

  void SetContext(OutlineContext* context) { m_outline = context; }
  int DrawOutlinesPerspective(const CCamera& camera, const MeshView& mesh);
  int DrawOutlinesParallel(const CCamera& camera, const MeshView& mesh);
  int DrawOutlinesEyePoint(const CCamera& camera, const MeshView& mesh);

 private:
  template <typename Projection>
  int DrawOutlines(const CCamera& camera, const MeshView& mesh, const Projection& project);

  MeshDrawState& m_state;
  OutlineContext* m_outline = nullptr;
};
