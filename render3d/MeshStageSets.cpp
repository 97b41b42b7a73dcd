// The processor stage sets of the mesh pipeline. They compute what the
// portable stages compute with their own arithmetic: the x87 set with exact
// divisions and the table square roots, the 3DNow! set with that processor's
// 14-bit reciprocal and 15-bit reciprocal square root estimates, the SSE sets
// with the processor's 12-bit estimates. A mesh wholly inside the frustum
// takes a fast path that culls by stored planes first and then transforms and
// projects only the vertices that visible faces use.
#include "render3d/MeshStageSets.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/Processor.h"
#include "math3d/Estimates3DNow.h"
#include "math3d/Frame3D.h"
#include "render3d/OcclusionBuffer.h"
#include "render3d/OcclusionTests.h"
#include "render3d/WorldTransform.h"

namespace {

// The object-to-view transform of one draw, set up by the first routine that
// needs it. Draws run one at a time, so one copy serves every pipeline.
struct MeshTransformState {
  float m[9] = {};
  C3DVector t;
  float nearZ = 0.0f;
  float farZ = 0.0f;
  C3DVector centre;
  C3DVector axes[3];
};

enum : uint32_t { kStateTransform = 1, kStateBox = 2 };
uint32_t g_status = 0;
MeshTransformState g_state;

// The arithmetic of each set and its rules at exact equalities and signed
// zeros, where the sets part from each other.
struct X87Arith {
  static void UpdateWorld(const CFrame3D& node) { UpdateWorldTransformX87(node, CFrame3D::Root()); }
  static float Reciprocal(float v) { return 1.0f / v; }
  static float InverseSqrt(float v) { return FastInverseSqrt(v); }
  // Whether a vertex exactly at the far distance is beyond it.
  static constexpr bool kFarInclusive = false;
  // Whether a vertex exactly on the right or bottom plane is outside it.
  static constexpr bool kRightBottomInclusive = false;
  // Whether a box corner exactly at the near distance cannot be tested for occlusion.
  static constexpr bool kNearCornerUntestable = false;
  // Whether a face is kept by the sign bit of n . P0, so that +0 culls and -0
  // does not; else every face not strictly behind is kept.
  static constexpr bool kSignBitFacing = false;
  static constexpr bool kStreamedRecords = false;
  // The fourth word of a face normal.
  static uint32_t NormalTail(const C3DVector&) { return 0; }
};

struct Arith3DNow {
  static void UpdateWorld(const CFrame3D& node) { UpdateWorldTransform3DNow(node, CFrame3D::Root()); }
  static float Reciprocal(float v) { return Reciprocal3DNow(v); }
  static float InverseSqrt(float v) { return v == 0.0f ? 0.0f : InverseSqrt3DNow(v); }
  static constexpr bool kFarInclusive = true;
  static constexpr bool kRightBottomInclusive = false;
  static constexpr bool kNearCornerUntestable = true;
  static constexpr bool kSignBitFacing = true;
  static constexpr bool kStreamedRecords = false;
  static uint32_t NormalTail(const C3DVector& n) { return std::bit_cast<uint32_t>(n.z); }
};

struct SseArith {
  static void UpdateWorld(const CFrame3D& node) { UpdateWorldTransformSse(node, CFrame3D::Root()); }
  static float Reciprocal(float v) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v))); }
  static float InverseSqrt(float v) {
    return v == 0.0f ? 0.0f : _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(v)));
  }
  static constexpr bool kFarInclusive = true;
  static constexpr bool kRightBottomInclusive = true;
  static constexpr bool kNearCornerUntestable = true;
  static constexpr bool kSignBitFacing = true;
  static constexpr bool kStreamedRecords = true;
  static uint32_t NormalTail(const C3DVector& n) { return std::bit_cast<uint32_t>(n.y); }
};

template <typename Arith>
void SetUpTransform(const CCamera& camera, const CFrame3D& object) {
  if (g_status & kStateTransform) return;
  const CFrame3D& view = camera.Frame();
  // The set's own update, which keeps a zero scale: the accessors below
  // then read the values it stored.
  if (!view.IsWorldValid()) Arith::UpdateWorld(view);
  if (!object.IsWorldValid()) Arith::UpdateWorld(object);
  const float s = Arith::Reciprocal(view.WorldScale());
  g_state.t = InverseRotateVector(view.WorldRotation(), object.WorldPosition() - view.WorldPosition()) * s;
  const float k = s * object.WorldScale();
  const CQuaternion q = view.WorldRotation().Conjugate() * object.WorldRotation();
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float r[9] = {1 - 2 * (y * y + z * z), 2 * x * y - 2 * w * z,   2 * x * z + 2 * w * y,
                      2 * x * y + 2 * w * z,   1 - 2 * (x * x + z * z), 2 * y * z - 2 * w * x,
                      2 * x * z - 2 * w * y,   2 * y * z + 2 * w * x,   1 - 2 * (x * x + y * y)};
  for (int i = 0; i < 9; ++i) g_state.m[i] = k * r[i];
  g_status |= kStateTransform;
}

