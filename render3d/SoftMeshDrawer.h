#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "render3d/MeshDrawer.h"
#include "render3d/MeshPipeline.h"
#include "render3d/OcclusionBuffer.h"

class CRasterizer;

// What the pipeline reads of a scene mesh: its lists lent for one draw.
MeshView MakeMeshView(const CMesh3D& mesh);
// What the pipeline reads of a scene light; the light's frame is lent.
MeshLight MakeMeshLight(const CLight3D& light);

// Draws scene meshes through the software mesh pipeline into the
// rasterizer's destination, deferring transparent faces to frame end.
class CSoftMeshDrawer : public IMeshDrawer {
 public:
  CSoftMeshDrawer(CMeshPipeline& pipeline, CRasterizer& rasterizer);

  void AddLight(const CLight3D* light) override;
  void ClearLights() override;
  void DrawMesh(const CCamera& camera, CFrame3D& frame, CMesh3D& mesh, uint32_t flags) override;
  void BeginFrame() override;
  void EndFrame() override;
  // The first option byte (Gouraud shading), which each draw chooses again.
  void SetOption(uint8_t value) { m_options[0] = value; }
  uint8_t Option() const { return m_options[0]; }
  // The side of the occlusion buffer, in samples.
  static constexpr uint32_t kOcclusionSize = 128;

 private:
  // The occluders drawn so far, reduced from the rasterizer's depth buffer
  // into the occlusion buffer and its pyramid.
  void UpdateOcclusion();

  CMeshPipeline& m_pipeline;
  CRasterizer& m_rasterizer;
  // Cleared at frame begin and attached to the pipeline for the draws that
  // ask for the occlusion test; brought up to date before the first such
  // draw after any other.
  std::unique_ptr<COcclusionBuffer> m_occlusion;
  bool m_occlusionStale = true;
  // Gouraud shading, depth buffering, finest texture level. Gouraud shading
  // is on for a lit mesh drawn under lights: the lit vertices' intensity is
  // how the light reaches textured faces in the software picture; other
  // meshes' vertices carry no colour to shade by.
  uint8_t m_options[3] = {0, 1, 0};
  // The pipeline keeps pointers to these: a deque never moves them.
  std::deque<MeshLight> m_lights;
};
