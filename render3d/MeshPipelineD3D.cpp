/*
 * Feeds the faces of a prepared mesh draw to the Direct3D renderer, either into its vertex buffer
 * at once or into its polygon batch for later. The constructor fills the base pipeline's variant
 * slots, so the front end ends in one of the render loops here. A loop walks the material groups
 * in order, binds a material for each run of faces with one face group id, and lets the binding's
 * result decide between drawing and deferring. Faces that cross the near or far plane go through
 * the clip stages first, and buffered faces are flushed before the binding changes.
 */
#include "render3d/MeshPipelineD3D.h"

#include "render3d/Renderer3D.h"

namespace {

using RenderMember = void (CMeshPipelineD3D::*)(const CCamera&, const MeshDrawInput&);

// The front end's slot of a variant: the pipeline it is given is always the
// Direct3D one that installed it.
template <RenderMember kMember>
void RunVariant(CMeshPipeline& pipeline, const CCamera& camera, const MeshView& mesh) {
  auto& self = static_cast<CMeshPipelineD3D&>(pipeline);
  (self.*kMember)(camera, self.DrawInput(mesh));
}

struct VariantSlot {
  MeshVariant variant;
  MeshVariantRoutine routine;
};
// Each row names its own slot, so the order of the rows is free, but a variant without a row would
// draw nothing.
constexpr VariantSlot kVariantSlots[] = {
    {MeshVariant::kFlat, RunVariant<&CMeshPipelineD3D::RenderD3DFlat>},
    {MeshVariant::kDiffuse, RunVariant<&CMeshPipelineD3D::RenderD3DDiffuse>},
    {MeshVariant::kSpecular, RunVariant<&CMeshPipelineD3D::RenderD3DSpecular>},
    {MeshVariant::kDiffuseSpecular, RunVariant<&CMeshPipelineD3D::RenderD3DDiffuseSpecular>},
    {MeshVariant::kTex1, RunVariant<&CMeshPipelineD3D::RenderD3DTex1>},
    {MeshVariant::kDiffuseTex1, RunVariant<&CMeshPipelineD3D::RenderD3DDiffuseTex1>},
    {MeshVariant::kSpecularTex1, RunVariant<&CMeshPipelineD3D::RenderD3DSpecularTex1>},
    {MeshVariant::kDiffuseSpecularTex1, RunVariant<&CMeshPipelineD3D::RenderD3DDiffuseSpecularTex1>},
    {MeshVariant::kTex2, RunVariant<&CMeshPipelineD3D::RenderD3DTex2>},
    {MeshVariant::kDiffuseTex2, RunVariant<&CMeshPipelineD3D::RenderD3DDiffuseTex2>},
    {MeshVariant::kSpecularTex2, RunVariant<&CMeshPipelineD3D::RenderD3DSpecularTex2>},
    {MeshVariant::kDiffuseSpecularTex2, RunVariant<&CMeshPipelineD3D::RenderD3DDiffuseSpecularTex2>},
};

// A cut face has at most five corners: three list triangles.
constexpr uint32_t kMostClippedCorners = 5;

// Face `index` at the loop's cursors, with the arrays its format reads.
template <class F>
MeshFace FaceAt(const MeshDrawInput& in, uint32_t index) {
  // Face 4 has its entries at 12 to 14 of each corner array. Arrays that the format does not carry
  // are not touched, as a draw may have no output for them.
  MeshFace face;
  face.vertices = in.faceIndices + 3 * index;
  if constexpr (F::kColours) face.colours = in.colourIndices + 3 * index;
  if constexpr (F::kPairs >= 1) face.pairs0 = in.pairs0 + 3 * index;
  if constexpr (F::kPairs == 2) face.pairs1 = in.pairs1 + 3 * index;
  face.flags = in.faceFlags[index];
  return face;
}

}  // namespace

CMeshPipelineD3D::CMeshPipelineD3D(uint32_t vertexCapacity, uint32_t faceCapacity)
    : CMeshPipeline(vertexCapacity, faceCapacity) {
  // The slots are shared with the software face loops: a later InstallSoftFaceLoops call replaces
  // these routines.
  for (const VariantSlot& slot : kVariantSlots) SetVariantRoutine(slot.variant, slot.routine);
}

void CMeshPipelineD3D::ResetDrawInputs() {
  // From here on faces take group id 0 and tag 0, until the owner sets others.
  m_faceGroups = nullptr;
  m_defaultFaceGroup = 0;
  m_drawTag = 0;
}