C3DVector Rotate(const C3DVector& v) {
  const float* m = g_state.m;
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

C3DVector Transform(const C3DVector& v) { return Rotate(v) + g_state.t; }

template <typename Arith>
uint8_t Outcode(const CCamera& camera, const C3DVector& v) {
  uint8_t code = 0;
  if (v.z < camera.Near()) code |= kOutNear;
  if (Arith::kFarInclusive ? v.z >= camera.Far() : v.z > camera.Far()) code |= kOutFar;
  if (v.x < v.z * camera.SlopeLeft()) code |= kOutLeft;
  const float right = v.z * camera.SlopeRight(), bottom = v.z * camera.SlopeBottom();
  if (Arith::kRightBottomInclusive ? v.x >= right : v.x > right) code |= kOutRight;
  if (v.y < v.z * camera.SlopeTop()) code |= kOutTop;
  if (Arith::kRightBottomInclusive ? v.y >= bottom : v.y > bottom) code |= kOutBottom;
  return code;
}

// The plane classification of the transformed box; 0x40 alone when the box is
// wholly outside a plane, tried in the order near, far, left, right, top, bottom.
uint32_t ClassifyTransformedBox(const CCamera& camera) {
  const C3DVector& c = g_state.centre;
  const C3DVector* a = g_state.axes;
  const float rz = std::fabs(a[0].z) + std::fabs(a[1].z) + std::fabs(a[2].z);
  uint32_t code = 0;
  const float depths[2] = {camera.Near() - c.z, c.z - camera.Far()};
  const uint32_t depthBits[2] = {kOutNear, kOutFar};
  for (int i = 0; i < 2; ++i) {
    if (depths[i] > rz) return kOutsideAll;
    if (depths[i] > -rz) code |= depthBits[i];
  }
  const C3DVector* normals[4] = {&camera.LeftPlane(), &camera.RightPlane(), &camera.TopPlane(),
                                 &camera.BottomPlane()};
  const uint32_t sideBits[4] = {kOutLeft, kOutRight, kOutTop, kOutBottom};
  for (int i = 0; i < 4; ++i) {
    const C3DVector& n = *normals[i];
    const float dist = DotProduct(n, c);
    const float r = std::fabs(DotProduct(n, a[0])) + std::fabs(DotProduct(n, a[1])) + std::fabs(DotProduct(n, a[2]));
    if (dist > r) return kOutsideAll;
    if (std::fabs(dist) < r) code |= sideBits[i];
  }
  return code;
}

template <typename Arith>
uint32_t ClassifyBoundingBox(const CCamera& camera, const CFrame3D& object, const COrientedBox& box) {
  if (!(g_status & kStateBox)) {
    SetUpTransform<Arith>(camera, object);
    g_state.centre = Transform(box.centre);
    for (int k = 0; k < 3; ++k) g_state.axes[k] = Rotate(box.axis[k] * box.extent[k]);
    g_status |= kStateBox;
  }
  return ClassifyTransformedBox(camera);
}

// 1 when the transformed box may be visible. A corner on the eye side of the
// near plane, or a rectangle off the viewport, cannot be tested and counts as
// visible.
template <typename Arith>
int BoxOcclusionTest(const CCamera& camera, const COcclusionBuffer& buffer) {
  float minX = kFloatMax, minY = kFloatMax, maxX = -kFloatMax, maxY = -kFloatMax, maxW = -kFloatMax;
  for (int corner = 0; corner < 8; ++corner) {
    const C3DVector p = g_state.centre + g_state.axes[0] * ((corner & 1) ? 1.0f : -1.0f) +
                        g_state.axes[1] * ((corner & 2) ? 1.0f : -1.0f) +
                        g_state.axes[2] * ((corner & 4) ? 1.0f : -1.0f);
    if (Arith::kNearCornerUntestable ? p.z <= camera.Near() : p.z < camera.Near()) return 1;
    const float w = Arith::Reciprocal(p.z);
    minX = std::min(minX, p.x * w);
    maxX = std::max(maxX, p.x * w);
    minY = std::min(minY, p.y * w);
    maxY = std::max(maxY, p.y * w);
    maxW = std::max(maxW, w);
  }
  const float x0 = camera.Fx() * minX + camera.Cx(), x1 = camera.Fx() * maxX + camera.Cx();
  const float y0 = camera.Fy() * minY + camera.Cy(), y1 = camera.Fy() * maxY + camera.Cy();
  if (RectOffViewport(camera.Viewport(), x0, y0, x1, y1)) return 1;
  return buffer.TestRect(x0, y0, x1, y1, maxW);
}

// The record members write view records with streaming stores.
void StreamViewRecord(ViewVertex& record, const C3DVector& v) {
  _mm_stream_ps(&record.x, _mm_setr_ps(v.x, v.y, v.z, 0.0f));
}

// View records with outcodes; the AND starts at 0xFF, the OR at 0.
template <typename Arith>
void TransformRecordsWithOutcodes(const CCamera& camera, const C3DVector* positions, uint32_t count, ViewVertex* view,
                           uint8_t* flags, uint32_t& andCode, uint32_t& orCode) {
  uint32_t all = 0xFF, any = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const C3DVector v = Transform(positions[i]);
    if constexpr (Arith::kStreamedRecords) {
      StreamViewRecord(view[i], v);
    } else {
      view[i] = {v.x, v.y, v.z, view[i].w};
    }
    const uint8_t code = Outcode<Arith>(camera, v);
    flags[i] = code;
    all &= code;
    any |= code;
  }
  andCode &= all;
  orCode |= any;
}

