/*
 * Runs one mesh draw from view transform to drawing routine, with the parts working on a single
 * shared draw state. A draw sizes the buffers, transforms and classifies the vertices, culls faces
 * and projects, then settles which face flag array the consumers read. The front end adds material
 * groups, texture coordinates and colours, and turns the resulting flag bits into one of the
 * installed variant routines. Settings such as the face mask, override materials and source
 * colours serve one draw and are cleared at its end, so they have to be set again before the next.
 */
#include "render3d/MeshPipeline.h"

#include <algorithm>

#include "math3d/Frame3D.h"

namespace {

// Rows of the variant table by the diffuse and specular bits, then the texture sets.
MeshVariant VariantOf(uint32_t colours, uint32_t textures) {
  static constexpr MeshVariant kTable[4][3] = {
      {MeshVariant::kFlat, MeshVariant::kTex1, MeshVariant::kTex2},
      {MeshVariant::kDiffuse, MeshVariant::kDiffuseTex1, MeshVariant::kDiffuseTex2},
      {MeshVariant::kSpecular, MeshVariant::kSpecularTex1, MeshVariant::kSpecularTex2},
      {MeshVariant::kDiffuseSpecular, MeshVariant::kDiffuseSpecularTex1, MeshVariant::kDiffuseSpecularTex2},
  };
  // Flags 0x20003 arrive here as colours 1 and textures 2, which gives kDiffuseTex2.
  return kTable[colours][textures];
}

// The next multiple of 2048 strictly above the count, when the count exceeds the capacity.
uint32_t GrownCapacity(uint32_t count, uint32_t capacity) {
  // Strictly above means that 2047 gives 2048, but 2048 gives 4096.
  return count > capacity ? (count / 2048 + 1) * 2048 : capacity;
}

}  // namespace

MeshVariant SelectMeshVariant(uint32_t flags) {
  // A bit inside the mask that no case lists leads to the flat variant. That includes 0x200 and
  // 0x400, where RenderSoft puts the camera's projection mode, and 0x2 without 0x1.
  switch (flags & 0x60EFF) {
    case 0x1:
    case 0x3:
    case 0x20000:
    case 0x20001:
    case 0x20003:
    case 0x40000:
    case 0x40001:
    case 0x40003:
    case 0x60000:
    case 0x60001:
    case 0x60003:
      return VariantOf((flags >> 17) & 3, (flags & 3) == 3 ? 2 : flags & 1);
    default:
      return MeshVariant::kFlat;
  }
}

CMeshPipeline::CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity, uint32_t lightCapacity)
    : m_state(std::make_unique<MeshDrawState>()),
      m_stages(std::make_unique<CMeshStages>(*m_state)),
      m_stageSets(std::make_unique<CMeshStageSets>(*m_state, *m_stages)),
      m_lighting(std::make_unique<CMeshLighting>(*m_state, *m_stageSets)),
      m_texCoords(std::make_unique<CMeshTexCoords>(*m_state, *m_stageSets, m_lighting->Lights())),
      m_outlines(std::make_unique<CMeshOutlines>(*m_state)),
      m_faceLoops(std::make_unique<CSoftFaceLoops>(*m_state)) {
  Reserve(vertexCapacity, faceCapacity, vertexCapacity, lightCapacity);
  // This has to follow Reserve, since sizing the array may move it. FinishFaceFlags sets the
  // pointer again for each draw.
  m_state->currentFaceFlags = m_state->faceFlags.data();
}

CMeshPipeline::CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity)
    : CMeshPipeline(vertexCapacity, faceCapacity, 0) {}

CMeshPipeline::~CMeshPipeline() = default;

void CMeshPipeline::Reserve(uint32_t vertices, uint32_t faces, uint32_t groupVertices, uint32_t lights) {
  // The test needs the old face capacity, so it has to stand before the draw state takes the new
  // sizes.
  if (faces != m_state->faceCapacity) m_texCoords->Reserve(faces);
  m_state->Reserve(vertices, faces, groupVertices);
  m_lighting->Reserve(lights);
}

void CMeshPipeline::EnsureCapacity(const MeshView& mesh) {
  const MeshDrawState& state = *m_state;
  const uint32_t vertices = GrownCapacity(mesh.vertexCount, state.vertexCapacity);
  const uint32_t faces = GrownCapacity(mesh.faceCount, state.faceCapacity);
  // Group vertices are measured against the vertex capacity, as the buffers
  // of both were sized together.
  const uint32_t groupVertices = GrownCapacity(mesh.groupVertexCount, state.vertexCapacity);
  // A mesh that fits gets its present vertex and face capacities back from GrownCapacity, so those
  // two do not shrink here.
  if (vertices != state.vertexCapacity || faces != state.faceCapacity || groupVertices != state.groupVertexCapacity) {
    Reserve(vertices, faces, groupVertices, m_lighting->Capacity());
  }
}

