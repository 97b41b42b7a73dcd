// Texture coordinates of the last draw, three per face, for the faces left
// visible: given ones passed through or transformed, a sphere map from the
// normals, a light spot around the first light, or a planar projection.
#include "render3d/MeshTexCoords.h"

#include <cmath>

#include "math3d/Frame3D.h"
#include "math3d/FrameTransform.h"
#include "render3d/MeshStageSets.h"

namespace {

// Normals of the object-space sphere map turned into view space; shared by
// every pipeline, as draws run one at a time.
std::vector<C3DVector> g_rotatedNormals;

// Along a tangent of length 1, 250 mesh units span one unit of texture coordinate.
constexpr float kPlanarScale = 0.004f;

}  // namespace

CMeshTexCoords::CMeshTexCoords(MeshDrawState& state, CMeshStageSets& normals,
                               const std::vector<const MeshLight*>& lights)
    : m_state(state), m_normals(normals), m_lights(lights) {
  m_stages[1].mode = PIPE_MODE_NONE;
}

// Must cover the largest face count drawn, since the maps write entries 3 * f to 3 * f + 2 without
// a bounds check.
void CMeshTexCoords::Reserve(uint32_t faces) {
  for (TexCoordStage& stage : m_stages) RenewBuffer(stage.buffer, faces * 3);
}

// Mode 0 with no source falls back to the mesh's own coordinates, if it has them. Offset and scale
// are left as they were.
void CMeshTexCoords::ResetStages() {
  for (TexCoordStage& stage : m_stages) {
    stage.mode = 0;
    stage.source = nullptr;
  }
}

// Bit k of the result is set when stage k has an output, so 3 means both. It relies on the face
// flags of the current draw, so culling comes first. Stage 0 runs before stage 1, and faces its
// light spot skips are skipped by stage 1 as well.
uint32_t CMeshTexCoords::GenerateTexCoords(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                           uint32_t flags) {
  m_state.StartTimer(MeshDrawState::kTimerTexCoords);
  uint32_t result = 0;
  for (int k = 0; k < 2; ++k) {
    TexCoordStage& stage = m_stages[k];
    stage.output = RunTexStage(stage, camera, node, mesh, flags);
    if (stage.output != nullptr) result |= 1u << k;
  }
  m_state.StopTimer(MeshDrawState::kTimerTexCoords);
  return result;
}

// A source set on the stage takes precedence over the mesh's coordinates. Mode 0 hands back that
// pointer without copying, so the data must outlive the use of the output; the generating modes
// return the stage's buffer, where entries of skipped faces are not written.
const CTexCoord* CMeshTexCoords::RunTexStage(TexCoordStage& stage, const CCamera& camera, const CFrame3D* node,
                                             const MeshView& mesh, uint32_t flags) {
  const CTexCoord* source = stage.source;
  if (source == nullptr && (mesh.flags & MESH_OWN_TEXCOORDS)) source = mesh.texCoords;
  switch (stage.mode) {
    case 0:
      return source;
    case 1:
      SphereMap(stage, camera, node, mesh, flags);
      return stage.buffer.data();
    case 2:
      // Nothing to transform: the stage has no output.
      if (source == nullptr) return nullptr;
      LinearMap(stage, source, mesh);
      return stage.buffer.data();
    case 8:
      LightSpotMap(stage, node, mesh);
      return stage.buffer.data();
    case 16:
      PlanarMap(stage, mesh);
      return stage.buffer.data();
    default:
      return nullptr;
  }
}

// Takes the normals from one of two places, each with its own corner index: vertex normals built
// from view space when planes are not used, otherwise the mesh's group normals rotated into view
// space.
void CMeshTexCoords::SphereMap(TexCoordStage& stage, const CCamera& camera, const CFrame3D* node,
                               const MeshView& mesh, uint32_t flags) {
  const bool viewNormals = (flags & PIPE_NO_PLANES) != 0;
  if (viewNormals) {
    m_normals.BuildVertexNormals(mesh);
  } else {
    const CFrameTransform rotation(&camera.Frame(), node, CFrameTransform::kRotationOnly);
    // The shared buffer only grows, so its size may exceed this mesh's count.
    if (g_rotatedNormals.size() < mesh.groupVertexCount) g_rotatedNormals.resize(mesh.groupVertexCount);
    for (uint32_t i = 0; i < mesh.groupVertexCount; ++i) {
      g_rotatedNormals[i] = rotation.rotation.Transform(mesh.groupNormals[i].normal);
    }
  }
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    if (m_state.currentFaceFlags[f] & FACE_SKIPPED) continue;
    for (uint32_t k = 3 * f; k < 3 * f + 3; ++k) {
      C3DVector n;
      if (viewNormals) {
        const VertexNormal& v = m_state.vertexNormals[mesh.cornerNormals[k]];
        n = C3DVector(v.x, v.y, v.z);
      } else {
        n = g_rotatedNormals[mesh.cornerGroupVertices[k]];
      }
      // Maps -1..1 to 0..1: a normal straight along z lands at (0.5, 0.5), and (1, 0, 0) at (1,
      // 0.5).
      stage.buffer[k] = CTexCoord((n.x + 1.0f) * 0.5f, (n.y + 1.0f) * 0.5f);
    }
  }
}

