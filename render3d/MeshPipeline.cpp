#include "render3d/MeshPipeline.h"

#include <algorithm>

#include "base/Processor.h"
#include "math3d/Frame3D.h"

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

CMeshPipeline::CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity, uint32_t lightCapacity)
    : m_cpuFeatures(CpuFeatures) {
  m_texStages[1].mode = PIPE_MODE_NONE;
  Reserve(vertexCapacity, faceCapacity, vertexCapacity, lightCapacity);
  m_currentFaceFlags = m_faceFlags.data();
  if (m_cpuFeatures & kCpuSse) BuildBitExpansionTable();
}

CMeshPipeline::CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity)
    : CMeshPipeline(vertexCapacity, faceCapacity, 0) {}

void CMeshPipeline::SetCpuFeatures(uint32_t features) {
  m_cpuFeatures = features;
  if (features & kCpuSse) BuildBitExpansionTable();
}

namespace {

template <typename T>
void Renew(std::vector<T>& buffer, uint32_t size, const T& value = T{}) {
  // Contents are not kept: every draw rewrites what it reads.
  buffer.assign(size, value);
}

// The next multiple of 2048 strictly above the count, when the count exceeds the capacity.
uint32_t GrownCapacity(uint32_t count, uint32_t capacity) {
  return count > capacity ? (count / 2048 + 1) * 2048 : capacity;
}

}  // namespace

void CMeshPipeline::Reserve(uint32_t vertices, uint32_t faces, uint32_t groupVertices, uint32_t lights) {
  if (vertices != m_vertexCapacity) {
    Renew(m_viewVertices, vertices);
    Renew(m_screenVertices, vertices);
    Renew(m_vertexFlags, vertices);
  }
  if (faces != m_faceCapacity) {
    const bool current = m_currentFaceFlags == m_faceFlags.data();
    Renew(m_faceFlags, faces);
    Renew(m_maskedFaceFlags, faces);
    Renew(m_faceNormals, faces);
    for (TexCoordStage& stage : m_texStages) Renew(stage.buffer, faces * 3);
    m_currentFaceFlags = current ? m_faceFlags.data() : m_maskedFaceFlags.data();
  }
  if (groupVertices != m_groupVertexCapacity) {
    Renew(m_vertexNormals, groupVertices);
    Renew(m_diffuse, groupVertices);
    Renew(m_specular, groupVertices);
  }
  if (lights != 0 && lights != m_lightCapacity) m_lightRecords.reserve(lights);
  m_vertexCapacity = vertices;
  m_faceCapacity = faces;
  m_groupVertexCapacity = groupVertices;
  m_lightCapacity = lights;
}

void CMeshPipeline::EnsureCapacity(const MeshView& mesh) {
  const uint32_t vertices = GrownCapacity(mesh.vertexCount, m_vertexCapacity);
  const uint32_t faces = GrownCapacity(mesh.faceCount, m_faceCapacity);
  // Group vertices are measured against the vertex capacity, as the buffers
  // of both were sized together.
  const uint32_t groupVertices = GrownCapacity(mesh.groupVertexCount, m_vertexCapacity);
  if (vertices != m_vertexCapacity || faces != m_faceCapacity || groupVertices != m_groupVertexCapacity) {
    Reserve(vertices, faces, groupVertices, m_lightCapacity);
  }
}

void CMeshPipeline::StartTimer(Timer timer) { m_timers[timer].start = GetClockTime(); }

void CMeshPipeline::StopTimer(Timer timer) {
  m_timers[timer].total += GetClockTime() - m_timers[timer].start;
}

MeshStageSet CMeshPipeline::StageSet() const { return ChooseMeshStageSet(m_cpuFeatures); }

const uint8_t* CMeshPipeline::DrawMesh(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                       uint32_t flags) {
  EnsureCapacity(mesh);
  ResetStageSet(StageSet());
  ++m_counters.drawCalls;
  if (flags & PIPE_RUN_STAGES) RunStages(camera, node, mesh, flags);
  return FinishFaceFlags(mesh);
}

void CMeshPipeline::RunStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags) {
  const MeshStageSet set = StageSet();
  const FastKind fast = KindOf(set, flags, mesh);
  switch (flags & (PIPE_TWO_FRAMES | PIPE_CAMERA_KIND | 0x800)) {
    case 0:
      if (set == MeshStageSet::kPortable) {
        TransformAndClassify(camera, node, mesh, flags);
      } else {
        TransformAndClassifyFast(fast, camera, node, mesh, flags);
      }
      break;
    case PIPE_CAMERA_PARALLEL:
    case PIPE_CAMERA_EYE_POINT:
      TransformAndClassify(camera, node, mesh, flags);
      break;
    case PIPE_TWO_FRAMES:
    case PIPE_TWO_FRAMES | PIPE_CAMERA_PARALLEL:
    case PIPE_TWO_FRAMES | PIPE_CAMERA_EYE_POINT:
      TransformTwoFrames(camera, node, mesh, flags);
      break;
    default:
      // No transform exists for this combination: nothing is drawn.
      m_outcodeAnd = 0xFFFFFFFF;
      break;
  }
  if (m_outcodeAnd & FLAG_OUTCODES) return;
  ++m_counters.meshesDrawn;
  if (m_outcodeOr == 0) flags |= PIPE_NO_CLIP;
  if (!(flags & PIPE_CULLED)) {
    StartTimer(kTimerCull);
    if (set != MeshStageSet::kPortable && (flags & (PIPE_CAMERA_KIND | 0x800)) == 0) {
      CullFacesFast(fast, camera, node, mesh, flags);
    } else {
      CullFaces(camera, node, mesh, flags);
    }
    StopTimer(kTimerCull);
  }
  if (!(flags & PIPE_PROJECTED)) {
    StartTimer(kTimerProject);
    if (set != MeshStageSet::kPortable && (flags & (PIPE_CAMERA_KIND | 0x800)) == 0) {
      ProjectVerticesFast(fast, camera, mesh);
    } else {
      ProjectVertices(camera, mesh, flags & (PIPE_CAMERA_KIND | 0x800));
    }
    StopTimer(kTimerProject);
  }
}

