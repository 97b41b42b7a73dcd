// The portable transform, cull and projection stages: they define what every
// processor stage set computes.
#include "render3d/MeshStages.h"

#include <algorithm>

#include "math3d/Frame3D.h"
#include "math3d/FrameTransform.h"
#include "render3d/OcclusionBuffer.h"
#include "render3d/OcclusionTests.h"

// Turns mesh positions into view-space vertices, decides which faces are drawn and projects the
// vertices those faces use. The steps talk through the shared draw state: transforming writes view
// vertices, vertex outcodes and their running AND and OR; culling reads these, marks the used
// vertices and flags each face; projection then handles just the marked vertices. The order is
// therefore transform, cull, project, and the occlusion pass over faces comes last because it
// reads screen vertices. A mesh rejected as a whole is reported by setting the AND to all outcode
// bits.
void CMeshStages::TransformWithOutcodes(const CCamera& camera, const CFrameTransform* const transforms[2],
                                        const MeshView& mesh, uint32_t first, uint32_t count) {
  const int mode = camera.ProjectionMode() & 0xF;
  // With any other projection mode nothing is written, so the AND and OR keep the values the
  // caller reset them to.
  if (mode != CCamera::kPerspective && mode != CCamera::kParallel && mode != CCamera::kEyePoint) return;
  for (uint32_t i = first; i < first + count; ++i) {
    // Bit 0 of a vertex's frame entry picks the second transform. The array is read only when that
    // transform is given, so it may be null for a single frame.
    const bool child = transforms[1] != nullptr && (mesh.vertexFrames[i] & 1) != 0;
    const C3DVector v = transforms[child ? 1 : 0]->Apply(mesh.positions[i]);
    // The w already stored with the vertex is carried over; only x, y and z belong to this step.
    m_state.viewVertices[i] = {v.x, v.y, v.z, m_state.viewVertices[i].w};
    const uint8_t code = static_cast<uint8_t>(camera.ClassifyPoint(v));
    m_state.vertexFlags[i] = code;
    m_state.outcodeAnd &= code;
    m_state.outcodeOr |= code;
  }
}

// Tests the whole mesh first and touches no vertex if it is rejected. Without a box test,
// PassesMeshTests leaves the OR at all outcode bits, which forces the per-vertex classification
// below.
void CMeshStages::TransformAndClassify(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                       uint32_t flags) {
  const CFrameTransform transform(&camera.Frame(), node, CFrameTransform::kFull);
  const bool planes = !(flags & PIPE_NO_PLANES);
  // Both tests need PIPE_NO_PLANES to be clear. They are passed as lambdas so that each is
  // evaluated only when it is asked for, the occlusion test after the box test has let the mesh
  // through.
  if (!PassesMeshTests(
          (flags & (PIPE_RUN_STAGES | PIPE_BOX_TEST)) && planes, (flags & PIPE_OCCLUSION_TEST) && planes,
          [&] { return camera.ClassifyOrientedBox(transform, mesh.box); },
          [&] { return OcclusionTestBox(camera, transform, mesh.box); })) {
    return;
  }
  m_state.StartTimer(MeshDrawState::kTimerTransform);
  if (m_state.outcodeOr != 0) {
    // The OR so far describes the box. It restarts at 0 and the AND at all ones so that they
    // gather the outcodes of the vertices themselves.
    m_state.outcodeAnd = 0xFFFFFFFF;
    m_state.outcodeOr = 0;
    const CFrameTransform* const transforms[2] = {&transform, nullptr};
    TransformWithOutcodes(camera, transforms, mesh, 0, mesh.vertexCount);
  } else {
    // The box lies wholly inside, so no vertex can have an outcode. The flags must still be
    // cleared, or bits from an earlier draw would reach MarkFace and the projection.
    m_state.outcodeAnd = 0;
    std::fill_n(m_state.vertexFlags.begin(), mesh.vertexCount, 0);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
      const C3DVector v = transform.Apply(mesh.positions[i]);
      m_state.viewVertices[i] = {v.x, v.y, v.z, m_state.viewVertices[i].w};
    }
  }
  m_state.StopTimer(MeshDrawState::kTimerTransform);
}

