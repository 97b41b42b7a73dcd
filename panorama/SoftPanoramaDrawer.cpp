/*
 * Keeps the panorama's faces in memory surfaces and shows them on the back surface through the
 * warp renderer. LoadFace fills one face at a time and gives the mesh the face size, and Draw then
 * hands the whole set of face pointers to that mesh. Saving and restoring tiles works on the same
 * surfaces through the face set, which points into m_faces from construction on.
 */
#include "panorama/SoftPanoramaDrawer.h"

#include <memory>

#include "display/DirectDrawWindow.h"
#include "panorama/WarpItem.h"
#include "panorama/WarpRasterizer.h"

namespace {

// Runs `work` with the six face surfaces locked for reading and writing.
template <class Work>
void WithFacesLocked(CFaceBackup& faces, Work work) {
  // The lock objects live in this array until the function returns, so they outlast `work`. A face
  // without a surface leaves its slot null.
  std::unique_ptr<CSurfaceLock> locks[CFaceBackup::kFaceCount];
  for (int face = 0; face < CFaceBackup::kFaceCount; ++face) {
    if (CSurface* surface = faces.GetFace(face)) {
      locks[face] = std::make_unique<CSurfaceLock>(*surface, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
    }
  }
  work();
}

}  // namespace

CSoftPanoramaDrawer::CSoftPanoramaDrawer() {
  for (int face = 0; face < kFaceCount; ++face) m_faceSet.SetFace(face, &m_faces[face]);
}

bool CSoftPanoramaDrawer::LoadFace(CJP6Loader& loader, int face, bool changed) {
  const int size = loader.GetWidth();
  m_mesh.SetFaceSize(size);
  CMipmapSurface& surface = m_faces[face];
  // The surface is made anew only for a changed face; otherwise the pixels are read into the one
  // already there.
  if (changed) surface.Create(uint32_t(size), uint32_t(size), CDirectDrawWindow::BackSurface.format, size + 32, 1);
  return ReadWholeFace(loader, surface);
}

void CSoftPanoramaDrawer::Draw(const CCamera& view, CWarpRasterizer& warp, CSurface& back, const CRect& clip) {
  warp.SetClipRect(clip);
  warp.SetDestination(&back);
  warp.SetZBuffer(nullptr);
  m_mesh.SetRenderer(&warp);
  CSurface* faces[kFaceCount];
  for (int face = 0; face < kFaceCount; ++face) faces[face] = m_faceSet.GetFace(face);
  // The lock must span BeginFrame to EndFrame, because the mesh writes its pixels into the back
  // surface between them.
  back.LockWithFlags(SURFACE_LOCK_WRITE, 0);
  warp.BeginFrame();
  m_mesh.Draw(view, faces);
  warp.EndFrame();
  UnlockWritten(back);
}

// The figures made for the faces are painted into them before the warp
// shows them, over tiles kept to be made clean again after the frame.
void CSoftPanoramaDrawer::PaintWithFigures(CWarpItem& panorama, const std::function<void(bool)>& paintFigures) {
  panorama.SaveFaceTiles();
  paintFigures(true);
  panorama.OnPaint();
  paintFigures(false);
}

void CSoftPanoramaDrawer::SaveTiles(const CTileMask masks[kFaceCount]) {
  WithFacesLocked(m_faceSet, [&] { m_faceSet.Save(masks); });
}

void CSoftPanoramaDrawer::RestoreTiles(const CTileMask masks[kFaceCount]) {
  WithFacesLocked(m_faceSet, [&] { m_faceSet.Restore(masks); });
}

void CSoftPanoramaDrawer::ReleaseFaces() {
  for (CMipmapSurface& face : m_faces) face.Release();
}
