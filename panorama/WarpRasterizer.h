#pragma once

#include <cstdint>

#include "base/Rect.h"
#include "panorama/TileMask.h"

class CSurface;

// Capability bits of the warp renderer that the raster flags do not name.
constexpr uint32_t WARP_DESTINATION = 0x0020;

// Processor classes of the warp renderer (low byte of its index word).
enum WarpClass : uint32_t {
  WARP_CLASS_C = 1,
  WARP_CLASS_FPU = 2,
  WARP_CLASS_MMX = 4,
  WARP_CLASS_PII = 8,
  WARP_CLASS_K63D = 16,
  WARP_CLASS_K7 = 64,
  WARP_CLASS_PIV = 128,
};

// Destination codes (second byte of the index word).
enum WarpDestination : uint32_t {
  WARP_DEST_8 = 1,
  WARP_DEST_555 = 2,
  WARP_DEST_565 = 4,
  WARP_DEST_24 = 8,
  WARP_DEST_32 = 0x10,
};

// Mode word bits the selection reads.
constexpr uint32_t WARP_MODE_BILINEAR = 0x20000;
constexpr uint32_t WARP_MODE_COPY_DEPTH = 0x20000000;
// What the panorama passes: no filtering, no depth copy.
constexpr uint32_t WARP_MODE_PANORAMA = 0x8020000A;

// The software renderer of the panorama cube's faces. It keeps its own
// surfaces, clip and capability word, selects its routines by what is bound,
// and drives them through the raster state. Call order in a frame: clip (or
// tile mask), destination, Z surface, BeginFrame; per polygon texture, depth
// texture, SelectRoutine, vertices, setupRoutine; EndFrame.
class CWarpRasterizer {
 public:
  CWarpRasterizer();

  // Takes the pointers and pitches of the bound (locked) surfaces.
  void BeginFrame();
  void EndFrame() { m_inFrame = false; }
  bool IsInFrame() const { return m_inFrame; }

  void SetClipRect(const CRect& rect);
  const CRect* GetClipRect() const { return &m_clipRect; }
  // Draws only the mask's dirty rows: its bounds become the clip.
  void SetTileMask(const CTileMask& mask);
  bool IsTileMaskOn() const { return m_tileMaskOn; }

  void SetDestination(CSurface* surface);
  CSurface* GetDestination() const;
  void SetZBuffer(CSurface* surface);
  CSurface* GetZBuffer() const { return m_zSurface; }
  void SetTexture(CSurface* surface);
  CSurface* GetTexture() const { return m_texture; }
  void SetDepthTexture(CSurface* surface);
  CSurface* GetDepthTexture() const { return m_depthTexture; }

  // Chooses the set-up, walker and span for what is bound; a combination
  // with no routines clears the set-up, and the caller draws nothing.
  void SelectRoutine(uint32_t mode);
  void SetProcessorClass(uint32_t cpuFeatures);

  uint32_t GetCapabilities() const { return m_capabilities; }
  uint32_t GetIndexWord() const { return m_index; }
  uint32_t GetProcessorClass() const { return m_index & 0xFF; }
  uint32_t GetDestinationCode() const { return (m_index >> 8) & 0xFF; }

 private:
  static void WriteTextureGeometry(const CSurface& surface);
  void SetDestinationCode(uint32_t code) { m_index = (m_index & ~0xFF00u) | code << 8; }

  bool m_inFrame = false;
  CSurface* m_zSurface = nullptr;
  CSurface* m_texture = nullptr;
  CSurface* m_depthTexture = nullptr;
  CRect m_clipRect;
  CTileMask m_tileMask;
  bool m_tileMaskOn = false;
  uint32_t m_capabilities = 0;
  uint32_t m_index = 0;
};

// The warp class of a processor feature word.
uint32_t WarpClassOf(uint32_t cpuFeatures);