// Every vertex's view record, with no outcode: the fast path of the SSE
// record set, after which culling by normals and projection follow.
void TransformAllVerticesSseAos(const C3DVector* positions, uint32_t count, ViewVertex* view) {
  for (uint32_t i = 0; i < count; ++i) StreamViewRecord(view[i], Transform(positions[i]));
}

// The perspective projection of the x87 and 3DNow! members, with the camera's
// values read once.
struct ScalarProjection {
  explicit ScalarProjection(const CCamera& camera)
      : fx(camera.Fx()), fy(camera.Fy()), cx(camera.Cx()), cy(camera.Cy()), a(camera.DepthScale()),
        b(camera.DepthOffset()) {}

  template <typename Arith>
  ScreenVertex Apply(const C3DVector& v) const {
    const float w = Arith::Reciprocal(v.z);
    return {cx + fx * v.x * w, cy + fy * v.y * w, a - b * w, w};
  }

  float fx, fy, cx, cy, a, b;
};

// The eye in the object's space: the camera position moved through the
// object's inverse world transform.
C3DVector ObjectEyePoint(const CCamera& camera, const CFrame3D& object) {
  return InverseRotateVector(object.WorldRotation(), camera.Frame().WorldPosition() - object.WorldPosition()) *
         (1.0f / object.WorldScale());
}

}  // namespace

uint8_t BitExpansionTable[256][8];

void BuildBitExpansionTable() {
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 8; ++k) BitExpansionTable[i][k] = static_cast<uint8_t>((i >> k) & 1);
  }
}

MeshStageSet ChooseMeshStageSet(uint32_t cpuFeatures) {
  if (cpuFeatures & kCpuSse) return MeshStageSet::kSse;
  if (cpuFeatures & kCpu3dNow) return MeshStageSet::k3DNow;
  if (cpuFeatures & 0x8000) return MeshStageSet::kX87;
  return MeshStageSet::kPortable;
}

CMeshStageSets::CMeshStageSets(MeshDrawState& state, CMeshStages& portable)
    : m_state(state), m_portable(portable), m_cpuFeatures(CpuFeatures) {
  if (m_cpuFeatures & kCpuSse) BuildBitExpansionTable();
}

void CMeshStageSets::SetCpuFeatures(uint32_t features) {
  m_cpuFeatures = features;
  if (features & kCpuSse) BuildBitExpansionTable();
}

CMeshStageSets::FastKind CMeshStageSets::KindOf(MeshStageSet set, uint32_t flags, const MeshView& mesh) {
  if (set == MeshStageSet::k3DNow) return FastKind::k3DNow;
  if (set != MeshStageSet::kSse) return FastKind::kX87;
  if (flags & PIPE_NO_PLANES) return FastKind::kSseRecords;
  // A mesh that lends no blocks is served by the x87 members.
  return mesh.planeBlocks != nullptr && mesh.vertexBlocks != nullptr ? FastKind::kSseBlocks : FastKind::kX87;
}