const uint8_t* CMeshPipeline::DrawMeshWithTransform(const CCamera& camera, const MeshFrameGroup& group,
                                                    const MeshView& mesh, uint32_t flags) {
  EnsureCapacity(mesh);
  const MeshStageSet set = StageSet();
  ResetStageSet(set);
  if (!(flags & PIPE_RUN_STAGES)) return FinishFaceFlags(mesh);
  // Frame groups take the record members on SSE processors, whatever the planes.
  const FastKind fast = KindOf(set, PIPE_NO_PLANES, mesh);
  const uint32_t kind = flags & (PIPE_TWO_FRAMES | PIPE_CAMERA_KIND | 0x800);
  if (kind == 0 && set != MeshStageSet::kPortable) {
    TransformFrameGroupsFast(fast, camera, group, mesh);
  } else if (kind == 0 || kind == PIPE_CAMERA_PARALLEL || kind == PIPE_CAMERA_EYE_POINT) {
    TransformFrameGroups(camera, group, mesh, flags);
  } else {
    m_outcodeAnd = 0xFFFFFFFF;
  }
  if (m_outcodeAnd & FLAG_OUTCODES) return FinishFaceFlags(mesh);
  if (m_outcodeOr == 0) flags |= PIPE_NO_CLIP;
  // Frame groups have no stored planes: only the normal culls serve them.
  const uint32_t cull = flags & (PIPE_NO_PLANES | PIPE_NO_CLIP | PIPE_CAMERA_KIND | 0x800);
  if (cull == PIPE_NO_PLANES || cull == (PIPE_NO_PLANES | PIPE_NO_CLIP) ||
      cull == (PIPE_NO_PLANES | PIPE_CAMERA_PARALLEL) ||
      cull == (PIPE_NO_PLANES | PIPE_NO_CLIP | PIPE_CAMERA_PARALLEL)) {
    StartTimer(kTimerCull);
    if (set != MeshStageSet::kPortable && (cull & PIPE_CAMERA_KIND) == 0) {
      CullFacesFast(fast, camera, nullptr, mesh, flags);
    } else {
      CullFaces(camera, nullptr, mesh, flags);
    }
    StopTimer(kTimerCull);
  }
  StartTimer(kTimerProject);
  const uint32_t cameraKind = flags & (PIPE_CAMERA_KIND | 0x800);
  if (cameraKind == 0 && set != MeshStageSet::kPortable) {
    ProjectVerticesFast(fast, camera, mesh);
  } else {
    ProjectVertices(camera, mesh, cameraKind);
  }
  StopTimer(kTimerProject);
  return FinishFaceFlags(mesh);
}

const uint8_t* CMeshPipeline::FinishFaceFlags(const MeshView& mesh) {
  m_vertexNormalsBuilt = false;
  if (m_faceMask != nullptr) {
    const uint32_t count = std::min(mesh.faceCount, m_faceCapacity);
    for (uint32_t f = 0; f < count; ++f) {
      m_maskedFaceFlags[f] = m_faceMask[f] != 0 ? m_faceFlags[f] : FACE_SKIPPED;
    }
    m_currentFaceFlags = m_maskedFaceFlags.data();
  } else {
    m_currentFaceFlags = m_faceFlags.data();
  }
  m_faceMask = nullptr;
  return m_currentFaceFlags;
}

void CMeshPipeline::AddLight(const MeshLight* light) {
  if (m_lights.size() >= m_lightCapacity) {
    Reserve(m_vertexCapacity, m_faceCapacity, m_groupVertexCapacity, m_lightCapacity + 8);
  }
  m_lights.push_back(light);
}

void CMeshPipeline::RemoveLight(const MeshLight* light) {
  const auto found = std::find(m_lights.begin(), m_lights.end(), light);
  if (found != m_lights.end()) m_lights.erase(found);
}

void CMeshPipeline::SetGroupMaterials(const CMaterial* const* materials, uint32_t count) {
  m_groupMaterials.assign(materials, materials + count);
}

void CMeshPipeline::SetFog(float start, float end, float scale) {
  m_fogStart = start;
  m_fogEnd = end;
  m_fogScale = scale;
}
