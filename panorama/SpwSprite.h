#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "math3d/3DVector.h"
#include "platform/sprite/SpriteLibrary.h"

class CWarpItem;
class IFigureDrawer;

// The frames of a sprite-world figure (a ".SPW" file held by the sprite
// library) and their drawing onto the panorama's cube faces, through the
// drawer of the render mode (`IFigureDrawer`), which the core installs at
// display reset.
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

  // Null puts back the software drawer every figure starts with.
  static void SetDrawer(IFigureDrawer* drawer);
  static IFigureDrawer& Drawer();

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

  CWarpItem* m_warpItem = nullptr;
  std::unique_ptr<uint8_t[]> m_data;
  std::string m_fileName;
  uint32_t m_frameCount = 0;
  uint32_t m_currentFrame = 0;
};