// Runs no box or occlusion test, so every vertex is classified. A node without a child uses its
// own frame for both transforms, and a mesh without frame entries uses the node's alone.
void CMeshStages::TransformTwoFrames(const CCamera& camera, const CFrame3D* node, const MeshView& mesh) {
  m_state.StartTimer(MeshDrawState::kTimerTransform);
  const CFrame3D* child = node->FirstChild() != nullptr ? node->FirstChild() : node;
  const CFrameTransform own(&camera.Frame(), node, CFrameTransform::kFull);
  const CFrameTransform childs(&camera.Frame(), child, CFrameTransform::kFull);
  const CFrameTransform* const transforms[2] = {&own, mesh.vertexFrames != nullptr ? &childs : nullptr};
  m_state.outcodeAnd = 0xFFFFFFFF;
  m_state.outcodeOr = 0;
  TransformWithOutcodes(camera, transforms, mesh, 0, mesh.vertexCount);
  m_state.StopTimer(MeshDrawState::kTimerTransform);
}

// TransformFrameRuns resets the AND and OR once before the first run, so they end up covering all
// the runs. It also cuts a run at the vertex count: with 10 vertices and counts 6 and 6, the
// second run gets 4.
void CMeshStages::TransformFrameGroups(const CCamera& camera, const MeshFrameGroup& group, const MeshView& mesh) {
  TransformFrameRuns(group, mesh, [&](const CFrame3D& frame, uint32_t first, uint32_t count) {
    const CFrameTransform transform(&camera.Frame(), &frame, CFrameTransform::kFull);
    const CFrameTransform* const transforms[2] = {&transform, nullptr};
    TransformWithOutcodes(camera, transforms, mesh, first, count);
  });
}

// Returns true when the box is hidden. It projects the eight corners, takes their bounding
// rectangle and tests it at the depth of the nearest corner, so the answer holds for the whole
// box.
bool CMeshStages::OcclusionTestBox(const CCamera& camera, const CFrameTransform& transform,
                                   const COrientedBox& box) {
  const C3DVector centre = transform.Apply(box.centre);
  C3DVector axes[3];
  for (int k = 0; k < 3; ++k) axes[k] = transform.rotation.Transform(box.axis[k] * box.extent[k]);
  float minX = kFloatMax, minY = kFloatMax, maxX = -kFloatMax, maxY = -kFloatMax, maxW = -kFloatMax;
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the corner number picks the sign of one half axis: corner 5 (binary 101) is
    // centre + axis 0 - axis 1 + axis 2.
    const C3DVector p = centre + axes[0] * ((corner & 1) ? 1.0f : -1.0f) +
                        axes[1] * ((corner & 2) ? 1.0f : -1.0f) + axes[2] * ((corner & 4) ? 1.0f : -1.0f);
    // A corner at or before the near plane has no usable projection, so the box counts as visible.
    if (camera.Near() >= p.z) return false;
    const float w = 1.0f / p.z;
    minX = std::min(minX, p.x * w);
    maxX = std::max(maxX, p.x * w);
    minY = std::min(minY, p.y * w);
    maxY = std::max(maxY, p.y * w);
    // The largest 1/z belongs to the nearest corner: depths 4 and 10 give 0.25 and 0.1, and 0.25
    // is kept.
    maxW = std::max(maxW, w);
  }
  const float x0 = camera.Fx() * minX + camera.Cx();
  const float x1 = camera.Fx() * maxX + camera.Cx();
  const float y0 = camera.Fy() * minY + camera.Cy();
  const float y1 = camera.Fy() * maxY + camera.Cy();
  if (RectOffViewport(camera.Viewport(), x0, y0, x1, y1)) return true;
  return m_state.occlusion->TestRect(x0, y0, x1, y1, maxW) == 0;
}