const uint8_t* CMeshPipeline::DrawMesh(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                       uint32_t flags) {
  EnsureCapacity(mesh);
  m_stageSets->ResetStageSet(StageSet());
  ++m_state->counters.drawCalls;
  // Without PIPE_RUN_STAGES the results of the earlier draw stay, and just the face mask is
  // applied anew.
  if (flags & PIPE_RUN_STAGES) RunStages(camera, node, mesh, flags);
  return FinishFaceFlags(mesh);
}

void CMeshPipeline::RunStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags) {
  const MeshStageSet set = StageSet();
  // The kind is chosen once, before PIPE_NO_CLIP can be added below, so that the transform, cull
  // and projection of one draw work with the same fast kind.
  const CMeshStageSets::FastKind fast = CMeshStageSets::KindOf(set, flags, mesh);
  switch (flags & (PIPE_TWO_FRAMES | PIPE_CAMERA_KIND | 0x800)) {
    case 0:
      if (set == MeshStageSet::kPortable) {
        m_stages->TransformAndClassify(camera, node, mesh, flags);
      } else {
        m_stageSets->TransformAndClassifyFast(fast, camera, node, mesh, flags);
      }
      break;
    case PIPE_CAMERA_PARALLEL:
    case PIPE_CAMERA_EYE_POINT:
      m_stages->TransformAndClassify(camera, node, mesh, flags);
      break;
    case PIPE_TWO_FRAMES:
    case PIPE_TWO_FRAMES | PIPE_CAMERA_PARALLEL:
    case PIPE_TWO_FRAMES | PIPE_CAMERA_EYE_POINT:
      m_stages->TransformTwoFrames(camera, node, mesh);
      break;
    default:
      // No transform exists for this combination: nothing is drawn.
      m_state->outcodeAnd = 0xFFFFFFFF;
      break;
  }
  // A common outcode bit means that all vertices lie beyond one and the same plane, or that the
  // switch found no transform. Culling and projection are left out, and callers read the same bits
  // to stop their own work.
  if (m_state->outcodeAnd & FLAG_OUTCODES) return;
  ++m_state->counters.meshesDrawn;
  // No vertex is beyond any plane, so the later steps can go without clipping. The flags are a
  // copy, and the caller does not see this bit.
  if (m_state->outcodeOr == 0) flags |= PIPE_NO_CLIP;
  if (!(flags & PIPE_CULLED)) {
    m_state->StartTimer(kTimerCull);
    // PIPE_TWO_FRAMES is not part of this test: such a draw has gone through the portable
    // transform and can still take the fast cull.
    if (set != MeshStageSet::kPortable && (flags & (PIPE_CAMERA_KIND | 0x800)) == 0) {
      m_stageSets->CullFacesFast(fast, camera, node, mesh, flags);
    } else {
      m_stages->CullFaces(camera, node, mesh, flags);
    }
    m_state->StopTimer(kTimerCull);
  }
  if (!(flags & PIPE_PROJECTED)) {
    m_state->StartTimer(kTimerProject);
    if (set != MeshStageSet::kPortable && (flags & (PIPE_CAMERA_KIND | 0x800)) == 0) {
      m_stageSets->ProjectVerticesFast(fast, camera, mesh);
    } else {
      m_stages->ProjectVertices(camera, mesh, flags & (PIPE_CAMERA_KIND | 0x800));
    }
    m_state->StopTimer(kTimerProject);
  }
}

