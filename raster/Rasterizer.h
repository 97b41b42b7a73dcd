#pragma once

#include <cstdint>

#include "base/Rect.h"
#include "display/PixelFormat.h"
#include "raster/RasterRoutineTable.h"
#include "raster/RasterState.h"

class CSurface;

// The software rasterizer's front end: keeps the targets, clip and colours,
// publishes them into RasterState, and selects the routine row that serves a
// request. Per frame: SetClipRect, SetDestination, SetZBuffer, lock the
// surfaces, BeginScene; per material the texture, palette, key, colours and
// SetRenderFlags; per polygon fill the vertex buffer and call the published
// set-up (or DrawTriangle for rows with a Linear twin); EndScene.
class CRasterizer {
 public:
  CRasterizer();

  // Resets the capabilities, index and key words, builds the first row per
  // class, takes the processor's class and selects row 0.
  void BuildRowLookup();
  void SetProcessorClass(uint32_t cpuFeatures);
  // Selects the first row serving the request (forward from the class's
  // first row, then once more as the portable class, else row 0) and
  // publishes it; a request equal to the last one changes nothing.
  void SelectRoutine(uint32_t flags, uint32_t index);
  void SetRenderFlags(uint32_t flags) { SelectRoutine(flags, m_index); }

  void BeginScene(uint32_t ignored);
  void EndScene() { m_inScene = false; }

  void SetClipRect(const CRect& rect);
  const CRect& GetClipRect() const { return m_clipRect; }
  void SetFlatColor(uint32_t argb);
  uint32_t GetFlatColor() const { return m_flatColor; }
  void SetColorKey(uint32_t argb);
  void SetColorKeyIndex(uint32_t index);
  uint32_t GetColorKey() const { return m_colorKey; }
  void SetTransparencyColor(float r, float g, float b, float a);
  void GetTransparencyColor(float out[4]) const;

  void SetDestination(CSurface* surface);
  CSurface* GetDestination() const { return RasterState.destSurface; }
  void SetZBuffer(CSurface* surface);
  CSurface* GetZBuffer() const { return m_zBuffer; }
  void SetTexture(CSurface* surface);
  CSurface* GetTexture() const { return m_texture; }
  void SetPalette(CSurface* surface);
  CSurface* GetPalette() const { return m_palette; }

  // The format the z surface must have; `out` unchanged for an unknown mode.
  CPixelFormat& GetZBufferFormat(CPixelFormat& out) const;

  // Draws the vertex buffer; triangles whose x extents from vertex 0 are at
  // most 32 pixels go through the selected row's Linear twin.
  void DrawTriangle();

  const RasterRoutineEntry* Row() const { return m_row; }
  uint32_t Capabilities() const { return m_capabilities; }
  uint32_t Index() const { return m_index; }
  bool InScene() const { return m_inScene; }

 private:
  void Publish(const RasterRoutineEntry* row, uint32_t flags, uint32_t index);
  // A palettized row chosen before the texture or palette moved is chosen
  // again, so that its palette is where its spans read it.
  void ReselectPalettized();
  const RasterRoutineEntry* FindRow(const RasterRoutineEntry* from, uint32_t want, uint32_t index) const;

  const RasterRoutineEntry* m_row = nullptr;
  bool m_inScene = false;
  CSurface* m_zBuffer = nullptr;
  CSurface* m_texture = nullptr;
  CSurface* m_palette = nullptr;
  CRect m_clipRect;
  uint32_t m_capabilities = 0;
  uint32_t m_index = 0;
  uint32_t m_zMode = 0;
  uint32_t m_requestFlags = 0;
  uint32_t m_requestIndex = 0;
  uint32_t m_flatColor = 0;
  uint32_t m_colorKey = 0;
};