void CMeshStages::MarkFace(uint32_t face, const uint16_t* corners, bool clip, uint8_t visibleBit) {
  uint8_t& f0 = m_state.vertexFlags[corners[0]];
  uint8_t& f1 = m_state.vertexFlags[corners[1]];
  uint8_t& f2 = m_state.vertexFlags[corners[2]];
  if (!clip) {
    // This assigns rather than ORs, so a used vertex loses its outcodes and the near test in
    // ProjectVertices lets it through.
    f0 = f1 = f2 = VERTEX_USED;
    m_state.faceFlags[face] = 0;
    return;
  }
  // A bit common to all three corners means the face lies wholly outside one plane. Outcodes 1, 1
  // and 3 share bit 1 and the face is skipped; 1, 2 and 0 share none, so it stays with face
  // outcodes 3. Its vertices are not marked here, though another face may mark them.
  if ((f0 & f1 & f2) & FLAG_OUTCODES) {
    m_state.faceFlags[face] = FACE_SKIPPED;
    return;
  }
  f0 |= VERTEX_USED;
  f1 |= VERTEX_USED;
  f2 |= VERTEX_USED;
  m_state.faceFlags[face] = ((f0 | f1 | f2) & FLAG_OUTCODES) | visibleBit;
}

// The eye must be in the same space as the planes. For plane (0, 0, 1) with d = 2, an eye at z = 5
// gives 2 - 5 = -3 and the face is kept; an eye at z = 1 gives 1 and it is skipped.
void CMeshStages::CullFacesByPlanes(const MeshView& mesh, bool clip, const C3DVector& eye) {
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    const MeshPlane& p = mesh.planes[f];
    // Edge-on faces count as back faces.
    if (p.d - (p.a * eye.x + p.b * eye.y + p.c * eye.z) >= 0.0f) {
      m_state.faceFlags[f] = FACE_SKIPPED;
    } else {
      MarkFace(f, mesh.faceIndices + 3 * f, clip, 0);
    }
  }
}

// All view rays share one direction, so the plane's distance d plays no part.
void CMeshStages::CullFacesByPlanesParallel(const MeshView& mesh, bool clip, const C3DVector& direction) {
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    const MeshPlane& p = mesh.planes[f];
    if (p.a * direction.x + p.b * direction.y + p.c * direction.z >= 0.0f) {
      m_state.faceFlags[f] = FACE_SKIPPED;
    } else {
      MarkFace(f, mesh.faceIndices + 3 * f, clip, 0);
    }
  }
}

C3DVector CMeshStages::StoreFaceNormal(uint32_t face, const uint16_t* corners, C3DVector& first) {
  const ViewVertex& a = m_state.viewVertices[corners[0]];
  const ViewVertex& b = m_state.viewVertices[corners[1]];
  const ViewVertex& c = m_state.viewVertices[corners[2]];
  first = C3DVector(a.x, a.y, a.z);
  const C3DVector n = Cross(C3DVector(b.x, b.y, b.z) - first, C3DVector(c.x, c.y, c.z) - first);
  m_state.faceNormals[face] = {n.x, n.y, n.z, 0};
  return n;
}

// Works on view vertices, so the transform must have run. The eye is the view-space origin, which
// makes the first corner itself the view ray: corner (0, 0, 5) with normal (0, 0, -1) gives -5, a
// front face. Normals are stored for culled faces too.
void CMeshStages::CullFacesByNormals(const MeshView& mesh, bool clip, bool parallel) {
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    const uint16_t* corners = mesh.faceIndices + 3 * f;
    C3DVector v0;
    const C3DVector n = StoreFaceNormal(f, corners, v0);
    const float facing = parallel ? n.z : DotProduct(n, v0);
    if (facing >= 0.0f) {
      m_state.faceFlags[f] = FACE_SKIPPED;
    } else {
      MarkFace(f, corners, clip, 0);
    }
  }
}

