#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "math3d/3DVector.h"
#include "platform/sprite/SpriteLibrary.h"

class CDirectDrawSurface;
class CWarpItem;

// The frames of a sprite-world figure (a ".SPW" file held by the sprite
// library) and their drawing onto the panorama's cube faces. In software the
// figure is painted into the face surfaces themselves, after the tiles the
// frame covers have been marked so that the scene can save and restore the
// pixels under them; with the hardware renderer each face's part of the
// frame goes through a scratch texture drawn as a polygon over the panorama.
class CSpwSprite {
 public:
  static constexpr size_t kMaxNameLength = 260;
  // A corner of a figure's polygon in the view camera's space, with its
  // texture coordinates.
  struct Corner {
    C3DVector point;
    float u = 0.0f;
    float v = 0.0f;
  };
  // Cuts the quad at the view camera's near plane: the part in front of it
  // (3 to 5 corners, the cut ones one unit beyond the plane), or 0 corners
  // when the whole quad is nearer.
  static int ClipToNearPlane(const Corner quad[4], float nearPlane, Corner out[5]);

  CSpwSprite() = default;
  virtual ~CSpwSprite() { Release(); }
  CSpwSprite(const CSpwSprite&) = delete;
  CSpwSprite& operator=(const CSpwSprite&) = delete;

  // Replaces what was loaded; false (nothing logged, nothing loaded) for a
  // null or too long name, a missing or empty file, a library refusal or
  // data without frames.
  bool Load(const char* file);
  virtual void Release();
  bool SetWarpItem(CWarpItem* item);
  CWarpItem* GetWarpItem() const { return m_warpItem; }
  uint32_t GetFrameCount() const { return m_frameCount; }
  uint32_t GetCurrentFrame() const { return m_currentFrame; }
  const std::string& GetFileName() const { return m_fileName; }
  bool IsLoaded() const { return m_data != nullptr; }
  const void* Data() const { return m_data.get(); }
  // Draws the frame into every face the view camera sees.
  void DrawOnFaces(uint32_t frame);
  // Marks the face tiles the frame will cover.
  void MarkDirtyTiles(uint32_t frame);
  // Whether the frame has an opaque pixel at the face point.
  bool HitTest(int face, int x, int y, uint32_t frame) const;
  static void SpwFlushComp() { Spw_FlushComp(); }

 private:
  bool CanDraw() const { return m_data != nullptr && m_warpItem != nullptr; }
  template <class Draw>
  void ForEachVisibleFace(Draw draw);
  void DrawInFaceSurfaces(uint32_t frame);
  void DrawAsPolygons(uint32_t frame);
  // Draws one zone of a face, through the texture, as a polygon over the
  // panorama; the zone's pixels start at texel (1, 1).
  void DrawTile(CDirectDrawSurface& texture, const SprDestination& clip, const SprZone& zone, uint32_t frame,
                int face);

  CWarpItem* m_warpItem = nullptr;
  std::unique_ptr<uint8_t[]> m_data;
  std::string m_fileName;
  uint32_t m_frameCount = 0;
  uint32_t m_currentFrame = 0;
};
