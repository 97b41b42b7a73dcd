#pragma once

#include <cstdint>

#include "render3d/FaceClipping.h"
#include "render3d/MeshPipeline.h"

class CD3DRenderState;
class CRenderer3D;

// What a Direct3D face loop reads of one draw: the pipeline's results for
// the mesh, and the mesh's faces, corners and material groups.
struct MeshDrawInput {
  MeshDrawArrays arrays;
  const uint8_t* faceFlags = nullptr;
  const uint16_t* faceIndices = nullptr;
  const uint16_t* colourIndices = nullptr;  // per corner
  const CTexCoord* pairs0 = nullptr;        // three per face, skipped faces included
  const CTexCoord* pairs1 = nullptr;
  const CMaterial* const* groupMaterials = nullptr;
  uint32_t groupCount = 0;
  const uint16_t* groupFaceCounts = nullptr;
};

// The mesh pipeline that feeds the Direct3D device: after the stages, one
// face loop per vertex content binds each material group, emits its faces
// into the renderer's vertex buffer (cut at the near and far planes when
// they cross them) and defers the faces of blended materials to the
// renderer's sorted batch.
class CMeshPipelineD3D : public CMeshPipeline {
 public:
  CMeshPipelineD3D(uint32_t vertexCapacity, uint32_t faceCapacity);

  // The renderer whose buffer, device state and batch the loops use.
  void LinkRenderer(CRenderer3D* renderer) { m_renderer = renderer; }
  // Per draw: one face-group id per face (null: one group per material,
  // `defaultFaceGroup`) and the tag the deferred polygons carry.
  void SetFaceGroups(const uint32_t* faceGroups, uint32_t defaultFaceGroup) {
    m_faceGroups = faceGroups;
    m_defaultFaceGroup = defaultFaceGroup;
  }
  void SetDrawTag(uint32_t tag) { m_drawTag = tag; }
  // After a draw the face groups and the tag go back to none.
  void ResetDrawInputs();

  // The input of the last stages' draw of mesh.
  MeshDrawInput DrawInput(const MeshView& mesh);

  void RenderD3DFlat(const CCamera& camera, const MeshDrawInput& in) { RenderD3D<FlatFormat>(camera, in); }
  void RenderD3DDiffuse(const CCamera& camera, const MeshDrawInput& in) { RenderD3D<DiffuseFormat>(camera, in); }
  void RenderD3DSpecular(const CCamera& camera, const MeshDrawInput& in) { RenderD3D<SpecularFormat>(camera, in); }
  void RenderD3DDiffuseSpecular(const CCamera& camera, const MeshDrawInput& in) {
    RenderD3D<DiffuseSpecularFormat>(camera, in);
  }
  void RenderD3DTex1(const CCamera& camera, const MeshDrawInput& in) { RenderD3D<Tex1Format>(camera, in); }
  void RenderD3DDiffuseTex1(const CCamera& camera, const MeshDrawInput& in) {
    RenderD3D<DiffuseTex1Format>(camera, in);
  }
  void RenderD3DSpecularTex1(const CCamera& camera, const MeshDrawInput& in) {
    RenderD3D<SpecularTex1Format>(camera, in);
  }
  void RenderD3DDiffuseSpecularTex1(const CCamera& camera, const MeshDrawInput& in) {
    RenderD3D<DiffuseSpecularTex1Format>(camera, in);
  }
  void RenderD3DTex2(const CCamera& camera, const MeshDrawInput& in) { RenderD3D<Tex2Format>(camera, in); }
  void RenderD3DDiffuseTex2(const CCamera& camera, const MeshDrawInput& in) {
    RenderD3D<DiffuseTex2Format>(camera, in);
  }
  void RenderD3DSpecularTex2(const CCamera& camera, const MeshDrawInput& in) {
    RenderD3D<SpecularTex2Format>(camera, in);
  }
  void RenderD3DDiffuseSpecularTex2(const CCamera& camera, const MeshDrawInput& in) {
    RenderD3D<DiffuseSpecularTex2Format>(camera, in);
  }
  // The loop of a vertex content, for callers that hold the content as a type.
  template <class F>
  void RenderD3D(const CCamera& camera, const MeshDrawInput& in);

  // Cuts the face at both planes and emits it into the renderer's buffer as
  // list triangles; the buffer must have room for nine vertices.
  template <class F>
  void ClipDrawD3D(const CCamera& camera, const MeshDrawArrays& arrays, const MeshFace& face);
  // Cuts a deferred face at one plane and records it with the material and
  // face group given.
  template <class F>
  void ClipDeferD3D(const CCamera& camera, const MeshDrawArrays& arrays, const MeshFace& face,
                    const CMaterial* material, uint32_t faceGroup);

  // Counters the loops only increase: faces looked at, and those not skipped.
  int32_t facesVisited = 0;
  int32_t facesDrawn = 0;

 private:
  // Walks the faces of one material group, binding again at each change of
  // face group; `face` is the index of the group's first face.
  template <class F>
  void RenderGroup(const CCamera& camera, const MeshDrawInput& in, const CMaterial* material, uint32_t face,
                   uint32_t count, uint32_t& faceGroup);
  template <class F>
  void RenderFace(const CCamera& camera, const MeshDrawInput& in, uint32_t index, int mode,
                  const CMaterial* material, uint32_t faceGroup);
  template <class F>
  void EmitFace(const MeshDrawArrays& arrays, const MeshFace& face);
  template <class F>
  void EmitVertex(const ClipVertex& vertex);
  // Starts a face's fan, drawing the buffer first when fewer than the nine
  // vertices of the largest cut face remain.
  void StartFace(uint8_t faceFlags);
  int Bind(const CMaterial* material, uint32_t faceGroup);
  DeferTarget Deferral(const CMaterial* material, uint32_t faceGroup);

  CRenderer3D* m_renderer = nullptr;
  const uint32_t* m_faceGroups = nullptr;
  uint32_t m_defaultFaceGroup = 0;
  uint32_t m_drawTag = 0;
};