void CMeshStages::CullFaces(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                            uint32_t flags) {
  const bool clip = !(flags & PIPE_NO_CLIP);
  const bool planes = !(flags & PIPE_NO_PLANES);
  const uint32_t kind = flags & (PIPE_CAMERA_KIND | 0x800);
  if (!planes) {
    // Eye-point cameras have no cull by computed normals: the face flags stay as they were.
    if (kind == 0 || kind == PIPE_CAMERA_PARALLEL) CullFacesByNormals(mesh, clip, kind != 0);
    return;
  }
  if (kind != 0 && kind != PIPE_CAMERA_PARALLEL && kind != PIPE_CAMERA_EYE_POINT) return;
  // The camera is brought into the node's space, so the mesh's planes can be used without
  // transforming them.
  const C3DVector cameraPosition = node->WorldToLocal(camera.Frame().WorldPosition());
  m_state.eyePoint = cameraPosition;
  if (kind == PIPE_CAMERA_PARALLEL) {
    const C3DVector axis = RotateVector(camera.Frame().WorldRotation(), C3DVector(0.0f, 0.0f, 1.0f));
    m_state.viewDirection = InverseRotateVector(node->WorldRotation(), axis);
    CullFacesByPlanesParallel(mesh, clip, m_state.viewDirection);
  } else if (kind == PIPE_CAMERA_EYE_POINT) {
    CullFacesByPlanes(mesh, clip, node->WorldToLocal(camera.Frame().LocalToWorld(camera.Eye())));
  } else {
    CullFacesByPlanes(mesh, clip, cameraPosition);
  }
}

void CMeshStages::ProjectVertices(const CCamera& camera, const MeshView& mesh, uint32_t kind) {
  if (kind != 0 && kind != PIPE_CAMERA_PARALLEL && kind != PIPE_CAMERA_EYE_POINT) return;
  const float fx = camera.Fx(), fy = camera.Fy(), cx = camera.Cx(), cy = camera.Cy();
  const float a = camera.DepthScale(), b = camera.DepthOffset();
  const C3DVector& eye = camera.Eye();
  for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
    // Vertices no kept face uses, and those outside the near plane, get no new screen vertex; the
    // near check also comes before the division by z.
    if ((m_state.vertexFlags[i] & (VERTEX_USED | kOutNear)) != VERTEX_USED) continue;
    const ViewVertex& v = m_state.viewVertices[i];
    const float rhw = 1.0f / v.z;
    float x = v.x * rhw, y = v.y * rhw;
    if (kind == PIPE_CAMERA_PARALLEL) {
      x = v.x;
      y = v.y;
    } else if (kind == PIPE_CAMERA_EYE_POINT) {
      // The point where the line from the eye to the vertex crosses z = 0. With the eye at (0, 0,
      // -4) and the vertex at (2, 0, 4), h is 4 / 8 = 0.5 and x is 0.5 * 2 = 1.
      const float h = v.z / (v.z - eye.z);
      x = h * eye.x + (1.0f - h) * v.x;
      y = h * eye.y + (1.0f - h) * v.y;
    }
    m_state.screenVertices[i] = {cx + fx * x, cy + fy * y, a - b * rhw, rhw};
    ++m_state.counters.projectedVertices;
  }
}

void CMeshStages::OcclusionTestFaces(const CCamera& camera, const MeshView& mesh) {
  if (m_state.occlusion == nullptr) return;
  // A nonzero OR tells the pass that the draw was not known to lie wholly inside the frustum.
  CullOccludedFaces({kCulledNearOrFar, m_state.outcodeOr != 0, true, false}, mesh.faceIndices, mesh.faceCount,
                    m_state.faceFlags.data(), m_state.screenVertices.data(), camera.Viewport(), *m_state.occlusion);
}
