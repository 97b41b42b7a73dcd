/*
 * Paints a solid rectangle into a surface, kept within the core's screen size rather than the
 * surface's own.
 */
#include "core/CoreDrawing.h"

#include <algorithm>

#include "base/Rect.h"
#include "core/Core.h"
#include "display/Draw.h"
#include "display/Surface.h"

void FillScreenRect(const CRect& rect, uint32_t colour, CSurface& surface, bool lock) {
  const CCore* core = GetCore();
  const int width = core->GetScreenWidth();
  const int height = core->GetScreenHeight();
  // On an 800x600 screen, (-10, 20, 900, 700) becomes (0, 20, 800, 600).
  const CRect held(std::clamp(rect.left, 0, width), std::clamp(rect.top, 0, height),
                   std::clamp(rect.right, 0, width), std::clamp(rect.bottom, 0, height));
  if (lock) {
    CSurfaceLock guard(surface, SURFACE_LOCK_WRITE);
    FillRect(surface, held, &colour);
  } else {
    FillRect(surface, held, &colour);
  }
}
