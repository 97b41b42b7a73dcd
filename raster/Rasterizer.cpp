#include "raster/Rasterizer.h"

#include <cmath>

#include "base/Processor.h"
#include "display/Surface.h"

namespace {

// The light tables, 32 levels of 256 entries, start 0x600 bytes into a
// palette block, at entry 768.
constexpr size_t kLightTablesStart = 768;
constexpr size_t kLightTablesEnd = kLightTablesStart + 32 * 256;

// Whether the palette block is large enough to carry its light tables: a
// plain palette of 256 entries is not.
bool HoldsLightTables(const CSurface& palette) {
  const size_t bytes = size_t{palette.width} * palette.height * static_cast<size_t>(palette.BytesPerPixel());
  return palette.pixels != nullptr && bytes >= kLightTablesEnd * sizeof(uint16_t);
}

// A shaded palettized row reads the palette's light tables, and the
// palettized rows blend a plain variable transparency only shaded: a palette
// without light tables is drawn unshaded, and without that blend.
uint32_t WithoutLightTables(uint32_t want) {
  want &= ~RASTER_GOURAUDMONO;
  if (!(want & (RASTER_ADD | RASTER_SRCSUBDEST | RASTER_DESTSUBSRC))) want &= ~RASTER_VAR;
  return want;
}

const RasterRoutineEntry* const kTableEnd = RasterRoutineTable + kRasterRoutineCount;

// Request bits that only the surfaces can provide: depth, z surface,
// texture kinds, palette, and the bit no setter ever gives.
constexpr uint32_t kCapabilityBits = 0xe03e;
// The z-format bits and those next to them: a z request naming none of them
// gets the rasterizer's z mode.
constexpr uint32_t kZFormatBits = 0x1fc6;
constexpr uint32_t kLinearExtent = 33;

// Base-2 logarithm rounded down; 0 for 0 and 1.
int FloorLog2(int64_t value) { return value > 1 ? 63 - __builtin_clzll(static_cast<uint64_t>(value)) : 0; }

void SetBoth(uint32_t (&words)[2], uint32_t value) { words[0] = words[1] = value; }

void PublishChannelMasks(uint32_t pair, uint32_t byte) {
  SetBoth(RasterState.channelPairMask, pair);
  SetBoth(RasterState.channelByteMask, byte);
}

void PublishSixteenBitMasks(uint32_t pair, uint32_t byte, uint32_t green, uint32_t greenCarry, uint32_t red,
                            uint32_t redCarry) {
  PublishChannelMasks(pair, byte);
  RasterState.greenMask = green;
  RasterState.greenCarryMask = greenCarry;
  RasterState.redMask = red;
  RasterState.redCarryMask = redCarry;
}

// Destination code of a surface's format, with its channel masks published;
// 0 for a depth no row can draw into.
uint32_t PublishDestinationFormat(const CPixelFormat& format) {
  switch (format.bitsPerPixel) {
    case 8: return DEST_8;
    case 16:
      if (format == CPixelFormat(PIXEL_R5G6B5)) {
        PublishSixteenBitMasks(0x07e0f81f, 0xf80000e0, 0x07e0, 0xfffff800, 0xf800, 0xffff0000);
        return DEST_565;
      }
      if (format == CPixelFormat(PIXEL_R5G5B5) || format == CPixelFormat(PIXEL_Z16)) {
        PublishSixteenBitMasks(0x03e07c1f, 0xfc0080e0, 0x03e0, 0xfffffc00, 0x7c00, 0xffff8000);
        return DEST_555;
      }
      return DEST_16OTHER;
    case 24: PublishChannelMasks(0x00ff00ff, 0xf80000e0); return DEST_24;
    case 32: PublishChannelMasks(0x00ff00ff, 0xf80000e0); return DEST_32;
    default: return 0;
  }
}

uint32_t TextureCapability(const CPixelFormat& format) {
  uint32_t bits = RASTER_TEXTURE;
  if (format == CPixelFormat(PIXEL_Z16)) bits = RASTER_DEPTHTEXTURE;
  if (format == CPixelFormat(PIXEL_Z32)) bits = RASTER_DEPTH32TEXTURE;
  if (format.BytesPerPixel() * 8 > 16) bits |= RASTER_TEXTURE32;
  return bits;
}

// The palettized spans of the processor rows find the palette block at a
// fixed distance in front of the texels; a texture laid out otherwise must be
// drawn by a row that reads the bound palette.
bool PaletteInFront(const RasterRoutineEntry& row) {
  constexpr uint32_t kProcessorClasses = CLASS_MMX | CLASS_PII | CLASS_PIII | CLASS_K63D;
  if (!(row.featureFlags & RASTER_PALETTE) || !(row.indexMask & kProcessorClasses)) return true;
  const RasterStateRecord& s = RasterState;
  const auto texels = reinterpret_cast<uintptr_t>(s.texturePixels);
  const auto palette = reinterpret_cast<uintptr_t>(s.paletteEntries);
  return palette != 0 && texels - palette == 17920;
}

uint32_t ProcessorClass(uint32_t features) {
  if (features & kCpu3dNow) return CLASS_K63D;
  if (features & kCpuMmx) {
    if (features & kCpuSse) return CLASS_PIII;
    return (features & 0x8000) ? CLASS_PII : CLASS_MMX;
  }
  return (features & 0x1) ? CLASS_FPU : CLASS_C;
}

}  // namespace

