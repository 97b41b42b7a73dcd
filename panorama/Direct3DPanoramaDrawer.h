#pragma once

#include "display/DirectDrawSurface.h"
#include "panorama/CubeMesh.h"
#include "panorama/PanoramaDrawer.h"
#include "render3d/Renderer3D.h"

// Hardware mode: the faces are textures drawn by the Direct3D device
// through a vertex batch of the panorama's own, and the figures are drawn
// as polygons over the panorama afterwards.
class CDirect3DPanoramaDrawer : public IPanoramaDrawer {
 public:
  explicit CDirect3DPanoramaDrawer(plat::IDevice3D* device);
  CDirect3DPanoramaDrawer(const CDirect3DPanoramaDrawer&) = delete;
  CDirect3DPanoramaDrawer& operator=(const CDirect3DPanoramaDrawer&) = delete;

  CFaceBackup& Faces() override { return m_faceSet; }
  bool LoadFace(CJP6Loader& loader, int face, bool changed) override;
  void Draw(const CCamera& view, CWarpRasterizer& warp, CSurface& back, const CRect& clip) override;
  void PaintWithFigures(CWarpItem& panorama, const std::function<void(bool)>& paintFigures) override;
  void SaveTiles(const CTileMask*) override {}
  void RestoreTiles(const CTileMask*) override {}
  void ReleaseFaces() override;

 private:
  CDirectDrawSurface m_faces[kFaceCount];
  CFaceBackup m_faceSet;
  CCubeMeshD3D m_mesh;
  CRenderer3D m_batch;
};
