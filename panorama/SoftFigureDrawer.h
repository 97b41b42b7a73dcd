#pragma once

#include "panorama/FigureDrawer.h"

// Software mode: the figure is painted into the face surfaces themselves,
// after the tiles the frame covers have been marked so that the scene can
// save and restore the pixels under them.
class CSoftFigureDrawer : public IFigureDrawer {
 public:
  void PrepareBlock(uint8_t*) const override {}
  void Draw(uint8_t* block, CWarpItem& panorama, uint32_t frame) override;
  void MarkDirtyTiles(const uint8_t* block, CWarpItem& panorama, uint32_t frame) override;
};