CRasterizer::CRasterizer() { BuildRowLookup(); }

void CRasterizer::BuildRowLookup() {
  m_capabilities = 0;
  m_index = 0;
  m_zMode = 0;
  RasterState.cachedFlags = 0xffffffff;
  RasterState.cachedIndex = 0xffffffff;
  for (const RasterRoutineEntry*& first : RasterState.firstRowByClass) first = kTableEnd;
  for (const RasterRoutineEntry& row : RasterRoutineTable) {
    const RasterRoutineEntry*& first = RasterState.firstRowByClass[row.indexMask & 0xff];
    if (first == kTableEnd) first = &row;
  }
  RasterState.firstRowByClass[0] = kTableEnd;
  SetProcessorClass(CpuFeatures);
  SelectRoutine(RASTER_WIREFRAME, (DEST_555 << 8) | CLASS_C);
}

void CRasterizer::SetProcessorClass(uint32_t cpuFeatures) {
  m_zMode = RASTER_Z32 | RASTER_ZBUFFER | RASTER_DEPTH;
  m_index = (m_index & ~0xffu) | ProcessorClass(cpuFeatures);
}

const RasterRoutineEntry* CRasterizer::FindRow(const RasterRoutineEntry* from, uint32_t want, uint32_t index) const {
  for (const RasterRoutineEntry* row = from; row < kTableEnd; ++row) {
    if ((row->featureFlags & ~RASTER_LINEAR_TWIN) == want && (row->indexMask & index) == index) return row;
  }
  return nullptr;
}

void CRasterizer::SelectRoutine(uint32_t flags, uint32_t index) {
  RasterStateRecord& s = RasterState;
  if (flags == s.cachedFlags && index == s.cachedIndex) return;
  m_requestFlags = flags;
  m_requestIndex = index;
  uint32_t want = flags & ~RASTER_LINEAR_TWIN;
  const uint32_t twinRequest = flags & RASTER_LINEAR_TWIN;
  if ((flags & kZFormatBits) == (RASTER_ZBUFFER | RASTER_DEPTH)) want |= m_zMode;
  if ((want & RASTER_PALETTE) && s.paletteLightTables == nullptr) want = WithoutLightTables(want);
  if (want & kCapabilityBits & ~m_capabilities) return Publish(RasterRoutineTable, flags, index);
  const RasterRoutineEntry* row = FindRow(s.firstRowByClass[index & 0xff], want, index);
  if (!row || !PaletteInFront(*row)) {
    // No routine of this processor class: the portable ones serve every machine.
    index = (index & 0xff00) | CLASS_C;
    row = FindRow(RasterRoutineTable, want, index);
    if (!row) return Publish(RasterRoutineTable, flags, index);
  }
  Publish(row, want | (row->featureFlags & twinRequest), index);
}

