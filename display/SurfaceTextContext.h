#pragma once

#include "display/Surface.h"
#include "platform/text/TextContext.h"

// The text device of a surface: while it lives, the surface is locked for
// writing (unless its user already holds a lock) and text lands in its
// pixels. Formats text cannot be blended into (palettes, compressed) measure
// but draw nothing.
class CSurfaceTextContext {
 public:
  explicit CSurfaceTextContext(CSurface& surface);
  CSurfaceTextContext(const CSurfaceTextContext&) = delete;
  CSurfaceTextContext& operator=(const CSurfaceTextContext&) = delete;

  plat::CTextContext* Get() { return &m_context; }

 private:
  CSurfaceLock m_lock;
  plat::CTextContext m_context;
};
