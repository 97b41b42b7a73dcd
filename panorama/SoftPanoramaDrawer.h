#pragma once

#include "display/Surface.h"
#include "panorama/CubeMesh.h"
#include "panorama/PanoramaDrawer.h"

// Software mode: the faces are memory surfaces the warp renderer reads, and
// the figures made for the faces are painted into them before the warp.
class CSoftPanoramaDrawer : public IPanoramaDrawer {
 public:
  CSoftPanoramaDrawer();
  CSoftPanoramaDrawer(const CSoftPanoramaDrawer&) = delete;
  CSoftPanoramaDrawer& operator=(const CSoftPanoramaDrawer&) = delete;

  CFaceBackup& Faces() override { return m_faceSet; }
  bool LoadFace(CJP6Loader& loader, int face, bool changed) override;
  void Draw(const CCamera& view, CWarpRasterizer& warp, CSurface& back, const CRect& clip) override;
  void PaintWithFigures(CWarpItem& panorama, const std::function<void(bool)>& paintFigures) override;
  void SaveTiles(const CTileMask masks[kFaceCount]) override;
  void RestoreTiles(const CTileMask masks[kFaceCount]) override;
  void ReleaseFaces() override;

 private:
  CMipmapSurface m_faces[kFaceCount];
  CFaceBackup m_faceSet;
  CCubeMesh m_mesh;
};
