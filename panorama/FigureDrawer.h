#pragma once

#include <algorithm>
#include <cstdint>

#include "panorama/WarpItem.h"
#include "platform/sprite/SpriteLibrary.h"

// How a sprite-world figure's frames reach the panorama in one render mode:
// the core makes the drawer of the mode at display reset and installs it on
// `CSpwSprite`, so that no draw asks again which mode runs.
class IFigureDrawer {
 public:
  virtual ~IFigureDrawer() = default;
  // Readies a block just loaded for this mode's drawing.
  virtual void PrepareBlock(uint8_t* block) const = 0;
  // Draws the frame into every face of the panorama the view camera sees.
  virtual void Draw(uint8_t* block, CWarpItem& panorama, uint32_t frame) = 0;
  // Marks the face tiles the frame will cover, where it is painted into
  // the faces.
  virtual void MarkDirtyTiles(const uint8_t* block, CWarpItem& panorama, uint32_t frame) = 0;
};

// Tells the library the faces' real size, so that figures made for another
// quality land where they belong.
inline void UseLoadedFaceSize() {
  const int faceSize = CWarpItem::GetLoadedFaceSize();
  if (faceSize > 0) Spw_SetFaceSize(faceSize);
}

// The visible part of a face as the library's clip (exclusive bottom and
// right), kept inside the face's pixels.
inline SprDestination FaceClip(const FaceVisibility& visibility, int width, int height) {
  SprDestination clip{};
  clip.clipTop = std::max(visibility.area.top, 0);
  clip.clipBottom = std::min(visibility.area.bottom + 1, height);
  clip.clipLeft = std::max(visibility.area.left, 0);
  clip.clipRight = std::min(visibility.area.right + 1, width);
  return clip;
}

// Runs `draw(face, visibility)` with each face of the panorama the view
// sees, the library told the faces' size first.
template <class Draw>
void ForEachVisibleFace(CWarpItem& panorama, Draw draw) {
  UseLoadedFaceSize();
  for (int face = 0; face < CWarpItem::kFaceCount; ++face) {
    const FaceVisibility& visibility = panorama.GetFaceVisibility(face);
    if (visibility.visible) draw(face, visibility);
  }
}