template <typename Body>
void CMeshStageSets::WithArith(FastKind kind, Body body) {
  switch (kind) {
    case FastKind::kX87:
      body(X87Arith{});
      break;
    case FastKind::k3DNow:
      body(Arith3DNow{});
      break;
    case FastKind::kSseBlocks:
    case FastKind::kSseRecords:
      body(SseArith{});
      break;
  }
}

void CMeshStageSets::ResetStageSet(MeshStageSet set) {
  // The SSE members convert with truncating instructions, so the control
  // word stays as the rest of the program expects it.
  if (set != MeshStageSet::kPortable) g_status = 0;
}

void CMeshStageSets::TransformAndClassifyFast(FastKind kind, const CCamera& camera, const CFrame3D* node,
                                              const MeshView& mesh, uint32_t& flags) {
  const bool planes = kind == FastKind::kSseBlocks || !(flags & PIPE_NO_PLANES);
  WithArith(kind, [&](auto arith) {
    using Arith = decltype(arith);
    if (!m_portable.PassesMeshTests((flags & (PIPE_RUN_STAGES | PIPE_BOX_TEST)) && planes,
                                    (flags & PIPE_OCCLUSION_TEST) && planes,
                                    [&] { return ClassifyBoundingBox<Arith>(camera, *node, mesh.box); },
                                    [&] { return BoxOcclusionTest<Arith>(camera, *m_state.occlusion) == 0; })) {
      return;
    }
    // The 3DNow! set's one-frame stage keeps no transform time.
    const bool timed = kind != FastKind::k3DNow;
    if (timed) m_state.StartTimer(MeshDrawState::kTimerTransform);
    if (m_state.outcodeOr != 0) {
      m_state.outcodeAnd = 0xFFFFFFFF;
      m_state.outcodeOr = 0;
      SetUpTransform<Arith>(camera, *node);
      if (kind == FastKind::kSseBlocks) {
        TransformVertexBlocks(camera, mesh);
      } else if (mesh.vertexCount != 0) {
        TransformRecordsWithOutcodes<Arith>(camera, mesh.positions, mesh.vertexCount, m_state.viewVertices.data(),
                                            m_state.vertexFlags.data(), m_state.outcodeAnd, m_state.outcodeOr);
      }
    } else {
      TransformFastPath(kind, camera, node, mesh, flags);
    }
    if (timed) m_state.StopTimer(MeshDrawState::kTimerTransform);
  });
}

void CMeshStageSets::TransformFrameGroupsFast(FastKind kind, const CCamera& camera, const MeshFrameGroup& group,
                                              const MeshView& mesh) {
  WithArith(kind, [&](auto arith) {
    using Arith = decltype(arith);
    m_portable.TransformFrameRuns(group, mesh, [&](const CFrame3D& frame, uint32_t first, uint32_t count) {
      // Each frame sets up its own transform.
      g_status = 0;
      SetUpTransform<Arith>(camera, frame);
      TransformRecordsWithOutcodes<Arith>(camera, mesh.positions + first, count, &m_state.viewVertices[first],
                                          &m_state.vertexFlags[first], m_state.outcodeAnd, m_state.outcodeOr);
    });
  });
}

template <typename Arith>
void CMeshStageSets::CullFacesByPlanesScalar(const MeshView& mesh, bool clip) {
  const C3DVector& eye = m_state.eyePoint;
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    const MeshPlane& p = mesh.planes[f];
    m_state.faceFlags[f] = FACE_SKIPPED;
    // Edge-on faces stay visible here, unlike the portable cull.
    if (p.a * eye.x + p.b * eye.y + p.c * eye.z < p.d) continue;
    m_portable.MarkFace(f, mesh.faceIndices + 3 * f, clip, VERTEX_USED);
  }
}

template <typename Arith>
void CMeshStageSets::CullFacesByNormalsScalar(const MeshView& mesh, bool clip) {
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    const uint16_t* corners = mesh.faceIndices + 3 * f;
    C3DVector v0;
    const C3DVector n = m_portable.StoreFaceNormal(f, corners, v0);
    m_state.faceNormals[f].zero = Arith::NormalTail(n);
    m_state.faceFlags[f] = FACE_SKIPPED;
    const float facing = DotProduct(n, v0);
    const bool behind = Arith::kSignBitFacing ? !std::signbit(facing) : facing > 0.0f;
    if (behind) continue;
    m_portable.MarkFace(f, corners, clip, VERTEX_USED);
  }
}

