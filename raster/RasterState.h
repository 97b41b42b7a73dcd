#pragma once

#include <cmath>
#include <cstdint>

class CSurface;

// Feature flags: what a routine-table row implements and what a caller
// requests. The selection compares them bit for bit.
enum : uint32_t {
  RASTER_FLAT = 0x00000001,
  RASTER_DEPTH = 0x00000002,
  RASTER_ZBUFFER = 0x00000004,
  RASTER_TEXTURE = 0x00000008,
  RASTER_DEPTHTEXTURE = 0x00000010,
  RASTER_Z32 = 0x00000100,
  RASTER_Z16 = 0x00000800,
  RASTER_DEPTH32TEXTURE = 0x00002000,
  RASTER_TEXTURE32 = 0x00004000,
  RASTER_PALETTE = 0x00008000,
  RASTER_SHADOW = 0x00010000,
  RASTER_WIREFRAME = 0x00040000,
  RASTER_COLOR = 0x00080000,
  RASTER_GOURAUDMONO = 0x00100000,
  RASTER_PERSPECTIVE = 0x00200000,
  RASTER_OPACITY = 0x00400000,
  RASTER_ADD = 0x02000000,
  RASTER_SRCSUBDEST = 0x04000000,
  RASTER_DESTSUBSRC = 0x08000000,
  RASTER_VAR = 0x10000000,
  RASTER_LINEAR_TWIN = 0x40000000,
};

// z is 1/w and divides the texture coordinates only when both are set.
constexpr uint32_t RASTER_DEPTH_INTERPOLATION = RASTER_PERSPECTIVE | RASTER_DEPTH;
constexpr uint32_t RASTER_BLENDS = RASTER_ADD | RASTER_SRCSUBDEST | RASTER_DESTSUBSRC | RASTER_VAR;

constexpr bool HasDepthInterpolation(uint32_t flags) {
  return (flags & RASTER_DEPTH_INTERPOLATION) == RASTER_DEPTH_INTERPOLATION;
}

using RasterRoutine = void (*)();

// One vertex as the caller writes it; the set-up rewrites it in place.
struct RasterVertex {
  float x, y, z, u, v;
  float c0, c1, c2, c3;  // c2 is the mono intensity
};

// One triangle edge, positioned at the centre of its first scanline.
struct RasterEdge {
  int32_t yStart;
  int32_t yEnd;
  float x;
  float depth;
  float dxdy;  // the largest float marks an edge that covers no scanline
  float ddepthdy;
  float u, v;
  float dudy, dvdy;
  float intensity;
  float colour[3];
  float dIdy;
  float colourSlope[3];
};

struct RasterRoutineEntry {
  uint32_t indexMask;  // low byte: processor classes; byte 1: destinations
  uint32_t featureFlags;
  RasterRoutine setup;
  RasterRoutine edgeWalker;
  RasterRoutine span;
  const char* name;
};

constexpr int kRasterVertexCapacity = 64;
constexpr float kRasterFar = 3.4028235e38f;

// Everything the routines read and write: they take no arguments so that any
// of them can be swapped for another of the same row without a calling
// convention to match. Words marked "copy" are kept twice, side by side, so
// that a routine may load them as one 64-bit operand; every writer keeps the
// two equal.
struct RasterStateRecord {
  // Selection.
  RasterRoutine setupRoutine;
  RasterRoutine edgeWalkerRoutine;
  RasterRoutine spanRoutine;
  const char* routineName;
  uint32_t cachedFlags;
  uint32_t cachedIndex;
  const RasterRoutineEntry* firstRowByClass[256];

  // Render targets.
  CSurface* destSurface;
  uint8_t* destPixels;
  int32_t destPitchBytes;
  uint8_t* zPixels;
  int32_t zPitchBytes;

  // Clip rectangle; right and bottom exclusive here.
  int32_t clipTop;
  int32_t clipBottomEx;
  int32_t clipLeft;
  int32_t clipRightEx;
  float clipLeftF;
  float clipRightExF[2];
  float clipBottomExF;
  float clipLeftNegF;
  float clipFarF;

  // Colour.
  uint32_t flatColorValue;
  uint32_t colorKeyValue;
  uint32_t redMask;
  uint32_t greenMask;
  uint32_t redCarryMask;
  uint32_t greenCarryMask;
  uint32_t channelPairMask[2];  // copy
  uint32_t channelByteMask[2];  // copy
  uint16_t transparencyR;
  uint16_t transparencyG;
  uint16_t transparencyB;
  uint32_t transparencyRB[2];   // copy
  uint32_t transparencyG16[2];  // copy
  const uint16_t* paletteEntries;
  const uint16_t* paletteLightTables;
  int32_t paletteWidth;

  // Texture.
  const void* texturePixels;
  int32_t textureWidth;
  int32_t textureHeight;
  int32_t texturePitch;
  int32_t textureRowShift;
  uint32_t textureWidthMaskNot;
  uint32_t textureHeightMaskNot;
  float uScale;
  float vScale;
  uint32_t texelShift;
  uint32_t texelUMask[2];  // copy
  uint32_t texelVMask[2];  // copy

  // Vertex buffer: the caller appends, the set-up consumes.
  RasterVertex vertexBuffer[kRasterVertexCapacity];
  RasterVertex* vertexEnd;

  // Per triangle.
  RasterEdge* upperLeftEdge;
  RasterEdge* upperRightEdge;
  RasterEdge* lowerLeftEdge;
  RasterEdge* lowerRightEdge;
  float dzdx;
  float dudx;
  float dvdx;
  float dzdx32;
  float dudx32;
  float dvdx32;
  int32_t dzdxFixed;
  int32_t dudxFixed;
  int32_t dvdxFixed;
  float dIdx;
  int32_t dIdxFixed;

  // Per scanline.
  uint8_t* destRow;
  uint8_t* zRow;
  RasterEdge* spanEdge;
  int32_t spanXStart;
  int32_t spanXEnd;
  float shadowRowQ;
  float shadowRowS;
  float shadowRowT;

  // Shadow parameters, written by the caller of a Shadow row.
  float shadowMatrix[4][4];
  float shadowMinS;
  float shadowMaxS;
  float shadowMinT;
  float shadowMaxT;
  float shadowOffsetS;
  float shadowOffsetT;
  int32_t shadowBias;
};

extern RasterStateRecord RasterState;

struct CRect;
// Writes the clip group of the state from an inclusive rectangle.
void WriteRasterClip(const CRect& rect);

// Float to integer as the routines define it: truncate toward zero to 64 bits
// and keep the low 32, so that coordinates wrap instead of saturating. Values
// no 64-bit integer holds (and NaN) give 0, the low half of the processor's
// "integer indefinite", without the undefined cast.
inline uint32_t RasterTrunc(double value) {
  if (!(std::fabs(value) < 9.2233720368547758e18)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// The same for single precision, without the detour through double.
inline uint32_t RasterTrunc(float value) {
  if (!(std::fabs(value) < 9.2233720e18f)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

inline int32_t RasterTruncInt(double value) { return static_cast<int32_t>(RasterTrunc(value)); }
inline int32_t RasterTruncInt(float value) { return static_cast<int32_t>(RasterTrunc(value)); }