MeshDrawInput CMeshPipelineD3D::DrawInput(const MeshView& mesh) {
  MeshDrawInput in;
  // These are views into the pipeline's arrays, not copies. They have to be used before
  // ResetDrawState drops the colours and before another draw overwrites the rest.
  in.arrays = {ViewVertices(), ScreenVertices(), VertexFlags(), SourceColours(), SpecularOutput()};
  in.faceFlags = FaceFlags();
  in.faceIndices = mesh.faceIndices;
  in.colourIndices = mesh.cornerGroupVertices;
  in.pairs0 = TextureStage(0).output;
  in.pairs1 = TextureStage(1).output;
  in.groupMaterials = GroupMaterials().data();
  // A mesh that lends no group face counts has no faces to walk.
  in.groupCount = mesh.groupFaceCounts != nullptr ? mesh.groupCount : 0;
  in.groupFaceCounts = mesh.groupFaceCounts;
  return in;
}

template <class F>
void CMeshPipelineD3D::RenderD3D(const CCamera& camera, const MeshDrawInput& in) {
  uint32_t first = 0;
  uint32_t faceGroup = m_defaultFaceGroup;
  for (uint32_t g = 0; g < in.groupCount; ++g) {
    RenderGroup<F>(camera, in, in.groupMaterials[g], first, in.groupFaceCounts[g], faceGroup);
    // Groups lie one after another in the face list: counts of 4, 0 and 3 start at faces 0, 4 and
    // 4. The face group id is passed by reference, so an empty group hands on the id of the group
    // before it.
    first += in.groupFaceCounts[g];
  }
}

template <class F>
void CMeshPipelineD3D::RenderGroup(const CCamera& camera, const MeshDrawInput& in, const CMaterial* material,
                                   uint32_t first, uint32_t count, uint32_t& faceGroup) {
  // A group opens with its first face's id; one without faces has no entry
  // to read and keeps the id in force, which the binding does not look at.
  if (m_faceGroups != nullptr && count > 0) faceGroup = m_faceGroups[first];
  int mode = Bind(material, faceGroup);
  for (uint32_t index = first; index < first + count; ++index) {
    if (m_faceGroups != nullptr && m_faceGroups[index] != faceGroup) {
      // Buffered faces belong to the old binding and have to be drawn before Bind changes the
      // state. With ids 5, 5, 7 the first two faces are flushed, then 7 is bound. Deferred faces
      // are not in this buffer and need no flush.
      if (mode == BIND_DRAW) m_renderer->Flush();
      faceGroup = m_faceGroups[index];
      mode = Bind(material, faceGroup);
    }
    RenderFace<F>(camera, in, index, mode, material, faceGroup);
  }
  // The next group binds another material, so nothing of this one may remain in the buffer.
  if (mode == BIND_DRAW) m_renderer->Flush();
}

template <class F>
void CMeshPipelineD3D::RenderFace(const CCamera& camera, const MeshDrawInput& in, uint32_t index, int mode,
                                  const CMaterial* material, uint32_t faceGroup) {
  // Counts skipped faces too, whereas facesDrawn below leaves them out.
  ++facesVisited;
  const MeshFace face = FaceAt<F>(in, index);
  if (face.flags & FACE_SKIPPED) return;
  ++facesDrawn;
  // Just the near and far planes are cut here; a face that crosses neither goes on with its three
  // corners unchanged.
  const bool crossesAPlane = (face.flags & (kOutNear | kOutFar)) != 0;
  if (mode == BIND_DEFER) {
    if (crossesAPlane) {
      ClipDeferD3D<F>(camera, in.arrays, face, material, faceGroup);
    } else {
      DeferTarget target = Deferral(material, faceGroup);
      DeferWholeFace<F>(in.arrays, face, target);
    }
  } else if (crossesAPlane) {
    ClipDrawD3D<F>(camera, in.arrays, face);
  } else {
    EmitFace<F>(in.arrays, face);
  }
}

template <class F>
void CMeshPipelineD3D::EmitFace(const MeshDrawArrays& arrays, const MeshFace& face) {
  StartFace(face.flags);
  for (int k = 0; k < 3; ++k) EmitVertex<F>(faceclip::Kept<F>(arrays, face, k));
}