void CMeshStageSets::CullFacesByPlaneBlocks(const MeshView& mesh, bool clip) {
  const C3DVector& eye = m_state.eyePoint;
  const __m128 ex = _mm_set1_ps(eye.x), ey = _mm_set1_ps(eye.y), ez = _mm_set1_ps(eye.z);
  for (uint32_t block = 0; block * 4 < mesh.faceCount; ++block) {
    const float* p = mesh.planeBlocks + 16 * block;
    const __m128 side = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(p), ex), _mm_mul_ps(_mm_load_ps(p + 4), ey)),
                                   _mm_mul_ps(_mm_load_ps(p + 8), ez));
    // Visible only when d < n . eye: edge-on faces are culled.
    const int visible = _mm_movemask_ps(_mm_cmplt_ps(_mm_load_ps(p + 12), side));
    const uint32_t lanes = std::min<uint32_t>(4, mesh.faceCount - 4 * block);
    for (uint32_t k = 0; k < lanes; ++k) {
      const uint32_t f = 4 * block + k;
      m_state.faceFlags[f] = FACE_SKIPPED * (1 - BitExpansionTable[visible][k]);
      if (!BitExpansionTable[visible][k]) continue;
      m_portable.MarkFace(f, mesh.faceIndices + 3 * f, clip, VERTEX_USED);
    }
  }
}

void CMeshStageSets::CullFacesFast(FastKind kind, const CCamera& camera, const CFrame3D* node,
                                   const MeshView& mesh, uint32_t flags) {
  const bool clip = !(flags & PIPE_NO_CLIP);
  if (flags & PIPE_NO_PLANES) {
    WithArith(kind, [&](auto arith) { CullFacesByNormalsScalar<decltype(arith)>(mesh, clip); });
    return;
  }
  m_state.eyePoint = ObjectEyePoint(camera, *node);
  if (kind == FastKind::kSseBlocks) {
    CullFacesByPlaneBlocks(mesh, clip);
  } else {
    // The 3DNow! plane cull is the x87 one, equality included.
    CullFacesByPlanesScalar<X87Arith>(mesh, clip);
  }
}

namespace {

// The transform of the state, one register per matrix entry and translation.
struct BlockTransform {
  __m128 m[9];
  __m128 t[3];
};

BlockTransform LoadBlockTransform() {
  BlockTransform b;
  for (int i = 0; i < 9; ++i) b.m[i] = _mm_set1_ps(g_state.m[i]);
  b.t[0] = _mm_set1_ps(g_state.t.x);
  b.t[1] = _mm_set1_ps(g_state.t.y);
  b.t[2] = _mm_set1_ps(g_state.t.z);
  return b;
}

// Four vertices of a block (four x, four y, four z) into view space.
void TransformBlock(const BlockTransform& b, const float* in, __m128 out[3]) {
  const __m128 x = _mm_load_ps(in), y = _mm_load_ps(in + 4), z = _mm_load_ps(in + 8);
  for (int r = 0; r < 3; ++r) {
    out[r] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b.m[3 * r], x), _mm_mul_ps(b.m[3 * r + 1], y)),
                        _mm_add_ps(_mm_mul_ps(b.m[3 * r + 2], z), b.t[r]));
  }
}

// The four lanes' outcodes from strict comparisons, as the scalar members make them.
void BlockOutcodes(const CCamera& camera, const __m128 v[3], uint8_t codes[4]) {
  const __m128 z = v[2];
  const int masks[6] = {
      _mm_movemask_ps(_mm_cmplt_ps(v[0], _mm_mul_ps(z, _mm_set1_ps(camera.SlopeLeft())))),
      _mm_movemask_ps(_mm_cmplt_ps(v[1], _mm_mul_ps(z, _mm_set1_ps(camera.SlopeTop())))),
      _mm_movemask_ps(_mm_cmpgt_ps(v[0], _mm_mul_ps(z, _mm_set1_ps(camera.SlopeRight())))),
      _mm_movemask_ps(_mm_cmpgt_ps(v[1], _mm_mul_ps(z, _mm_set1_ps(camera.SlopeBottom())))),
      _mm_movemask_ps(_mm_cmplt_ps(z, _mm_set1_ps(camera.Near()))),
      _mm_movemask_ps(_mm_cmpgt_ps(z, _mm_set1_ps(camera.Far()))),
  };
  for (int k = 0; k < 4; ++k) {
    uint8_t code = 0;
    for (int bit = 0; bit < 6; ++bit) code |= static_cast<uint8_t>(((masks[bit] >> k) & 1) << bit);
    codes[k] = code;
  }
}

