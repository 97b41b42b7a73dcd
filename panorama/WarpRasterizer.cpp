#include "panorama/WarpRasterizer.h"

#include <bit>

#include "core/Processor.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "panorama/WarpRoutines.h"
#include "panorama/WarpState.h"
#include "raster/RasterState.h"

namespace {

constexpr uint32_t kCpuFpu = 0x1;
constexpr uint32_t kCpuCmov = 0x8000;

constexpr uint32_t kKeyMask = 0xE03E;
constexpr uint32_t kKey16 = 0x0028;
constexpr uint32_t kKeyTrueColour = 0x4028;
constexpr uint32_t kKeyDepth = 0x2006;

// Texels in 24.8 fixed point for the portable routines.
constexpr float kReferenceScale = 256.0f;

uint32_t TruncatedDepth(const CSurface& surface) { return surface.format.bitsPerPixel & ~7u; }

void SetBoth(uint32_t (&words)[2], uint32_t first, uint32_t second) {
  words[0] = first;
  words[1] = second;
}

struct WarpRoutines {
  RasterRoutine span;
  const char* name;
};

// The portable family. Every processor class draws with it until variants
// of its own exist; they are to compute the same pixels.
bool ChooseReference(uint32_t key, uint32_t mode, bool dest32, bool z32, WarpRoutines& out) {
  const bool bilinear = (mode & WARP_MODE_BILINEAR) != 0;
  switch (key) {
    case kKey16:
      out = {bilinear ? WarpSpan16BilinearC : WarpSpan16C, "warpC"};
      return true;
    case kKeyTrueColour:
      if (bilinear)
        out = dest32 ? WarpRoutines{WarpSpan32BilinearC, "warp32BFC"} : WarpRoutines{WarpSpan24BilinearC, "warp24BFC"};
      else
        out = dest32 ? WarpRoutines{WarpSpan32C, "warp32C"} : WarpRoutines{WarpSpan24C, "warp24C"};
      return true;
    case kKeyDepth:
      out = {z32 ? WarpSpanZ32C : WarpSpanZ16C, "warpZC"};
      return true;
    default:
      return false;
  }
}

}  // namespace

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
  RasterState.cachedFlags = 0xFFFFFFFF;
  RasterState.cachedIndex = 0xFFFFFFFF;
  SetProcessorClass(CpuFeatures);
}

void CWarpRasterizer::SetProcessorClass(uint32_t cpuFeatures) {
  m_index = (m_index & ~0xFFu) | WarpClassOf(cpuFeatures);
}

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

void CWarpRasterizer::SetClipRect(const CRect& rect) {
  m_clipRect = rect;
  m_tileMaskOn = false;
  WriteRasterClip(rect);
}

void CWarpRasterizer::SetTileMask(const CTileMask& mask) {
  m_tileMask = mask;
  m_tileMaskOn = true;
  WriteRasterClip(CRect(mask.GetLeftX(), mask.GetFirstRow(), mask.GetRightX(), mask.GetLastRow()));
  WarpStateRecord& warp = WarpState;
  const uint32_t tile = m_tileMask.GetTileWidth();
  warp.tileRows = m_tileMask.Rows().data();
  warp.tileHalfWidth = int32_t(CTileMask::kColumns * tile / 2);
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
      SetDestinationCode(format == CPixelFormat(PIXEL_R5G6B5) ? WARP_DEST_565 : WARP_DEST_555);
      SetBoth(warp.channelPairMask, format.blueMask | format.blueMask << 16, format.greenMask | format.greenMask << 16);
      SetBoth(warp.channelByteMask, uint32_t(MaskBitCount(format.greenMask) + MaskBitCount(format.blueMask)), 0);
      break;
    case 24:
      SetDestinationCode(WARP_DEST_24);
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

void CWarpRasterizer::SetZBuffer(CSurface* surface) {
  m_zSurface = surface;
  if (surface != nullptr)
    m_capabilities |= RASTER_DEPTH | RASTER_ZBUFFER;
  else
    m_capabilities &= ~(RASTER_DEPTH | RASTER_ZBUFFER);
}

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
  warp.texturePitch = surface->pitch;
  warp.textureWidth = int32_t(surface->width);
  warp.textureHeight = int32_t(surface->height);
  warp.texturePixels = surface->pixels;
  warp.lastRowOffset = (int32_t(surface->height) - 1) * surface->pitch;
  warp.uScale = float(surface->width) * kReferenceScale;
  warp.vScale = float(surface->height) * kReferenceScale;
  SetBoth(warp.pitchWords, uint32_t(surface->pitch) << 16 | 1, uint32_t(surface->pitch) << 16 | 1);
}

void CWarpRasterizer::SetDepthTexture(CSurface* surface) {
  m_depthTexture = surface;
  m_capabilities &= ~(RASTER_DEPTHTEXTURE | RASTER_DEPTH32TEXTURE);
  if (surface == nullptr) return;
  m_capabilities |= TruncatedDepth(*surface) == 16 ? RASTER_DEPTHTEXTURE : RASTER_DEPTH32TEXTURE;
  WarpStateRecord& warp = WarpState;
  warp.texturePitch = surface->pitch;
  warp.textureWidth = int32_t(surface->width);
  warp.textureHeight = int32_t(surface->height);
  warp.depthTexturePixels = surface->pixels;
  warp.uScale = float(surface->width) * kReferenceScale;
  warp.vScale = float(surface->height) * kReferenceScale;
  SetBoth(warp.pitchWords, uint32_t(surface->pitch) << 16 | 1, uint32_t(surface->pitch) << 16 | 1);
}

void CWarpRasterizer::SelectRoutine(uint32_t mode) {
  RasterStateRecord& s = RasterState;
  if (mode == s.cachedFlags && m_index == s.cachedIndex) return;
  const bool dest32 = s.destSurface != nullptr && s.destSurface->format.bitsPerPixel == 32;
  const bool z32 = m_zSurface != nullptr && m_zSurface->format.bitsPerPixel == 32;
  WarpRoutines chosen{};
  if (!ChooseReference(m_capabilities & kKeyMask, mode, dest32, z32, chosen)) {
    s.setupRoutine = nullptr;
    return;
  }
  s.setupRoutine = WarpSetupC;
  s.edgeWalkerRoutine = WarpWalkC;
  s.spanRoutine = chosen.span;
  s.routineName = chosen.name;
  s.cachedFlags = m_capabilities;
  s.cachedIndex = m_index;
}