// The source holds one entry per face corner, not per vertex. Scale 2 and offset 0.5 turn a u of
// 0.25 into 1.
void CMeshTexCoords::LinearMap(TexCoordStage& stage, const CTexCoord* source, const MeshView& mesh) {
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    if (m_state.currentFaceFlags[f] & FACE_SKIPPED) continue;
    for (uint32_t k = 3 * f; k < 3 * f + 3; ++k) {
      stage.buffer[k] = CTexCoord(stage.offset.u + stage.scale.u * source[k].u,
                                  stage.offset.v + stage.scale.v * source[k].v);
    }
  }
}

void CMeshTexCoords::LightSpotMap(TexCoordStage& stage, const CFrame3D* node, const MeshView& mesh) {
  if (m_lights.empty()) {
    // Reports the whole mesh as rejected, as the box test does. The buffer is not filled, although
    // RunTexStage still returns it.
    m_state.outcodeAnd = FLAG_OUTCODES;
    return;
  }
  const C3DVector light = node->WorldToLocal(m_lights.front()->frame->WorldPosition());
  const float radius = stage.scale.u;
  // Squares are compared to spare a root: radius 10 and box radius 5 give a reach of 25, so the
  // mesh is dropped beyond a squared distance of 625.
  const float reach = 2.0f * radius + mesh.box.radius;
  if ((light - mesh.box.centre).SquaredLength() > reach * reach) {
    m_state.outcodeAnd = FLAG_OUTCODES;
    return;
  }
  uint8_t* faces = m_state.CurrentFaceFlags();
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    if (faces[f] & FACE_SKIPPED) continue;
    const MeshPlane& plane = mesh.planes[f];
    const C3DVector n(plane.a, plane.b, plane.c);
    // A distance in mesh units only if the plane's normal has length 1.
    const float dist = DotProduct(n, light) - plane.d;
    // Written as a negated comparison so that a NaN distance also skips the face.
    if (!(std::fabs(dist) < radius)) {
      faces[f] = FACE_SKIPPED;
      continue;
    }
    // The circle in which the light's sphere meets the face's plane maps onto
    // a square of side 1 around the offset.
    const C3DVector centre = light - n * dist;
    const float left = radius * radius - dist * dist;
    // Half the square's side over the circle's radius. Light radius 5 at distance 3 leaves 25 - 9
    // = 16, a circle of radius 4 and a scale of 0.125, so a point 4 units from the centre along e
    // is 0.5 from the offset.
    const float scale = 0.5f / (left == 0.0f ? 0.0f : FastSqrt(left));
    const uint16_t* corners = mesh.faceIndices + 3 * f;
    const C3DVector edge = mesh.positions[corners[1]] - mesh.positions[corners[0]];
    const C3DVector e = edge * FastInverseSqrt(edge.SquaredLength());
    // The first edge and this vector, perpendicular to it within the plane, are the axes of the
    // spot, so its rotation follows the face's corner order.
    const C3DVector b = Cross(e, n);
    for (int k = 0; k < 3; ++k) {
      const C3DVector q = mesh.positions[corners[k]] - centre;
      stage.buffer[3 * f + k] =
          CTexCoord(stage.offset.u + DotProduct(q, e) * scale, stage.offset.v + DotProduct(q, b) * scale);
    }
  }
}

// Projects mesh-space positions onto two tangents of the face's plane, so the texture stays fixed
// to the mesh as it moves.
void CMeshTexCoords::PlanarMap(TexCoordStage& stage, const MeshView& mesh) {
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    if (m_state.currentFaceFlags[f] & FACE_SKIPPED) continue;
    const MeshPlane& p = mesh.planes[f];
    const C3DVector n(p.a, p.b, p.c);
    C3DVector t1(p.b, -p.a, 0.0f);
    // The first tangent vanishes when the normal points along z. Normal (0, 0, 1) then gives t1 =
    // (-1, 0, 0) and t2 = (0, -1, 0), so the point (250, 500, 0) maps to (-1, -2).
    if (t1.SquaredLength() < 0.001f) t1 = C3DVector(-p.c, 0.0f, p.a);
    if (t1.SquaredLength() < 0.001f) t1 = C3DVector(0.0f, p.c, -p.b);
    // Neither tangent is normalised, so tilt changes the scale: normal (0.6, 0, 0.8) has a t1 of
    // length 0.6.
    const C3DVector t2 = Cross(n, t1);
    for (int k = 0; k < 3; ++k) {
      const C3DVector& q = mesh.positions[mesh.faceIndices[3 * f + k]];
      stage.buffer[3 * f + k] = CTexCoord(DotProduct(q, t1) * kPlanarScale, DotProduct(q, t2) * kPlanarScale);
    }
  }
}