// Four vertices' screen values (four x, four y, four depths, four 1/z) with
// the 12-bit reciprocal estimate.
void StoreScreenBlock(const CCamera& camera, const __m128 v[3], float* out) {
  const __m128 w = _mm_rcp_ps(v[2]);
  _mm_store_ps(out, _mm_add_ps(_mm_set1_ps(camera.Cx()), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(camera.Fx()), v[0]), w)));
  _mm_store_ps(out + 4, _mm_add_ps(_mm_set1_ps(camera.Cy()), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(camera.Fy()), v[1]), w)));
  _mm_store_ps(out + 8, _mm_sub_ps(_mm_set1_ps(camera.DepthScale()), _mm_mul_ps(_mm_set1_ps(camera.DepthOffset()), w)));
  _mm_store_ps(out + 12, w);
}

bool BlockHasUsedVertex(const uint8_t* flags, uint32_t block) {
  return ((flags[4 * block] | flags[4 * block + 1] | flags[4 * block + 2] | flags[4 * block + 3]) & VERTEX_USED) != 0;
}

// Blocks of Values rows of four lanes become one 16-byte record per vertex
// in place, from the last block to the first so that no record overwrites a
// block still to be read. Blocks without a used vertex are left as they are.
template <int Values>
void UnpackVertexBlocks(float* data, const uint8_t* flags, uint32_t blocks) {
  for (uint32_t b = blocks; b-- > 0;) {
    if (!BlockHasUsedVertex(flags, b)) continue;
    const float* in = data + Values * 4 * b;
    __m128 r0 = _mm_load_ps(in), r1 = _mm_load_ps(in + 4), r2 = _mm_load_ps(in + 8);
    __m128 r3 = Values == 4 ? _mm_load_ps(in + 12) : _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    float* out = data + 16 * b;
    _mm_stream_ps(out, r0);
    _mm_stream_ps(out + 4, r1);
    _mm_stream_ps(out + 8, r2);
    _mm_stream_ps(out + 12, r3);
  }
}

}  // namespace

uint32_t CMeshStageSets::BlockCount(const MeshView& mesh) { return (mesh.vertexCount + 3) / 4; }

void CMeshStageSets::TransformVertexBlocks(const CCamera& camera, const MeshView& mesh) {
  const BlockTransform transform = LoadBlockTransform();
  float* view = reinterpret_cast<float*>(m_state.viewVertices.data());
  uint32_t all = 0xFF, any = 0;
  // The spare lanes past the last vertex are classified with the others.
  for (uint32_t b = 0; b < BlockCount(mesh); ++b) {
    __m128 v[3];
    TransformBlock(transform, mesh.vertexBlocks + 12 * b, v);
    for (int r = 0; r < 3; ++r) _mm_store_ps(view + 12 * b + 4 * r, v[r]);
    uint8_t* codes = &m_state.vertexFlags[4 * b];
    BlockOutcodes(camera, v, codes);
    for (int k = 0; k < 4; ++k) {
      all &= codes[k];
      any |= codes[k];
    }
  }
  m_state.outcodeAnd &= all;
  m_state.outcodeOr |= any;
}

void CMeshStageSets::ProjectVertexBlocks(const CCamera& camera, const MeshView& mesh) {
  const float* view = reinterpret_cast<const float*>(m_state.viewVertices.data());
  float* screen = reinterpret_cast<float*>(m_state.screenVertices.data());
  // Every lane of a block with a used vertex, with no near-plane test.
  for (uint32_t b = 0; b < BlockCount(mesh); ++b) {
    if (!BlockHasUsedVertex(m_state.vertexFlags.data(), b)) continue;
    const __m128 v[3] = {_mm_load_ps(view + 12 * b), _mm_load_ps(view + 12 * b + 4), _mm_load_ps(view + 12 * b + 8)};
    StoreScreenBlock(camera, v, screen + 16 * b);
    m_state.counters.projectedVertices += 4;
  }
  UnpackVertexBlocks<3>(reinterpret_cast<float*>(m_state.viewVertices.data()), m_state.vertexFlags.data(),
                        BlockCount(mesh));
  UnpackVertexBlocks<4>(screen, m_state.vertexFlags.data(), BlockCount(mesh));
}

