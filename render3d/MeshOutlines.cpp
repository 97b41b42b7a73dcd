/*
 * Draws the faces that the last draw left visible as closed loops of 2D lines in one colour. The
 * public methods differ just in the projection they hand to a shared template, which walks the
 * corners, cuts edges at the near and far planes in view space and projects the cuts. Flags and
 * positions come from the shared draw state, so a mesh draw has to come first; target, clip and
 * colour come from the outline context, and without a context nothing happens.
 */
#include "render3d/MeshOutlines.h"

#include "display/Draw.h"

namespace {

// Outline points stay far inside the integer range whatever the projection gives.
constexpr float kPointLimit = 1073741824.0f;

CPoint ToPoint(float x, float y) {
  return CPoint(TruncateClamped(x, -kPointLimit, kPointLimit), TruncateClamped(y, -kPointLimit, kPointLimit));
}

enum Side { kInside, kNear, kFar };

}  // namespace

template <typename Projection>
int CMeshOutlines::DrawOutlines(const CCamera& camera, const MeshView& mesh, const Projection& project) {
  OutlineContext& out = *m_outline;
  const auto side = [&](uint16_t v) {
    const uint8_t flag = m_state.vertexFlags[v];
    return (flag & kOutNear) ? kNear : (flag & kOutFar) ? kFar : kInside;
  };
  // The point of the edge from p to j at depth z, projected at that depth.
  const auto cut = [&](uint16_t p, uint16_t j, float z) {
    const ViewVertex& a = m_state.viewVertices[p];
    const ViewVertex& b = m_state.viewVertices[j];
    // With a.z = 2, b.z = 10 and z = 4, t is 0.25. The callers below cut just edges whose ends lie
    // on different sides.
    const float t = (z - a.z) / (b.z - a.z);
    const C3DVector s = project(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), z);
    return ToPoint(s.x, s.y);
  };
  const auto add = [&](const CPoint& point) { out.points[out.count++] = point; };
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    ++m_state.counters.outlineFacesExamined;
    const uint8_t flag = m_state.currentFaceFlags[f];
    if (flag & FACE_SKIPPED) continue;
    ++m_state.counters.outlineFacesDrawn;
    out.faceFlag = flag;
    out.count = 0;
    const uint16_t* corners = mesh.faceIndices + 3 * f;
    for (int k = 0; k < 3; ++k) {
      const uint16_t j = corners[k];
      const uint16_t p = corners[(k + 2) % 3];
      const Side sj = (flag & (kOutNear | kOutFar)) ? side(j) : kInside;
      const Side sp = (flag & (kOutNear | kOutFar)) ? side(p) : kInside;
      // Both ends are beyond the same plane, so the edge adds no point.
      if (sj == sp && sj != kInside) continue;
      if (sj == kNear) {
        // The edge runs from far to near: the far cut comes first, to keep the points in order
        // round the face.
        if (sp == kFar) add(cut(p, j, camera.Far()));
        add(cut(p, j, camera.Near()));
      } else if (sj == kFar) {
        if (sp == kNear) add(cut(p, j, camera.Near()));
        add(cut(p, j, camera.Far()));
      } else {
        if (sp != kInside) add(cut(p, j, sp == kNear ? camera.Near() : camera.Far()));
        add(ToPoint(m_state.screenVertices[j].x, m_state.screenVertices[j].y));
      }
    }
    if (out.count < 3 || out.surface == nullptr) continue;
    DrawLine(*out.surface, out.points[0], out.points[out.count - 1], out.clip, &out.colour);
    for (uint32_t i = 1; i < out.count; ++i) DrawLine(*out.surface, out.points[i], out.points[i - 1], out.clip, &out.colour);
  }
  return 0;
}

int CMeshOutlines::DrawOutlinesPerspective(const CCamera& camera, const MeshView& mesh) {
  if (m_outline == nullptr) return 0;
  return DrawOutlines(camera, mesh, [&](float x, float y, float z) {
    return C3DVector(camera.Cx() + camera.Fx() * x / z, camera.Cy() + camera.Fy() * y / z, 0.0f);
  });
}

int CMeshOutlines::DrawOutlinesParallel(const CCamera& camera, const MeshView& mesh) {
  if (m_outline == nullptr) return 0;
  return DrawOutlines(camera, mesh, [&](float x, float y, float) {
    return C3DVector(camera.Cx() + camera.Fx() * x, camera.Cy() + camera.Fy() * y, 0.0f);
  });
}

int CMeshOutlines::DrawOutlinesEyePoint(const CCamera& camera, const MeshView& mesh) {
  if (m_outline == nullptr) return 0;
  const C3DVector& eye = camera.Eye();
  return DrawOutlines(camera, mesh, [&](float x, float y, float z) {
    // The line from the eye to the point meets the plane z = 0 at the share h of the way to the
    // eye: z = 5 and eye.z = -5 give 0.5.
    const float h = z / (z - eye.z);
    return C3DVector(camera.Cx() + camera.Fx() * ((1.0f - h) * x + h * eye.x),
                     camera.Cy() + camera.Fy() * ((1.0f - h) * y + h * eye.y), 0.0f);
  });
}
