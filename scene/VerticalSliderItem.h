#pragma once

#include <string>

#include "scene/Item.h"
#include "scene/SprItem.h"

// A vertical slider: a knob sprite dragged up and down holds a level between
// a minimum and a maximum, one screen pixel of cursor movement per unit,
// down raising it. Every frame of a drag queues "Scroll" for the script;
// the cursor is hidden while the knob is held. Menus use it for volumes.
class CVerticalSliderItem : public CItem {
 public:
  CVerticalSliderItem() : CItem(kItemVerticalSlider) {}

  void OnPaint() override;
  // Follows a drag even when hidden or disabled.
  int Update(int gameTimeMs) override;
  bool HitTest(float x, float y) override { return m_knob.HitTest(x, y); }
  void SetPosition(float x, float y) override;
  // The knob's sprite is loaded again for the new screen.
  void PreRefresh() override { m_knob.PreRefresh(); }
  void Refresh() override { m_knob.Refresh(); }

  virtual bool Create(const std::string& name, const char* knobFile, float x, float y, float width, float height);

  // Read and written directly by the script functions.
  float level = 100.0f;
  float minimum = 0.0f;
  float maximum = 100.0f;

  bool IsDragging() const { return m_dragging; }
  CSprItem& GetKnob() { return m_knob; }

 private:
  void PlaceKnob();

  bool m_dragging = false;
  float m_grabY = -1.0f;
  float m_grabLevel = 0.0f;
  CSprItem m_knob;
};