void CMeshStageSets::ProjectAllVertexBlocks(const CCamera& camera, const MeshView& mesh) {
  const BlockTransform transform = LoadBlockTransform();
  float* screen = reinterpret_cast<float*>(m_state.screenVertices.data());
  for (uint32_t b = 0; b < BlockCount(mesh); ++b) {
    __m128 v[3];
    TransformBlock(transform, mesh.vertexBlocks + 12 * b, v);
    StoreScreenBlock(camera, v, screen + 16 * b);
  }
  m_state.counters.projectedVertices += 4 * BlockCount(mesh);
  UnpackVertexBlocks<4>(screen, m_state.vertexFlags.data(), BlockCount(mesh));
}

namespace {

// Four vertices' screen values at once; the SSE members take 1/z as the 12-bit estimate.
__m128 ProjectLanes(const __m128 x, const __m128 y, const __m128 z, const CCamera& camera, __m128& outY,
                    __m128& outDepth, __m128& outW) {
  const __m128 w = _mm_rcp_ps(z);
  outW = w;
  outY = _mm_add_ps(_mm_set1_ps(camera.Cy()), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(camera.Fy()), y), w));
  outDepth = _mm_sub_ps(_mm_set1_ps(camera.DepthScale()), _mm_mul_ps(_mm_set1_ps(camera.DepthOffset()), w));
  return _mm_add_ps(_mm_set1_ps(camera.Cx()), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(camera.Fx()), x), w));
}

}  // namespace

void CMeshStageSets::ProjectVerticesFast(FastKind kind, const CCamera& camera, const MeshView& mesh) {
  ScreenVertex* screen = m_state.screenVertices.data();
  const uint8_t* flags = m_state.vertexFlags.data();
  if (kind == FastKind::kX87 || kind == FastKind::k3DNow) {
    const ScalarProjection projection(camera);
    WithArith(kind, [&](auto arith) {
      for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        if ((flags[i] & (VERTEX_USED | kOutNear)) != VERTEX_USED) continue;
        const ViewVertex& v = m_state.viewVertices[i];
        screen[i] = projection.Apply<decltype(arith)>(C3DVector(v.x, v.y, v.z));
        ++m_state.counters.projectedVertices;
      }
    });
    return;
  }
  if (kind == FastKind::kSseBlocks) {
    ProjectVertexBlocks(camera, mesh);
    return;
  }
  // The SSE record members project pairs: when either vertex of a pair
  // passes, both records are written.
  for (uint32_t i = 0; i < mesh.vertexCount; i += 2) {
    const bool second = i + 1 < mesh.vertexCount;
    const bool first = (flags[i] & (VERTEX_USED | kOutNear)) == VERTEX_USED;
    const bool other = second && (flags[i + 1] & (VERTEX_USED | kOutNear)) == VERTEX_USED;
    if (!first && !other) continue;
    const ViewVertex& v0 = m_state.viewVertices[i];
    const ViewVertex& v1 = m_state.viewVertices[second ? i + 1 : i];
    __m128 y, depth, w;
    const __m128 x = ProjectLanes(_mm_setr_ps(v0.x, v1.x, 0, 0), _mm_setr_ps(v0.y, v1.y, 0, 0),
                                  _mm_setr_ps(v0.z, v1.z, 1, 1), camera, y, depth, w);
    alignas(16) float lanes[4][4];
    _mm_store_ps(lanes[0], x);
    _mm_store_ps(lanes[1], y);
    _mm_store_ps(lanes[2], depth);
    _mm_store_ps(lanes[3], w);
    for (uint32_t k = 0; k < (second ? 2u : 1u); ++k) {
      _mm_stream_ps(&screen[i + k].x, _mm_setr_ps(lanes[0][k], lanes[1][k], lanes[2][k], lanes[3][k]));
    }
    m_state.counters.projectedVertices += second ? 2 : 1;
  }
}

