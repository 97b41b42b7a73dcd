/*
 * Defines the one state record the raster routines share and fills its clip group.
 */
#include "raster/RasterState.h"

#include "base/Rect.h"

RasterStateRecord RasterState{};

void WriteRasterClip(const CRect& rect) {
  RasterStateRecord& s = RasterState;
  s.clipTop = rect.top;
  // Stored exclusive: a bottom of 479 becomes 480.
  s.clipBottomEx = rect.bottom + 1;
  s.clipLeft = rect.left;
  s.clipRightEx = rect.right + 1;
  s.clipLeftF = static_cast<float>(rect.left);
  s.clipRightExF[0] = s.clipRightExF[1] = static_cast<float>(rect.right + 1);
  s.clipBottomExF = static_cast<float>(rect.bottom + 1);
  s.clipLeftNegF = -static_cast<float>(rect.left);
  s.clipFarF = kRasterFar;
}