const uint8_t* CMeshPipeline::DrawMeshWithTransform(const CCamera& camera, const MeshFrameGroup& group,
                                                    const MeshView& mesh, uint32_t flags) {
  EnsureCapacity(mesh);
  const MeshStageSet set = StageSet();
  m_stageSets->ResetStageSet(set);
  if (!(flags & PIPE_RUN_STAGES)) return FinishFaceFlags(mesh);
  // Frame groups take the record members on SSE processors, whatever the planes.
  const CMeshStageSets::FastKind fast = CMeshStageSets::KindOf(set, PIPE_NO_PLANES, mesh);
  // Frame groups have no two-frame form. A draw with PIPE_TWO_FRAMES ends in the last branch,
  // which sets all outcode bits and so marks the mesh as not visible.
  const uint32_t kind = flags & (PIPE_TWO_FRAMES | PIPE_CAMERA_KIND | 0x800);
  if (kind == 0 && set != MeshStageSet::kPortable) {
    m_stageSets->TransformFrameGroupsFast(fast, camera, group, mesh);
  } else if (kind == 0 || kind == PIPE_CAMERA_PARALLEL || kind == PIPE_CAMERA_EYE_POINT) {
    m_stages->TransformFrameGroups(camera, group, mesh);
  } else {
    m_state->outcodeAnd = 0xFFFFFFFF;
  }
  if (m_state->outcodeAnd & FLAG_OUTCODES) return FinishFaceFlags(mesh);
  if (m_state->outcodeOr == 0) flags |= PIPE_NO_CLIP;
  // Frame groups have no stored planes: only the normal culls serve them.
  const uint32_t cull = flags & (PIPE_NO_PLANES | PIPE_NO_CLIP | PIPE_CAMERA_KIND | 0x800);
  // A draw that matches none of these combinations is projected without a cull step.
  if (cull == PIPE_NO_PLANES || cull == (PIPE_NO_PLANES | PIPE_NO_CLIP) ||
      cull == (PIPE_NO_PLANES | PIPE_CAMERA_PARALLEL) ||
      cull == (PIPE_NO_PLANES | PIPE_NO_CLIP | PIPE_CAMERA_PARALLEL)) {
    m_state->StartTimer(kTimerCull);
    if (set != MeshStageSet::kPortable && (cull & PIPE_CAMERA_KIND) == 0) {
      m_stageSets->CullFacesFast(fast, camera, nullptr, mesh, flags);
    } else {
      m_stages->CullFaces(camera, nullptr, mesh, flags);
    }
    m_state->StopTimer(kTimerCull);
  }
  m_state->StartTimer(kTimerProject);
  const uint32_t cameraKind = flags & (PIPE_CAMERA_KIND | 0x800);
  if (cameraKind == 0 && set != MeshStageSet::kPortable) {
    m_stageSets->ProjectVerticesFast(fast, camera, mesh);
  } else {
    m_stages->ProjectVertices(camera, mesh, cameraKind);
  }
  m_state->StopTimer(kTimerProject);
  return FinishFaceFlags(mesh);
}

const uint8_t* CMeshPipeline::FinishFaceFlags(const MeshView& mesh) {
  // Vertex normals built for an earlier draw do not hold for this one.
  m_state->vertexNormalsBuilt = false;
  if (m_faceMask != nullptr) {
    const uint32_t count = std::min(mesh.faceCount, m_state->faceCapacity);
    for (uint32_t f = 0; f < count; ++f) {
      // The masked flags go to an array of their own. The cull's result in faceFlags stays whole,
      // so a later call without PIPE_RUN_STAGES can apply a different mask to it.
      m_state->maskedFaceFlags[f] = m_faceMask[f] != 0 ? m_state->faceFlags[f] : FACE_SKIPPED;
    }
    m_state->currentFaceFlags = m_state->maskedFaceFlags.data();
  } else {
    m_state->currentFaceFlags = m_state->faceFlags.data();
  }
  // A mask serves one draw; the next one is unmasked unless the owner sets it again.
  m_faceMask = nullptr;
  return m_state->currentFaceFlags;
}

const CMaterial* CMeshPipeline::GroupMaterial(const CMaterial* material) {
  if (material == nullptr || !(material->flags & MATERIAL_COPIED_PER_FRAME)) return material;
  // A deque keeps its elements in place when it grows at the end, so pointers handed out earlier
  // stay valid until ClearFrameMaterials. A vector would break them.
  m_frameMaterials.push_back(*material);
  return &m_frameMaterials.back();
}

void CMeshPipeline::CollectMaterialGroups(const MeshView& mesh) {
  m_state->groupMaterials.clear();
  if (m_overrideMaterial != nullptr) {
    // One copy serves every group.
    m_state->groupMaterials.assign(mesh.groupCount, GroupMaterial(m_overrideMaterial));
  } else {
    // The override table takes the place of the mesh's own list. With neither, each group gets a
    // null material, so the list still has an entry per group. A copied material that two groups
    // name is copied twice on this path.
    const CMaterial* const* list = m_overrideTable != nullptr ? m_overrideTable : mesh.materials;
    for (uint32_t g = 0; g < mesh.groupCount; ++g) {
      m_state->groupMaterials.push_back(list != nullptr ? GroupMaterial(list[g]) : nullptr);
    }
  }
  // A closing null entry: three groups give four entries, and the array has an element even for a
  // mesh without groups.
  m_state->groupMaterials.push_back(nullptr);
}