void CMeshStageSets::TransformFastPath(FastKind kind, const CCamera& camera, const CFrame3D* node,
                                       const MeshView& mesh, uint32_t& flags) {
  m_state.outcodeAnd = 0;
  if (kind == FastKind::kSseRecords) {
    std::fill_n(m_state.vertexFlags.begin(), mesh.vertexCount, 0);
    TransformAllVerticesSseAos(mesh.positions, mesh.vertexCount, m_state.viewVertices.data());
    return;
  }
  m_state.eyePoint = ObjectEyePoint(camera, *node);
  if (kind == FastKind::kSseBlocks) {
    // The block set sets its flag bits around the clearing of whole blocks of flags.
    flags |= PIPE_PROJECTED;
    std::fill_n(m_state.vertexFlags.begin(), 4 * BlockCount(mesh), 0);
    CullFacesByPlaneBlocks(mesh, false);
    flags |= PIPE_CULLED;
    ProjectAllVertexBlocks(camera, mesh);
    return;
  }
  std::fill_n(m_state.vertexFlags.begin(), mesh.vertexCount, 0);
  CullFacesByPlanesScalar<X87Arith>(mesh, false);
  flags |= PIPE_CULLED | PIPE_PROJECTED;
  // The projection folded into the transform: only vertices of visible faces.
  const ScalarProjection projection(camera);
  WithArith(kind, [&](auto arith) {
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
      if (!(m_state.vertexFlags[i] & VERTEX_USED)) continue;
      m_state.screenVertices[i] = projection.Apply<decltype(arith)>(Transform(mesh.positions[i]));
      ++m_state.counters.projectedVertices;
    }
  });
}

template <typename Arith>
void CMeshStageSets::AddFaceNormals(const MeshView& mesh, bool wholeBorderFaces) {
  const uint32_t count = std::min(mesh.normalCount, m_state.groupVertexCapacity);
  std::fill_n(m_state.vertexNormals.begin(), count, VertexNormal{});
  const uint8_t* faceFlags = m_state.faceFlags.data();
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    const uint16_t* corners = mesh.faceIndices + 3 * f;
    const bool skipped = (faceFlags[f] & FACE_SKIPPED) != 0;
    bool used[3];
    bool any = false;
    for (int k = 0; k < 3; ++k) {
      used[k] = !skipped || (m_state.vertexFlags[corners[k]] & VERTEX_USED) != 0;
      any = any || used[k];
    }
    if (!any) continue;
    const FaceNormal& n = m_state.faceNormals[f];
    const float r = Arith::InverseSqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    for (int k = 0; k < 3; ++k) {
      if (!used[k] && !wholeBorderFaces) continue;
      const uint32_t index = mesh.cornerNormals[3 * f + k];
      if (index >= count) continue;
      VertexNormal& normal = m_state.vertexNormals[index];
      normal.x += n.x * r;
      normal.y += n.y * r;
      normal.z += n.z * r;
      normal.used = 0xFFFFFFFF;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    VertexNormal& normal = m_state.vertexNormals[i];
    if (!normal.used) continue;
    const float r = Arith::InverseSqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    normal.x *= r;
    normal.y *= r;
    normal.z *= r;
  }
}

void CMeshStageSets::ComputeVertexNormals(const MeshView& mesh) { AddFaceNormals<X87Arith>(mesh, false); }

void CMeshStageSets::ComputeVertexNormalsFast(FastKind kind, const MeshView& mesh) {
  // A face on the border of the visible part lends its normal to all three corners.
  WithArith(kind, [&](auto arith) { AddFaceNormals<decltype(arith)>(mesh, true); });
}

void CMeshStageSets::BuildVertexNormals(const MeshView& mesh) {
  // The texture pass and both lighting passes read them: whichever runs
  // first builds them for the draw.
  if (m_state.vertexNormalsBuilt) return;
  m_state.vertexNormalsBuilt = true;
  ++m_state.counters.vertexNormalBuilds;
  m_state.StartTimer(MeshDrawState::kTimerNormals);
  const MeshStageSet set = StageSet();
  if (set == MeshStageSet::kPortable) {
    ComputeVertexNormals(mesh);
  } else {
    ComputeVertexNormalsFast(KindOf(set, PIPE_NO_PLANES, mesh), mesh);
  }
  m_state.StopTimer(MeshDrawState::kTimerNormals);
}

void CMeshStageSets::OcclusionCullFacesStageX87(const CCamera& camera, const MeshView& mesh) {
  if (m_state.occlusion == nullptr) return;
  const auto member = m_state.outcodeOr == 0 ? OcclusionCullFacesNoClipX87 : OcclusionCullFacesX87;
  member(mesh.faceIndices, mesh.faceCount, m_state.faceFlags.data(), m_state.screenVertices.data(), camera.Viewport(),
         *m_state.occlusion);
}

void CMeshStageSets::OcclusionCullFacesStageSseAos(const CCamera& camera, const MeshView& mesh) {
  if (m_state.occlusion == nullptr) return;
  const auto member = m_state.outcodeOr == 0 ? OcclusionCullFacesNoClipSseAos : OcclusionCullFacesSseAos;
  member(mesh.faceIndices, mesh.faceCount, m_state.faceFlags.data(), m_state.screenVertices.data(), camera.Viewport(),
         *m_state.occlusion);
}
