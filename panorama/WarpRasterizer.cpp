/*
 * Chooses the routines that draw warped panorama faces and fills the global RasterState and
 * WarpState records those routines work from. A processor class, the bound surfaces and the mode
 * word together select a row of a table, which names the setup, edge walker and span routines. Set
 * the class before binding textures, because the coordinate scales are worked out at binding.
 * BeginFrame then fetches the target's pixel pointers and SelectRoutine installs the routines. The
 * records are global, so a second rasterizer would overwrite the first one's bindings.
 */
#include "panorama/WarpRasterizer.h"

#include <bit>
#include <cmath>

#include "base/Processor.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "panorama/WarpRoutines.h"
#include "panorama/WarpState.h"
#include "panorama/WarpVariants.h"
#include "raster/RasterState.h"

namespace {

constexpr uint32_t kCpuFpu = 0x1;
constexpr uint32_t kCpuCmov = 0x8000;

// The capability bits that take part in the choice; the others are masked off before a key is
// compared. The true-colour key is the 16-bit key with bit 0x4000 added.
constexpr uint32_t kKeyMask = 0xE03E;
constexpr uint32_t kKey16 = 0x0028;
constexpr uint32_t kKeyTrueColour = 0x4028;
constexpr uint32_t kKeyDepth = 0x2006;

// Texels in 24.8 fixed point for the portable routines.
constexpr float kReferenceScale = 256.0f;
constexpr float kWordScale = 2097152.0f;

// Rounds down to whole bytes: 16, 24 and 32 stay as they are, while 15 becomes 8.
uint32_t TruncatedDepth(const CSurface& surface) { return surface.format.bitsPerPixel & ~7u; }

void SetBoth(uint32_t (&words)[2], uint32_t first, uint32_t second) {
  words[0] = first;
  words[1] = second;
}

enum Need : uint8_t { ANY, YES, NO };

// YES wants the condition true, NO wants it false, and ANY accepts both.
bool Meets(Need need, bool value) { return need == ANY || (need == YES) == value; }

// One row of the routine table: what a class draws a key with under a
// condition on the mode word and the bound surfaces.
struct WarpRow {
  uint32_t warpClass;
  uint32_t key;
  Need bilinear, dest32, z32, copy;
  RasterRoutine setup, walker, maskedWalker, span;
  const char* name;
};

// Order matters, as the first fitting row wins: within a class and key, rows with stricter
// conditions must stand before the ANY rows. For class 1 in true colour, a bilinear draw to a
// 24-bit target fails the first row on dest32 and takes the second, warp24BFC. A null masked
// walker means the plain one serves even under a tile mask.
constexpr WarpRow kWarpRows[] = {
    {1, kKey16, YES, ANY, ANY, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpan16BilinearC, "warpC"},
    {1, kKey16, ANY, ANY, ANY, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpan16C, "warpC"},
    {1, kKeyTrueColour, YES, YES, ANY, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpan32BilinearC, "warp32BFC"},
    {1, kKeyTrueColour, YES, ANY, ANY, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpan24BilinearC, "warp24BFC"},
    {1, kKeyTrueColour, ANY, YES, ANY, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpan32C, "warp32C"},
    {1, kKeyTrueColour, ANY, ANY, ANY, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpan24C, "warp24C"},
    {1, kKeyDepth, ANY, ANY, YES, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpanZ32C, "warpZC"},
    {1, kKeyDepth, ANY, ANY, ANY, ANY, WarpSetupC, WarpWalkC, nullptr, WarpSpanZ16C, "warpZC"},
    {2, kKey16, ANY, ANY, ANY, ANY, WarpSetupX87, WarpWalkX87, nullptr, WarpSpan16P5, "warpP5"},
    {4, kKey16, ANY, ANY, ANY, ANY, WarpSetupX87, WarpWalkX87, nullptr, WarpSpan16MMX, "warpMMX"},
    {4, kKeyDepth, ANY, ANY, YES, ANY, WarpSetupX87, WarpWalkX87, WarpWalkX87Masked, WarpSpanZ32MMX, "warpZMMX"},
    {4, kKeyDepth, ANY, ANY, ANY, ANY, WarpSetupX87, WarpWalkX87, WarpWalkX87Masked, WarpSpanZ16MMX, "warpZMMX"},
    {8, kKey16, YES, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan16BilinearMMX, "warp16BFPII"},
    {8, kKey16, ANY, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan16MMX, "warp16PII"},
    {8, kKeyTrueColour, YES, YES, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan32BilinearMMX, "warp32BFPII"},
    {8, kKeyTrueColour, YES, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan24BilinearMMX, "warp24BFPII"},
    {8, kKeyTrueColour, ANY, YES, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan32MMX, "warp32PII"},
    {8, kKeyTrueColour, ANY, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan24MMX, "warp24PII"},
    {8, kKeyDepth, ANY, ANY, YES, YES, WarpSetupPII, WarpWalkPII, WarpWalkPIIMasked, WarpSpanZ32CopyMMX, "warpZPII"},
    {8, kKeyDepth, ANY, ANY, YES, ANY, WarpSetupPII, WarpWalkPII, WarpWalkPIIMasked, WarpSpanZ32MMX, "warpZPII"},
    {8, kKeyDepth, ANY, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, WarpWalkPIIMasked, WarpSpanZ16MMX, "warpZPII"},
    {16, kKey16, ANY, ANY, ANY, ANY, WarpSetupK63D, WarpWalkK63D, nullptr, WarpSpan16K63D, "warpK63D"},
    {16, kKeyTrueColour, ANY, YES, ANY, ANY, WarpSetupK63D, WarpWalkK63D, nullptr, WarpSpan32K63D, "warp32K63D"},
    {16, kKeyTrueColour, ANY, ANY, ANY, ANY, WarpSetupK63D, WarpWalkK63D, nullptr, WarpSpan24K63D, "warp24K63D"},
    {16, kKeyDepth, ANY, ANY, YES, ANY, WarpSetupK63D, WarpWalkK63D, WarpWalkK63DMasked, WarpSpanZ32K63D, "warpZK63D"},
    {16, kKeyDepth, ANY, ANY, ANY, ANY, WarpSetupK63D, WarpWalkK63D, WarpWalkK63DMasked, WarpSpanZ16K63D, "warpZK63D"},
    {64, kKey16, YES, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan16BilinearMMX, "warpBFPII(OnK7)"},
    {64, kKeyTrueColour, YES, YES, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan32BilinearMMX, "warp32BFPII"},
    {64, kKeyTrueColour, YES, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan24BilinearMMX, "warp24BFPII"},
    {128, kKey16, YES, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan16BilinearMMX, "warpBFPII"},
    {128, kKey16, ANY, ANY, ANY, ANY, WarpSetupPII, WarpWalkPII, nullptr, WarpSpan16MMX, "warpPII"},
    {128, kKeyDepth, ANY, ANY, NO, ANY, WarpSetupPII, WarpWalkPII, WarpWalkPIIMasked, WarpSpanZ16SSE2, "warpZPIV"},
};

// Where a class's own rows end, the rows of the class it shares the rest
// with. MMX processors without CMOV have no true-colour rows of their own:
// their 2^21 texture scale fits only the 10.6 spans, so they take the PII
// family's rather than drawing nothing.
uint32_t SharedClass(uint32_t warpClass) {
  switch (warpClass) {
    case WARP_CLASS_FPU:
      return WARP_CLASS_C;
    case WARP_CLASS_MMX:
    case WARP_CLASS_PIV:
      return WARP_CLASS_PII;
    case WARP_CLASS_K7:
      return WARP_CLASS_K63D;
    default:
      return 0;
  }
}

// What a draw asks of the table, each flag being matched against the Need of the same name in a
// row.
struct WarpQuery {
  uint32_t key;
  bool bilinear, dest32, z32, copy;
};

// Searches a class completely before going on to the class it shares rows with, so a class's own
// row beats a shared one even if the shared one fits more closely. A 32-bit Z buffer on class 128
// fails that class's only depth row, which wants z32 false, and ends at a class 8 row. Returns
// null when the chain runs out.
const WarpRow* FindRow(uint32_t warpClass, const WarpQuery& q) {
  for (uint32_t c = warpClass; c != 0; c = SharedClass(c))
    for (const WarpRow& row : kWarpRows)
      if (row.warpClass == c && row.key == q.key && Meets(row.bilinear, q.bilinear) && Meets(row.dest32, q.dest32) &&
          Meets(row.z32, q.z32) && Meets(row.copy, q.copy))
        return &row;
  return nullptr;
}

// Classes whose routines read texels in 24.8 fixed point; all others step
// 10.6 words, 2^21 per texel for faces.
bool UsesReferenceScale(uint32_t warpClass) { return warpClass == WARP_CLASS_C || warpClass == WARP_CLASS_FPU; }

}  // namespace

