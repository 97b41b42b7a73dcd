#pragma once

#include <string>

#include "scene/Item.h"
#include "scene/Sprite.h"

// The item that shows one sprite file at a position of the screen: it
// animates the frames at a fixed period, hit-tests the cursor against the
// frame (by box or by opaque pixel) and tells its script at once of hovering
// and clicks. Buttons, scroll bars, sliders and the core's cursors build
// their pictures from it; clones share the sprite of the item they copy,
// which must outlive them.
class CSprItem : public CItem {
 public:
  // Tests of the core replace the items it makes for its cursors.
  using Factory = CSprItem* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CSprItem* Make() { return s_factory != nullptr ? s_factory() : new CSprItem; }

  CSprItem() : CItem(kItemSprite) {}
  ~CSprItem() override;

  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  bool HitTest(float x, float y) override;
  void SetPosition(float x, float y) override;
  float GetWidth() const override;
  float GetHeight() const override;
  float GetMaxWidth() const override;
  float GetMaxHeight() const override;
  void PreRefresh() override;
  void Refresh() override;

  // The frame period is in milliseconds (the sprite animates when it is at
  // least 1 and there are two frames or more); x and y are fractions of the
  // screen; frame sizes become fractions through the design size. The flag
  // after the design size has no effect.
  virtual bool Create(const std::string& name, const std::string& spriteFile, int framePeriod, float x, float y,
                      int designWidth, int designHeight, bool unused, bool exportCoordinates);
  // A new item at (x, y) sharing this item's sprite; null on failure.
  CSprItem* Clone(const std::string& name, float x, float y) const;
  // Ignored without a frame period.
  void Animate(bool on);
  void SetOpacity(int level);
  // False sets the export offset of every frame to (0, 0).
  void UseExportCoordinate(bool use);
  // The rectangle the current frame covers at the item's pixel position.
  bool GetFrameRect(SprZone& zone) const;

  CSprite* GetSprite() const { return m_sprite; }
  int GetFrame() const { return m_frame; }
  // Frames outside the sprite's range are ignored.
  void SetFrame(int frame);
  int GetFrameCount() const { return m_frameCount; }
  int GetFramePeriod() const { return m_framePeriod; }
  int GetFrameTimer() const { return m_frameTimer; }
  bool IsAnimating() const { return m_animating; }
  bool IsShared() const { return m_shared; }
  const std::string& GetFileName() const { return m_fileName; }

  bool pixelHitTest = false;
  bool looping = true;
  bool hovered = false;
  bool reversed = false;

 private:
  static inline Factory s_factory = nullptr;

  void DropSprite();
  // {0, 0} without a sprite or for a frame out of range.
  SprSize FrameSize(int frame) const;
  SprSize LargestFrameSize() const;
  void StepFrames();
  void StepFrame();
  // The box follows the current frame's zone, in screen pixels.
  void FitBoxToFrame();
  void NotifyHover();
  int PixelX() const;
  int PixelY() const;

  CSprite* m_sprite = nullptr;
  bool m_shared = false;
  bool m_exportCoordinates = false;
  int m_framePeriod = 0;
  int m_frameCount = 0;
  int m_frame = 0;
  int m_frameTimer = -1;
  bool m_animating = true;
  int m_designWidth = 640;
  int m_designHeight = 480;
  std::string m_fileName;
};