void CRasterizer::ReselectPalettized() {
  if (!m_row || !(m_requestFlags & RASTER_PALETTE)) return;
  RasterState.cachedFlags = 0xffffffff;
  SelectRoutine(m_requestFlags, m_requestIndex);
}

void CRasterizer::Publish(const RasterRoutineEntry* row, uint32_t flags, uint32_t index) {
  RasterStateRecord& s = RasterState;
  s.setupRoutine = row->setup;
  s.edgeWalkerRoutine = row->edgeWalker;
  s.spanRoutine = row->span;
  s.routineName = row->name;
  s.cachedFlags = flags;
  s.cachedIndex = index;
  m_row = row;
}

void CRasterizer::DrawTriangle() {
  const RasterStateRecord& s = RasterState;
  const RasterVertex* v = s.vertexBuffer;
  const bool large = std::fabs(v[0].x - v[1].x) >= kLinearExtent || std::fabs(v[0].x - v[2].x) >= kLinearExtent;
  // Only a row flagged as a twin has its Linear routine just before it.
  if (large || !(m_row->featureFlags & RASTER_LINEAR_TWIN)) return s.setupRoutine();
  const RasterRoutineEntry* selected = m_row;
  const RasterRoutineEntry* linear = selected - 1;
  Publish(linear, linear->featureFlags, linear->indexMask);
  s.setupRoutine();
  Publish(selected, selected->featureFlags, selected->indexMask);
}

void CRasterizer::BeginScene(uint32_t) {
  RasterStateRecord& s = RasterState;
  m_inScene = true;
  if (const CSurface* dest = s.destSurface) {
    s.destPitchBytes = dest->BytesPerPixel() * dest->pitch;
    s.destPixels = static_cast<uint8_t*>(dest->pixels);
  }
  if (m_zBuffer) {
    s.zPitchBytes = m_zBuffer->BytesPerPixel() * m_zBuffer->pitch;
    s.zPixels = static_cast<uint8_t*>(m_zBuffer->pixels);
  }
}

void CRasterizer::SetClipRect(const CRect& rect) {
  m_clipRect = rect;
  WriteRasterClip(rect);
}

void CRasterizer::SetFlatColor(uint32_t argb) {
  m_flatColor = argb;
  if (const CSurface* dest = RasterState.destSurface) RasterState.flatColorValue = ColorToPixel(dest->format, &argb);
}

void CRasterizer::SetColorKey(uint32_t argb) {
  m_colorKey = argb;
  if (m_texture) RasterState.colorKeyValue = ColorToPixel(m_texture->format, &argb);
}

void CRasterizer::SetColorKeyIndex(uint32_t index) {
  const uint32_t b = index & 0xff;
  m_colorKey = b * 0x01010101u;
  RasterState.colorKeyValue = b;
}

void CRasterizer::SetTransparencyColor(float r, float g, float b, float) {
  RasterStateRecord& s = RasterState;
  const uint32_t red = RasterTrunc(r * 32.0f);
  const uint32_t green = RasterTrunc(g * 32.0f);
  const uint32_t blue = RasterTrunc(b * 32.0f);
  s.transparencyR = static_cast<uint16_t>(red);
  s.transparencyG = static_cast<uint16_t>(green);
  s.transparencyB = static_cast<uint16_t>(blue);
  SetBoth(s.transparencyRB, red << 16 | blue);
  SetBoth(s.transparencyG16, green << 16);
}