template <class F>
void CMeshPipelineD3D::ClipDrawD3D(const CCamera& camera, const MeshDrawArrays& arrays, const MeshFace& face) {
  StartFace(face.flags);
  // The clip stage hands over the corners of the cut face one at a time, and each goes straight
  // into the buffer. StartFace has to come before it, as the number of corners is not known until
  // the cut is done.
  ClipBothPlanes<F>(camera, arrays, face, [this](const ClipVertex& vertex) { EmitVertex<F>(vertex); });
}

template <class F>
void CMeshPipelineD3D::ClipDeferD3D(const CCamera& camera, const MeshDrawArrays& arrays, const MeshFace& face,
                                    const CMaterial* material, uint32_t faceGroup) {
  DeferTarget target = Deferral(material, faceGroup);
  ClipDeferFace<F>(camera, arrays, face, target);
}

template <class F>
void CMeshPipelineD3D::EmitVertex(const ClipVertex& vertex) {
  // Fields the format does not carry keep what the slot held.
  CTLVertex& slot = m_renderer->CursorVertex();
  // The fields are written into the slot at the cursor before EmitVertex gets the position, so
  // this order has to stay.
  if constexpr (F::kDiffuse) slot.diffuse = vertex.diffuse;
  if constexpr (F::kSpecular) slot.specular = vertex.specular;
  if constexpr (F::kPairs >= 1) {
    slot.u0 = vertex.pair0.u;
    slot.v0 = vertex.pair0.v;
  }
  if constexpr (F::kPairs == 2) {
    slot.u1 = vertex.pair1.u;
    slot.v1 = vertex.pair1.v;
  }
  m_renderer->EmitVertex(vertex.position);
}

void CMeshPipelineD3D::StartFace(uint8_t faceFlags) {
  // A group's faces may need more than the buffer holds: drawing it part
  // way changes no state, so the picture is the same.
  m_renderer->BeginPolygon(kMostClippedCorners);
  // Collects the flags of all faces started, whole or cut, by OR; nothing here clears them.
  m_renderer->accumulatedFlags |= faceFlags;
}

int CMeshPipelineD3D::Bind(const CMaterial* material, uint32_t faceGroup) {
  return m_renderer->RenderState().BindMeshMaterial(*m_renderer, material, faceGroup, m_drawTag);
}

DeferTarget CMeshPipelineD3D::Deferral(const CMaterial* material, uint32_t faceGroup) {
  CPolygonBatch& batch = m_renderer->Batch();
  // The target carries the material as a pointer, so the material has to outlive the deferred
  // polygons. Per-frame copies do so until ClearFrameMaterials.
  return {&batch.vertices, &batch.polygons, material, faceGroup, m_drawTag};
}

// Every vertex content's loop and clip stages, for the named loops and the tests.
#define MESH_PIPELINE_D3D_FORMAT(F)                                                                       \
  template void CMeshPipelineD3D::RenderD3D<F>(const CCamera&, const MeshDrawInput&);                    \
  template void CMeshPipelineD3D::ClipDrawD3D<F>(const CCamera&, const MeshDrawArrays&, const MeshFace&); \
  template void CMeshPipelineD3D::ClipDeferD3D<F>(const CCamera&, const MeshDrawArrays&, const MeshFace&,  \
                                                  const CMaterial*, uint32_t);
// The template bodies are in this source file, so other sources can link just the formats listed
// here. A new vertex format needs its own line, as well as a variant and a slot.
MESH_PIPELINE_D3D_FORMAT(FlatFormat)
MESH_PIPELINE_D3D_FORMAT(DiffuseFormat)
MESH_PIPELINE_D3D_FORMAT(SpecularFormat)
MESH_PIPELINE_D3D_FORMAT(DiffuseSpecularFormat)
MESH_PIPELINE_D3D_FORMAT(Tex1Format)
MESH_PIPELINE_D3D_FORMAT(DiffuseTex1Format)
MESH_PIPELINE_D3D_FORMAT(SpecularTex1Format)
MESH_PIPELINE_D3D_FORMAT(DiffuseSpecularTex1Format)
MESH_PIPELINE_D3D_FORMAT(Tex2Format)
MESH_PIPELINE_D3D_FORMAT(DiffuseTex2Format)
MESH_PIPELINE_D3D_FORMAT(SpecularTex2Format)
MESH_PIPELINE_D3D_FORMAT(DiffuseSpecularTex2Format)
