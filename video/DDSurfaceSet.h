#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "display/Surface.h"
#include "display/SurfaceTextContext.h"
#include "video/DirectDrawRecords.h"

// What the display library keeps for each surface it made: the pixels, the
// capability bits, the source colour key, the palette attached to it and the
// text device handed out on it (one at a time).
struct DDSurfaceState {
  std::unique_ptr<CMemorySurface> surface;
  uint32_t caps = 0;
  bool keyed = false;
  DDColorKey sourceKey;
  CDirectDrawPalette* palette = nullptr;
  std::unique_ptr<CSurfaceTextContext> dc;  // released before the pixels
};

// The surfaces of one manager, found by their pixels' address.
class CDDSurfaceSet {
 public:
  CMemorySurface* Add(std::unique_ptr<CMemorySurface> surface, uint32_t caps);
  // False when the surface is not in the set.
  bool Remove(const CMemorySurface* surface);
  void Clear() { m_states.clear(); }
  DDSurfaceState* Find(const CMemorySurface* surface);
  // The surfaces in the order they were made, for a walk that may add or
  // remove surfaces.
  std::vector<CMemorySurface*> List() const;

 private:
  std::vector<std::unique_ptr<DDSurfaceState>> m_states;
};