// The order of the tests decides: 3DNow! is looked at first, so a processor with both 3DNow! and
// SSE2 is K7 or K63D and not PIV. SSE2 counts only together with MMX and CMOV; MMX without CMOV is
// the plain MMX class whatever else is present.
uint32_t WarpClassOf(uint32_t features) {
  const bool now3d = (features & kCpu3dNow) != 0;
  const bool cmov = (features & kCpuCmov) != 0;
  const bool mmx = (features & kCpuMmx) != 0;
  const bool sse2 = (features & kCpuSse2) != 0;
  if (now3d) return cmov ? WARP_CLASS_K7 : WARP_CLASS_K63D;
  if (mmx && cmov) return sse2 ? WARP_CLASS_PIV : WARP_CLASS_PII;
  if (mmx) return WARP_CLASS_MMX;
  return (features & kCpuFpu) != 0 ? WARP_CLASS_FPU : WARP_CLASS_C;
}

CWarpRasterizer::CWarpRasterizer() {
  // RasterState outlives a rasterizer and may still hold an earlier one's choice. An index of all
  // ones cannot match, because the low byte of m_index is a processor class and none is 0xFF.
  RasterState.cachedFlags = 0xFFFFFFFF;
  RasterState.cachedIndex = 0xFFFFFFFF;
  // The class the processor identification gives. On x86-64 that is the PIV
  // class (or PII), whose word spans beat the portable family in every case
  // of bench_panorama on the reference machine (medians of 9 interleaved
  // runs, ms per frame, variant against portable): 1024x768 at 16 bits
  // 0.86/1.03 along an axis and 1.08/1.52 into a corner, at 32 bits
  // 1.03/1.04 and 1.56/1.61; 1280x1024 at 16 bits 1.74/2.30 and 1.58/2.03,
  // at 32 bits 1.54/1.82 and 2.32/2.74.
  SetProcessorClass(CpuFeatures);
}

