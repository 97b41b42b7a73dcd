#include "display/ColorFilter.h"

#include <algorithm>
#include <cstring>

#include "display/Blit.h"
#include "display/PixelRows.h"

namespace {

// The 16-bit layout the blend is set up for: 16 (5-6-5) or 15 (5-5-5).
int& BlendLayout() {
  static int kind = 16;
  return kind;
}

int BlendKind(const CPixelFormat& format) { return format.greenMask == 0x03E0 ? 15 : 16; }

// Runs `row` over each row of a block whose pitch is in pixels.
template <int Bytes, class Row>
void ForEachRow(void* pixels, int height, int pitch, const Row& row) {
  uint8_t* start = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < height; ++y, start += static_cast<ptrdiff_t>(pitch) * Bytes) row(start);
}

}  // namespace

// The tables of a per-pixel look-up gave, for each channel, its value plus
// the component, clamped at the channel's maximum; that sum is now worked out
// in 16-bit lanes, so only the layout remains to be chosen.
void BuildBlendTables(int kind) {
  if (kind == 16 || kind == 15) BlendLayout() = kind;
}

void AddColor32(void* pixels, int r, int g, int b, int width, int height, int pitch) {
  const uint32_t add = static_cast<uint32_t>(b & 31) << 3 | static_cast<uint32_t>(g & 31) << 11 |
                       static_cast<uint32_t>(r & 31) << 19;
  const auto addRow = PixelRows().add32;
  ForEachRow<4>(pixels, height, pitch, [&](uint8_t* row) { addRow(row, width, add); });
}

void AddColor16(void* pixels, int r, int g, int b, int width, int height, int pitch) {
  const auto addRow = BlendLayout() == 16 ? PixelRows().add565 : PixelRows().add555;
  ForEachRow<2>(pixels, height, pitch, [&](uint8_t* row) { addRow(row, width, r, g, b); });
}

bool CColorFilter::Create(const unsigned* argb) {
  Release();
  m_colour = *argb;
  if (m_screen.IsHardware()) return true;
  if (MakeWorkSurface()) BuildBlendTables(BlendKind(m_work.format));
  return true;
}

bool CColorFilter::MakeWorkSurface() {
  const CSurface* back = m_screen.BackSurface();
  if (back == nullptr) return false;
  return m_work.Create(back->width, back->height, back->format);
}

void CColorFilter::Apply() {
  if (m_screen.IsHardware()) {
    if (m_work.pitch != 0) m_work.Release();
    m_screen.DrawAdditiveQuad(m_colour);
    return;
  }
  CSurface* back = m_screen.BackSurface();
  if (back == nullptr) return;
  const uint32_t bits = back->format.bitsPerPixel & ~7u;
  if (bits != 16 && bits != 32) return;
  {
    // Copying the frame out and back would cost twice the tint itself.
    CSurfaceLock lock(*back, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
    if (!back->IsEmpty()) {
      Tint(*back, static_cast<int>(back->width), static_cast<int>(back->height));
      return;
    }
  }
  // The work surface mirrors the back buffer: one made for another mode (a
  // display reset without Release and Create) would be tinted in the wrong
  // layout, or past its end.
  const bool mirrors = m_work.pitch != 0 && m_work.width == back->width && m_work.height == back->height &&
                       m_work.format == back->format;
  if (!mirrors && !MakeWorkSurface()) return;
  CopySurface(m_work, *back);
  CSurfaceLock lock(m_work, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  Tint(m_work, static_cast<int>(std::min(back->width, m_work.width)),
       static_cast<int>(std::min(back->height, m_work.height)));
  lock.Unlock();
  CopySurface(*back, m_work);
}

void CColorFilter::Tint(CSurface& surface, int width, int height) const {
  const int r = static_cast<int>((m_colour >> 16 & 0xFF) >> 3);
  const int g = static_cast<int>((m_colour >> 8 & 0xFF) >> 3);
  const int b = static_cast<int>((m_colour & 0xFF) >> 3);
  if ((surface.format.bitsPerPixel & ~7u) == 32) {
    AddColor32(surface.pixels, r, g, b, width, height, surface.pitch);
    return;
  }
  // The blend layout is shared, and the surface may have appeared after
  // Create (no back buffer yet at the time): blending in the other 16-bit
  // layout would wreck the frame.
  BuildBlendTables(BlendKind(surface.format));
  AddColor16(surface.pixels, r, g, b, width, height, surface.pitch);
}
