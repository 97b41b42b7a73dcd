#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sprite/SpriteLibrary.h"

class CSurface;
class ISpriteDrawer;

// One sprite file held in memory and drawn through the sprite library: the
// only owner of sprite data in the engine. Its frames reach the screen
// through the drawer of the render mode (`ISpriteDrawer`), which the core
// installs at display reset.
class CSprite {
 public:
  // Names are kept in a buffer of this size, terminator included.
  static constexpr size_t kMaxNameLength = 260;
  static constexpr unsigned kOpaque = 31;

  CSprite() = default;
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // Null puts back the software drawer every sprite starts with.
  static void SetDrawer(ISpriteDrawer* drawer);
  static ISpriteDrawer& Drawer();

  virtual void Free();
  // Reads the whole file through the sprite library; false (nothing logged)
  // for a missing, empty or damaged file, a sprite without frames, or a name
  // of kMaxNameLength characters or more.
  bool Load(const char* name);
  int GetFrameCount() const { return m_frameCount; }
  const std::string& GetFileName() const { return m_fileName; }
  bool IsLoaded() const { return m_block != nullptr; }
  uint8_t* Block() const { return m_block.get(); }
  // Names the frames' pictures as they are: a new name, never given before,
  // at every load and change of offsets; 0 while nothing is loaded.
  uint64_t GetPictureId() const { return m_pictureId; }
  // 0 to 30 draw translucent, 31 opaque; other values are ignored.
  void SetTransparency(int level);
  unsigned GetTransparency() const { return m_transparency; }

  // x, y in screen pixels; `locked` says the caller holds the surface locked.
  void Draw(CSurface& destination, int x, int y, int frame, bool locked);
  void DrawCentered(CSurface& destination, int frame, bool locked);
  // The rectangle the frame covers at (x, y), not cut by the destination's
  // edges; in design pixels with the hardware path. False for no frame.
  bool GetZone(const CSurface& destination, int x, int y, int frame, SprZone& zone) const;
  // True when the point falls on an opaque pixel of the frame drawn at (x, y)
  // (screen pixels, taken to design pixels with the hardware path).
  bool HitTest(const CSurface* destination, int px, int py, int x, int y, int frame) const;
  // Draws on the presented picture itself; 0, or the frame count for a
  // frame out of range.
  int DrawOnPrimary(int x, int y, int frame);
  bool GetFrameSize(int frame, int& width, int& height) const;
  // Moves the export offset of every frame to (0, 0).
  void ClearExportOffsets();
  // A zone from GetZone in screen pixels (the hardware path's design pixels
  // scaled to the screen).
  SprZone ToScreenPixels(const SprZone& zone) const;
  // The sprite's clip within a destination of that size.
  SprTarget ClipTarget(int width, int height) const;
  // Writes the frame's pixels into the target at its transparency.
  void DrawPixels(SprTarget& target, int x, int y, int frame);

  bool linearFiltering = true;
  // Destination pixels; negative means the destination's own edge.
  int clipRight = -1;
  int clipBottom = -1;
  int clipLeft = -1;
  int clipTop = -1;

 private:
  bool HasFrame(int frame) const { return m_block != nullptr && frame >= 0 && frame < m_frameCount; }
  std::unique_ptr<uint8_t[]> m_block;
  std::string m_fileName;
  int m_frameCount = 0;
  unsigned m_transparency = kOpaque;
  uint64_t m_pictureId = 0;
};

// A rectangle of pixels drawn from a scratch texture as a quad: its corners
// clockwise from the top left, each {x, y, u, v}. The rectangle's texels
// start at texel (1, 1); the coordinates run from that texel's centre to
// `end` texels past the rectangle's size.
using TexturedCorners = std::array<std::array<float, 4>, 4>;
TexturedCorners TexturedRect(const SprZone& rect, const CSurface& texture, float end);

// A zone of pixels drawn through the scratch textures: a zone up to 125
// pixels takes the smallest texture it fits in with its one-texel border
// (16, 32, 64 or 128); a larger one is cut into tiles of 126 in the
// 128-pixel texture, columns outside, each clipped to its own part of
// `clip`. Runs `draw(textureSide, tileClip, tile)`.
constexpr int kScratchTileSide = 126;
template <class Draw>
void ForEachScratchTile(const SprTarget& clip, const SprZone& zone, Draw draw) {
  const int side = std::max(zone.width, zone.height);
  if (side < kScratchTileSide) {
    draw(side < 14 ? 16 : side < 30 ? 32 : side < 62 ? 64 : 128, clip, zone);
    return;
  }
  for (int tx = 0; tx <= zone.width / kScratchTileSide * kScratchTileSide; tx += kScratchTileSide) {
    for (int ty = 0; ty <= zone.height / kScratchTileSide * kScratchTileSide; ty += kScratchTileSide) {
      const SprZone tile{zone.x + tx, zone.y + ty, std::min(zone.width - tx, kScratchTileSide),
                         std::min(zone.height - ty, kScratchTileSide)};
      if (tile.width == 0 || tile.height == 0) continue;
      SprTarget tileClip = clip;
      tileClip.clipTop = std::max(clip.clipTop, tile.y);
      tileClip.clipBottom = std::min(clip.clipBottom, tileClip.clipTop + kScratchTileSide);
      tileClip.clipLeft = std::max(clip.clipLeft, tile.x);
      tileClip.clipRight = std::min(clip.clipRight, tileClip.clipLeft + kScratchTileSide);
      draw(128, tileClip, tile);
    }
  }
}