// Replaces the low byte of the index and keeps the upper bits. Scales and shifts already written
// by SetTexture or SetDepthTexture still suit the old class, so textures have to be bound again
// after a change.
void CWarpRasterizer::SetProcessorClass(uint32_t cpuFeatures) {
  m_index = (m_index & ~0xFFu) | WarpClassOf(cpuFeatures);
}

// Pixel pointers and pitches are read here and not when surfaces are bound, so the surfaces must
// have valid pixels by now, and a target bound later in the frame is not picked up. With no
// destination or Z buffer bound, the matching words keep their former values.
void CWarpRasterizer::BeginFrame() {
  m_inFrame = true;
  RasterStateRecord& s = RasterState;
  if (CSurface* dest = s.destSurface; dest != nullptr && (m_capabilities & WARP_DESTINATION) != 0) {
    s.destPitchBytes = int32_t(dest->RowBytes());
    s.destPixels = static_cast<uint8_t*>(dest->pixels);
  }
  if (m_zSurface != nullptr) {
    s.zPitchBytes = int32_t(m_zSurface->RowBytes());
    s.zPixels = static_cast<uint8_t*>(m_zSurface->pixels);
  }
}

// Replaces a tile mask as well as an earlier rectangle: of SetClipRect and SetTileMask, the last
// call holds.
void CWarpRasterizer::SetClipRect(const CRect& rect) {
  m_clipRect = rect;
  m_tileMaskOn = false;
  WriteRasterClip(rect);
}

