#include "display/ColorFilter.h"

#include <algorithm>
#include <cstring>

#include "display/Blit.h"

namespace {

// Rows are 5-bit colour components, columns a byte of the pixel; the sum of
// the three look-ups is the tinted pixel.
struct CBlendTables {
  uint32_t blue[32][256];
  uint32_t green[32][256];
  uint32_t red[32][256];
};

CBlendTables& Tables() {
  static CBlendTables tables{};
  return tables;
}

// The kind the tables hold now (16 or 15), 0 before the first build.
int& BuiltKind() {
  static int kind = 0;
  return kind;
}

int BlendKind(const CPixelFormat& format) { return format.greenMask == 0x03E0 ? 15 : 16; }

}  // namespace

void BuildBlendTables(int kind) {
  if (kind != 16 && kind != 15) return;
  const bool sixBitGreen = kind == 16;
  const uint32_t greenMax = sixBitGreen ? 63 : 31;
  const int greenShift = sixBitGreen ? 1 : 0;
  const int redFrom = sixBitGreen ? 3 : 2;
  const int redTo = sixBitGreen ? 11 : 10;
  CBlendTables& tables = Tables();
  BuiltKind() = kind;
  for (uint32_t i = 0; i < 32; ++i) {
    for (uint32_t j = 0; j < 256; ++j) {
      tables.blue[i][j] = std::min<uint32_t>(31, (j & 31) + i);
      tables.green[i][j] = std::min<uint32_t>(greenMax, (j & greenMax) + (i << greenShift)) << 5;
      tables.red[i][j] = std::min<uint32_t>(31, ((j >> redFrom) & 31) + i) << redTo;
    }
  }
}

void AddColor32(void* pixels, int r, int g, int b, int width, int height, int pitch) {
  const uint32_t add = static_cast<uint32_t>(b & 31) << 3 | static_cast<uint32_t>(g & 31) << 11 |
                       static_cast<uint32_t>(r & 31) << 19;
  uint8_t* row = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < height; ++y, row += static_cast<ptrdiff_t>(pitch) * 4) {
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      // Four saturating byte adds in one word: add the low seven bits, fix
      // the top bit, then force every byte that carried out to 0xFF.
      const uint32_t low = (p & 0x7F7F7F7F) + (add & 0x7F7F7F7F);
      const uint32_t sum = low ^ ((p ^ add) & 0x80808080);
      const uint32_t carry = ((p & add) | ((p | add) & ~sum)) & 0x80808080;
      const uint32_t tinted = sum | ((carry >> 7) * 0xFF);
      std::memcpy(row + 4 * x, &tinted, 4);
    }
  }
}

void AddColor16(void* pixels, int r, int g, int b, int width, int height, int pitch) {
  const CBlendTables& tables = Tables();
  const uint32_t* blue = tables.blue[b & 31];
  const uint32_t* green = tables.green[g & 31];
  const uint32_t* red = tables.red[r & 31];
  uint8_t* row = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < height; ++y, row += static_cast<ptrdiff_t>(pitch) * 2) {
    for (int x = 0; x < width; ++x) {
      uint16_t p;
      std::memcpy(&p, row + 2 * x, 2);
      const uint16_t tinted = static_cast<uint16_t>(blue[p & 0xFF] + red[p >> 8] + green[(p >> 5) & 0xFF]);
      std::memcpy(row + 2 * x, &tinted, 2);
    }
  }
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
  // The work surface mirrors the back buffer: one made for another mode (a
  // display reset without Release and Create) would be tinted in the wrong
  // layout, or past its end.
  const bool mirrors = m_work.pitch != 0 && m_work.width == back->width && m_work.height == back->height &&
                       m_work.format == back->format;
  if (!mirrors && !MakeWorkSurface()) return;
  const uint32_t bits = back->format.bitsPerPixel & ~7u;
  if (bits != 16 && bits != 32) return;

  CopySurface(m_work, *back);
  CSurfaceLock lock(m_work, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  const int r = static_cast<int>((m_colour >> 16 & 0xFF) >> 3);
  const int g = static_cast<int>((m_colour >> 8 & 0xFF) >> 3);
  const int b = static_cast<int>((m_colour & 0xFF) >> 3);
  const int width = static_cast<int>(std::min(back->width, m_work.width));
  const int height = static_cast<int>(std::min(back->height, m_work.height));
  // The work surface may have been made here rather than in Create (no back
  // buffer yet at the time), and the tables are shared: tinting through
  // tables of the other 16-bit layout, or none, would wreck the frame.
  const int kind = BlendKind(m_work.format);
  if (bits == 16 && BuiltKind() != kind) BuildBlendTables(kind);
  if (bits == 16)
    AddColor16(m_work.pixels, r, g, b, width, height, m_work.pitch);
  else
    AddColor32(m_work.pixels, r, g, b, width, height, m_work.pitch);
  lock.Unlock();
  CopySurface(*back, m_work);
}
