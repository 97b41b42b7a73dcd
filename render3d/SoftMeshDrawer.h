#pragma once

#include <cstdint>
#include <deque>

#include "render3d/MeshDrawer.h"
#include "render3d/MeshPipeline.h"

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

 private:
  CMeshPipeline& m_pipeline;
  // Gouraud shading, depth buffering, finest texture level. Gouraud shading
  // is on for a lit mesh drawn under lights: the lit vertices' intensity is
  // how the light reaches textured faces in the software picture; other
  // meshes' vertices carry no colour to shade by.
  uint8_t m_options[3] = {0, 1, 0};
  // The pipeline keeps pointers to these: a deque never moves them.
  std::deque<MeshLight> m_lights;
};