// The mask is copied because WarpState keeps a bare pointer to its rows: it points into
// m_tileMask, so the caller may clear or change its own mask afterwards. The pointer holds until
// the next SetTileMask or the end of this rasterizer. The clip rectangle shrinks to the mask's
// bounds.
void CWarpRasterizer::SetTileMask(const CTileMask& mask) {
  m_tileMask = mask;
  m_tileMaskOn = true;
  WriteRasterClip(CRect(mask.GetLeftX(), mask.GetFirstRow(), mask.GetRightX(), mask.GetLastRow()));
  WarpStateRecord& warp = WarpState;
  const uint32_t tile = m_tileMask.GetTileWidth();
  warp.tileRows = m_tileMask.Rows().data();
  warp.tileHalfWidth = int32_t(CTileMask::kColumns * tile / 2);
  // Shift and alignment stand in for division, so the tile width must be a power of two. A width
  // of 16 gives a half width of 64 * 16 / 2 = 512, a shift of 4 and an alignment mask of
  // 0xFFFFFFF0.
  warp.tileShift = int32_t(std::bit_width(tile) - 1);
  warp.tileAlignMask = ~(tile - 1);
}

void CWarpRasterizer::SetDestination(CSurface* surface) {
  RasterState.destSurface = surface;
  if (surface == nullptr) {
    m_capabilities &= ~WARP_DESTINATION;
    return;
  }
  m_capabilities |= WARP_DESTINATION;
  WarpStateRecord& warp = WarpState;
  const CPixelFormat& format = surface->format;
  switch (format.bitsPerPixel) {
    case 8:
      SetDestinationCode(WARP_DEST_8);
      break;
    case 16:
      // A 16-bit format other than 5-6-5 is drawn as 5-5-5.
      SetDestinationCode(format == CPixelFormat(PIXEL_R5G6B5) ? WARP_DEST_565 : WARP_DEST_555);
      // Each mask is doubled to cover two pixels in a word: in 5-6-5, blue 0x001F becomes
      // 0x001F001F and green 0x07E0 becomes 0x07E007E0.
      SetBoth(warp.channelPairMask, format.blueMask | format.blueMask << 16, format.greenMask | format.greenMask << 16);
      // At this depth the word holds a bit count and not a mask: green plus blue bits, 6 + 5 = 11
      // for 5-6-5, which is the bit where red starts.
      SetBoth(warp.channelByteMask, uint32_t(MaskBitCount(format.greenMask) + MaskBitCount(format.blueMask)), 0);
      break;
    case 24:
      SetDestinationCode(WARP_DEST_24);
      // Keeps bytes 0 and 2 of a pixel, leaving a free byte above each of the two channels.
      SetBoth(warp.channelPairMask, 0x00FF00FF, 0x00FF00FF);
      break;
    case 32:
      SetDestinationCode(WARP_DEST_32);
      SetBoth(warp.channelPairMask, 0x00FF00FF, 0x00FF00FF);
      break;
    default:
      break;
  }
}

CSurface* CWarpRasterizer::GetDestination() const { return RasterState.destSurface; }

// Only notes the surface and its capability bits, which steer the choice of row; its pixels and
// pitch reach RasterState in BeginFrame.
void CWarpRasterizer::SetZBuffer(CSurface* surface) {
  m_zSurface = surface;
  if (surface != nullptr)
    m_capabilities |= RASTER_DEPTH | RASTER_ZBUFFER;
  else
    m_capabilities &= ~(RASTER_DEPTH | RASTER_ZBUFFER);
}

// The texture and the depth texture share their size and pitch words: the
// last binding wins.
void CWarpRasterizer::WriteTextureGeometry(const CSurface& surface) {
  WarpStateRecord& warp = WarpState;
  warp.texturePitch = surface.pitch;
  warp.textureWidth = int32_t(surface.width);
  warp.textureHeight = int32_t(surface.height);
  // Packs the pitch above a 1, so that multiplying a (u, v) pair of words by it and adding gives u
  // + v * pitch. A pitch of 1024 becomes 0x04000001. The pitch has to fit in 16 bits, as the shift
  // drops anything higher.
  SetBoth(warp.pitchWords, uint32_t(surface.pitch) << 16 | 1, uint32_t(surface.pitch) << 16 | 1);
}