uint32_t CMeshPipeline::ColourStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                     uint32_t flags) {
  CMeshLighting& lighting = *m_lighting;
  if (lighting.DiffuseMode() != PIPE_MODE_NONE) {
    flags |= lighting.GetDiffuseFlag();
    // This is the source when no lighting follows; with PIPE_LIGHTING the lit colours replace it
    // below.
    m_state->sourceColours = m_state->diffuse.data();
  }
  if (flags & PIPE_LIGHTING) {
    m_state->StartTimer(kTimerLighting);
    // Both lighting passes work from the lights prepared here, so this call has to come first.
    lighting.PrepareLights(camera, node, mesh, flags);
    if (flags & PIPE_SPECULAR_LIGHTING) {
      m_state->specularOutput = lighting.LightVerticesSpecular(mesh, flags);
      flags |= PIPE_SPECULAR;
    }
    m_state->sourceColours = lighting.LightVertices(mesh, flags);
    flags |= PIPE_DIFFUSE;
    m_state->StopTimer(kTimerLighting);
  } else if (m_state->sourceColours != nullptr) {
    flags |= PIPE_DIFFUSE;
  } else if (flags & PIPE_DEFAULT_COLOURS) {
    m_state->sourceColours = m_state->diffuse.data();
    flags |= PIPE_DIFFUSE;
  }
  if (lighting.SpecularMode() != PIPE_MODE_NONE) flags |= lighting.ComputeFogAlpha(mesh);
  return flags;
}

void CMeshPipeline::RenderSoft(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                               uint32_t callerFlags, uint32_t deferral) {
  m_faceLoops->SetDeferral(deferral);
  // Of the caller's flags just the top twelve bits pass; the rest is derived from the mesh and the
  // camera. A projection mode of 2 becomes 0x200.
  uint32_t flags = ((mesh.flags & MESH_NO_PLANES) ? PIPE_NO_PLANES | PIPE_TWO_FRAMES : 0) |
                   (callerFlags & 0xFFF00000) | static_cast<uint32_t>((camera.ProjectionMode() & 6) << 8);
  // Without lights the colours come from the lent source or the defaults, not from a lighting pass
  // that would have nothing to add up.
  if (m_lighting->Lights().empty()) flags &= ~(PIPE_LIGHTING | PIPE_SPECULAR_LIGHTING);
  DrawMesh(camera, node, mesh, flags);
  if (!(m_state->outcodeAnd & FLAG_OUTCODES)) {
    CollectMaterialGroups(mesh);
    // Bits 0 and 1 come back for the stages that have an output, and SelectMeshVariant reads them
    // to choose the number of texture sets.
    flags |= m_texCoords->GenerateTexCoords(camera, node, mesh, flags);
    m_faceLoops->SetTexCoords(m_texCoords->Stage(0).output, m_texCoords->Stage(1).output);
  }
  if (!(m_state->outcodeAnd & FLAG_OUTCODES)) {
    if (mesh.flags & MESH_LIT) flags = ColourStages(camera, node, mesh, flags);
    const MeshVariantRoutine routine = m_variants[static_cast<int>(SelectMeshVariant(flags))];
    m_state->StartTimer(kTimerAfterDraw);
    // An empty variant slot draws nothing, while the clean-up below still runs.
    if (routine != nullptr) routine(*this, camera, mesh);
    m_state->StopTimer(kTimerAfterDraw);
    m_faceLoops->SetDeferral(0);
  }
  // This has to wait until the routine has run, because the routine reads the source colours and
  // texture outputs that are dropped here. It also runs for a mesh that was not visible, so that
  // no setting reaches the next draw.
  ResetDrawState();
  m_overrideMaterial = nullptr;
  m_overrideTable = nullptr;
  m_faceLoops->SetCompanions(nullptr, 0);
}

void CMeshPipeline::SetGroupMaterials(const CMaterial* const* materials, uint32_t count) {
  // The list is taken as given: unlike CollectMaterialGroups, this adds no closing null entry.
  m_state->groupMaterials.assign(materials, materials + count);
}

void CMeshPipeline::SetVariantRoutine(MeshVariant variant, MeshVariantRoutine routine) {
  m_variants[static_cast<int>(variant)] = routine;
}

void CMeshPipeline::TransformAndClassifySseAos(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                               uint32_t& flags) {
  EnsureCapacity(mesh);
  // The set is fixed here, whatever StageSet would choose for the processor.
  m_stageSets->ResetStageSet(MeshStageSet::kSse);
  m_stageSets->TransformAndClassifyFast(CMeshStageSets::FastKind::kSseRecords, camera, node, mesh, flags);
}

void CMeshPipeline::ResetDrawState() {
  m_state->sourceColours = nullptr;
  m_state->specularOutput = nullptr;
  m_texCoords->ResetStages();
  m_lighting->ResetModes();
}
