#pragma once

#include <functional>

#include "display/Surface.h"
#include "panorama/JP6Loader.h"
#include "panorama/TileMask.h"

class CCamera;
class CWarpItem;
class CWarpRasterizer;

// The panorama's six face surfaces and their drawing in one render mode:
// the core makes the drawer of the mode at display reset and installs it
// on `CWarpItem`, so that no draw asks again which mode runs. The drawer
// owns the faces it made, so a change of mode drops the old mode's faces
// with the old drawer.
class IPanoramaDrawer {
 public:
  static constexpr int kFaceCount = CFaceBackup::kFaceCount;

  virtual ~IPanoramaDrawer() = default;
  // The faces, with the backup of the tiles figures are painted over.
  virtual CFaceBackup& Faces() = 0;
  // Decodes the loader's next face straight into its surface in the
  // screen's format; the surface is made anew when `changed` (another
  // face size).
  virtual bool LoadFace(CJP6Loader& loader, int face, bool changed) = 0;
  // Draws the faces as the view camera sees them onto the back surface;
  // `warp` is the panorama's warp renderer, for the software mode.
  virtual void Draw(const CCamera& view, CWarpRasterizer& warp, CSurface& back, const CRect& clip) = 0;
  // Paints the panorama and its figures (`paintFigures(onFaces)`) in the
  // order this mode needs.
  virtual void PaintWithFigures(CWarpItem& panorama, const std::function<void(bool)>& paintFigures) = 0;
  // Around a frame whose figures are painted into the faces: keeps the
  // pixels under the marked tiles, then puts them back.
  virtual void SaveTiles(const CTileMask masks[kFaceCount]) = 0;
  virtual void RestoreTiles(const CTileMask masks[kFaceCount]) = 0;
  virtual void ReleaseFaces() = 0;
};

// A face read whole: a damaged one is still shown with what decoded.
inline bool ReadWholeFace(CJP6Loader& loader, CSurface& face) {
  return loader.ReadFace(face) && loader.WasLastFaceWhole();
}

// Unlocks a surface written through, keeping what was written.
inline void UnlockWritten(CSurface& surface) {
  surface.flags &= SURFACE_UNLOCK_KEEP;
  surface.Unlock();
}