// Also overwrites the scales and, for the word classes, the coordinate shift that SetDepthTexture
// writes, so bind last the texture that is to be drawn. Unbinding clears only the RASTER_TEXTURE
// bit among the capabilities and leaves the WarpState words alone.
void CWarpRasterizer::SetTexture(CSurface* surface) {
  m_texture = surface;
  if (surface == nullptr) {
    m_capabilities &= ~RASTER_TEXTURE;
    return;
  }
  m_capabilities |= RASTER_TEXTURE;
  if (TruncatedDepth(*surface) > 16)
    m_capabilities |= RASTER_TEXTURE32;
  else
    m_capabilities &= ~RASTER_TEXTURE32;
  WarpStateRecord& warp = WarpState;
  WriteTextureGeometry(*surface);
  warp.texturePixels = surface->pixels;
  warp.lastRowOffset = (int32_t(surface->height) - 1) * surface->pitch;
  // The scale has to suit the spans of the class: a 512-texel width gives 131072 in 24.8 fixed
  // point, but 2^30 for the word routines.
  const float scale = UsesReferenceScale(GetProcessorClass()) ? kReferenceScale : kWordScale;
  warp.uScale = float(surface->width) * scale;
  warp.vScale = float(surface->height) * scale;
  if (!UsesReferenceScale(GetProcessorClass())) SetBoth(warp.coordShift, 6, 0);
}

void CWarpRasterizer::SetDepthTexture(CSurface* surface) {
  m_depthTexture = surface;
  // Both depth bits go first, so that rebinding from a 16-bit to a 32-bit depth texture does not
  // leave the two set together.
  m_capabilities &= ~(RASTER_DEPTHTEXTURE | RASTER_DEPTH32TEXTURE);
  if (surface == nullptr) return;
  m_capabilities |= TruncatedDepth(*surface) == 16 ? RASTER_DEPTHTEXTURE : RASTER_DEPTH32TEXTURE;
  WarpStateRecord& warp = WarpState;
  WriteTextureGeometry(*surface);
  warp.depthTexturePixels = surface->pixels;
  if (UsesReferenceScale(GetProcessorClass())) {
    warp.uScale = float(surface->width) * kReferenceScale;
    warp.vScale = float(surface->height) * kReferenceScale;
  } else {
    // The whole depth texture spans the 16-bit word.
    const int widthBits = std::bit_width(surface->width - 1), heightBits = std::bit_width(surface->height - 1);
    // Scaling by the bits the size needs brings a power-of-two side to 2^31: 512 needs 9 bits and
    // gives 512 * 2^22. A side of 768 needs 10 and gives 768 * 2^21, three quarters of that.
    warp.uScale = std::ldexp(float(surface->width), 31 - widthBits);
    warp.vScale = std::ldexp(float(surface->height), 31 - heightBits);
    // The shift follows the width: 512 gives 16 - 9 = 7, and 1024 gives 6, the same as
    // SetTexture's fixed shift.
    SetBoth(warp.coordShift, uint32_t(16 - widthBits), 0);
  }
}

// Relies on the surfaces, class and tile mask set beforehand, since they decide the row as much as
// the mode does.
void CWarpRasterizer::SelectRoutine(uint32_t mode) {
  RasterStateRecord& s = RasterState;
  if (mode == s.cachedFlags && m_index == s.cachedIndex) return;
  // An unbound destination or Z buffer counts as not 32 bits deep.
  const bool dest32 = s.destSurface != nullptr && s.destSurface->format.bitsPerPixel == 32;
  const bool z32 = m_zSurface != nullptr && m_zSurface->format.bitsPerPixel == 32;
  const WarpQuery query{m_capabilities & kKeyMask, (mode & WARP_MODE_BILINEAR) != 0, dest32, z32,
                        (mode & WARP_MODE_COPY_DEPTH) != 0};
  const WarpRow* row = FindRow(GetProcessorClass(), query);
  if (row == nullptr) {
    // A null setup routine is the only sign that no row fits; the walker, span and name keep their
    // earlier values, so test setupRoutine before using them.
    s.setupRoutine = nullptr;
    return;
  }
  s.setupRoutine = row->setup;
  // Without a masked walker in the row the plain one is used, and the mask then limits drawing
  // only through the clip rectangle written by SetTileMask.
  s.edgeWalkerRoutine = m_tileMaskOn && row->maskedWalker != nullptr ? row->maskedWalker : row->walker;
  s.spanRoutine = row->span;
  s.routineName = row->name;
  s.cachedFlags = m_capabilities;
  s.cachedIndex = m_index;
}
