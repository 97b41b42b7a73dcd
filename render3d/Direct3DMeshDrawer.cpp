#include "render3d/Direct3DMeshDrawer.h"

#include <utility>

#include "render3d/Renderer3D.h"

CDirect3DMeshDrawer::CDirect3DMeshDrawer(CRenderer3D& renderer, MeshSceneAdapter adapter, uint32_t vertexCapacity,
                                         uint32_t faceCapacity)
    : m_renderer(renderer), m_adapter(std::move(adapter)), m_pipeline(vertexCapacity, faceCapacity) {
  m_pipeline.LinkRenderer(&renderer);
}

void CDirect3DMeshDrawer::AddLight(const CLight3D* light) {
  if (light == nullptr || !m_adapter.light) return;
  m_lights.push_back(m_adapter.light(*light));
  m_pipeline.AddLight(&m_lights.back());
}

void CDirect3DMeshDrawer::ClearLights() {
  m_pipeline.ClearLights();
  m_lights.clear();
}

void CDirect3DMeshDrawer::DrawMesh(const CCamera& camera, CFrame3D& frame, CMesh3D& mesh, uint32_t flags) {
  if (!m_adapter.meshView) return;
  const MeshView view = m_adapter.meshView(mesh);
  m_pipeline.EnsureCapacity(view);
  // A lit mesh drawn under lights has its opaque textures modulated by the
  // lit vertex colours, as the software path shades them; other meshes'
  // vertices carry no colour to modulate by.
  m_renderer.RenderState().optionA = (view.flags & MESH_LIT) && !m_lights.empty() ? 1 : 0;
  // The Direct3D front end defers nothing by its own word: blended
  // materials are deferred by their binding.
  m_pipeline.RenderSoft(camera, &frame, view, flags, 0);
  m_pipeline.ResetDrawInputs();
}

void CDirect3DMeshDrawer::BeginFrame() {
  m_renderer.Batch().Clear();
  m_pipeline.ClearFrameMaterials();
}

void CDirect3DMeshDrawer::EndFrame() { m_renderer.Batch().FlushDeferredPolygons(); }
