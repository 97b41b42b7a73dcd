/*
 * Keeps the six panorama faces as textures and draws them through a cube mesh into a vertex batch
 * of its own. Loading a face fills its texture and also sets the texture coordinates of the mesh,
 * which all six faces share, so the last face loaded decides them for the whole cube.
 */
#include "panorama/Direct3DPanoramaDrawer.h"

#include "display/DirectDrawWindow.h"
#include "panorama/WarpItem.h"

namespace {

constexpr unsigned kTextureFlags = 17;  // texture, managed
constexpr int kTextureSize = 1024;
// Faces of this size fill the top-left corner of a texture of kTextureSize.
constexpr int kPaddedFace = 768;

}  // namespace

CDirect3DPanoramaDrawer::CDirect3DPanoramaDrawer(plat::IDevice3D* device) {
  // The set points at this object's own textures, so a copied drawer would point into the
  // original.
  for (int face = 0; face < kFaceCount; ++face) m_faceSet.SetFace(face, &m_faces[face]);
  m_mesh.SetRenderer(&m_batch);
  CRendererSetup setup;
  setup.device = device;
  m_batch.InitDevice(setup);
}

bool CDirect3DPanoramaDrawer::LoadFace(CJP6Loader& loader, int face, bool changed) {
  const int size = loader.GetWidth();
  const CPixelFormat& format = CDirectDrawWindow::BackSurface.format;
  CDirectDrawSurface& texture = m_faces[face];
  if (size == kPaddedFace) {
    m_mesh.SetTextureArea(kTextureSize, kPaddedFace);
    if (changed) texture.Initialize(kTextureSize, kTextureSize, format, kTextureFlags);
    texture.LockWithFlags(SURFACE_LOCK_WRITE, 0);
    CMemorySurface corner;
    corner.Attach(kPaddedFace, kPaddedFace, texture.format, texture.pixels);
    // Rows must advance by the full texture's pitch, since the image fills only 768 of its 1024
    // columns.
    corner.pitch = texture.pitch;
    // If the lock gave no pixels, nothing is read and the load fails; the unlock below runs either
    // way.
    const bool read = texture.pixels != nullptr && ReadWholeFace(loader, corner);
    UnlockWritten(texture);
    return read;
  }
  m_mesh.SetFaceSize(kTextureSize);
  if (changed) texture.Initialize(unsigned(size), unsigned(size), format, kTextureFlags);
  return ReadWholeFace(loader, texture);
}

void CDirect3DPanoramaDrawer::Draw(const CCamera& view, CWarpRasterizer&, CSurface&, const CRect&) {
  plat::IDevice3D* device = m_batch.Device();
  if (device == nullptr) return;
  CSurface* faces[kFaceCount];
  for (int face = 0; face < kFaceCount; ++face) faces[face] = m_faceSet.GetFace(face);
  device->BeginScene();
  m_mesh.Draw(view, faces);
  // Whatever is still in the batch has to be sent before the scene ends.
  m_batch.Flush();
  device->EndScene();
}

// The figures are polygons over the finished panorama.
void CDirect3DPanoramaDrawer::PaintWithFigures(CWarpItem& panorama, const std::function<void(bool)>& paintFigures) {
  panorama.OnPaint();
  paintFigures(true);
  paintFigures(false);
}

void CDirect3DPanoramaDrawer::ReleaseFaces() {
  for (CDirectDrawSurface& face : m_faces) face.Release();
}
