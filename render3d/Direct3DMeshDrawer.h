#pragma once

#include <cstdint>
#include <functional>

#include "render3d/MeshDrawer.h"
#include "render3d/MeshPipelineD3D.h"

class CRenderer3D;

// How scene objects become what the mesh pipeline reads: a view of a
// runtime mesh's arrays, and a light's record (null for none). The scene's
// adapter supplies both.
struct MeshSceneAdapter {
  std::function<MeshView(CMesh3D& mesh)> meshView;
  std::function<const MeshLight*(const CLight3D& light)> light;
};

// The scenes' mesh draws on the Direct3D device: each node's mesh runs
// through the pipeline's stages and its Direct3D face loop; the deferred
// polygons live in the renderer's batch from frame begin to frame end.
class CDirect3DMeshDrawer : public IMeshDrawer {
 public:
  CDirect3DMeshDrawer(CRenderer3D& renderer, MeshSceneAdapter adapter, uint32_t vertexCapacity,
                      uint32_t faceCapacity);

  void AddLight(const CLight3D* light) override;
  void ClearLights() override { m_pipeline.ClearLights(); }
  void DrawMesh(const CCamera& camera, CFrame3D& frame, CMesh3D& mesh, uint32_t flags) override;
  void BeginFrame() override;
  void EndFrame() override;

  CMeshPipelineD3D& Pipeline() { return m_pipeline; }

 private:
  CRenderer3D& m_renderer;
  MeshSceneAdapter m_adapter;
  CMeshPipelineD3D m_pipeline;
};