void CRasterizer::GetTransparencyColor(float out[4]) const {
  out[0] = RasterState.transparencyR / 32.0f;
  out[1] = RasterState.transparencyG / 32.0f;
  out[2] = RasterState.transparencyB / 32.0f;
  out[3] = 0.0f;
}

void CRasterizer::SetDestination(CSurface* surface) {
  RasterStateRecord& s = RasterState;
  s.destSurface = surface;
  if (!surface) {
    m_index &= ~0xff00u;
    return;
  }
  s.flatColorValue = ColorToPixel(surface->format, &m_flatColor);
  s.colorKeyValue = ColorToPixel(surface->format, &m_colorKey);
  // An unknown depth keeps the previous destination code.
  if (const uint32_t code = PublishDestinationFormat(surface->format)) m_index = (m_index & ~0xff00u) | code << 8;
}

void CRasterizer::SetZBuffer(CSurface* surface) {
  m_zBuffer = surface;
  if (surface) {
    m_capabilities |= RASTER_DEPTH | RASTER_ZBUFFER;
  } else {
    m_capabilities &= ~(RASTER_DEPTH | RASTER_ZBUFFER);
  }
}

void CRasterizer::SetTexture(CSurface* surface) {
  RasterStateRecord& s = RasterState;
  m_texture = surface;
  if (!surface) {
    m_capabilities &= ~RASTER_TEXTURE;
    return;
  }
  m_capabilities |= TextureCapability(surface->format);
  const int64_t width = surface->width;
  const int64_t height = surface->height;
  // The spans reach 2^(cw + ch) texels from the first. The spans support
  // power-of-two sizes only; rounding other sizes down, not up, keeps that
  // reach inside the surface, which then shows its largest power-of-two
  // part instead of being read past its end.
  const int cw = FloorLog2(width);
  const int ch = FloorLog2(height);
  s.texturePitch = surface->pitch;
  s.textureWidth = static_cast<int32_t>(width);
  s.textureHeight = static_cast<int32_t>(height);
  s.texturePixels = surface->pixels;
  s.textureRowShift = FloorLog2(surface->pitch) + FloorLog2(surface->BytesPerPixel());
  s.textureWidthMaskNot = ~static_cast<uint32_t>(width - 1);
  s.textureHeightMaskNot = ~static_cast<uint32_t>(height - 1);
  s.vScale = std::ldexp(static_cast<float>(height), 26 - ch);
  s.uScale = std::ldexp(static_cast<float>(width), 26 - ch - cw);
  SetBoth(s.texelUMask, 0xffffffffu >> ch);
  SetBoth(s.texelVMask, ~(0xffffffffu >> ch));
  s.texelShift = static_cast<uint32_t>(32 - ch - cw);
  ReselectPalettized();
}

void CRasterizer::SetPalette(CSurface* surface) {
  RasterStateRecord& s = RasterState;
  m_palette = surface;
  if (!surface) {
    m_capabilities &= ~RASTER_PALETTE;
    return;
  }
  m_capabilities |= RASTER_PALETTE;
  s.paletteWidth = static_cast<int32_t>(surface->width);
  s.paletteEntries = static_cast<const uint16_t*>(surface->pixels);
  s.paletteLightTables = HoldsLightTables(*surface) ? s.paletteEntries + kLightTablesStart : nullptr;
  ReselectPalettized();
}

CPixelFormat& CRasterizer::GetZBufferFormat(CPixelFormat& out) const {
  switch (m_zMode) {
    case 0x106: out = CPixelFormat(PIXEL_Z32); break;
    case 0x86:
    case 0x806:
    case 0x1006: out = CPixelFormat(PIXEL_Z16); break;
    case 0x206: out = CPixelFormat(PIXEL_D16); break;
    case 0x406: out = CPixelFormat(PIXEL_D32); break;
    default: break;
  }
  return out;
}
