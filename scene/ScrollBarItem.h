#pragma once

#include <string>

#include "scene/Item.h"

class CSprItem;

// A vertical scroll bar of three sprite items: an up button, a down button
// and a knob between them. It holds an integer value in a range; a held
// button steps it by one at once and then every 200 ms, the knob drags it.
// It reports no events: its owner reads the value every frame.
class CScrollBarItem : public CItem {
 public:
  static constexpr int kRepeatDelayMs = 200;

  CScrollBarItem() : CItem(kItemSlider) {}
  ~CScrollBarItem() override { CScrollBarItem::Release(); }

  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  void SetPosition(float x, float y) override;
  void SetSize(float width, float height) override;
  // The parts' sprites are loaded again for the new screen.
  void PreRefresh() override;
  void Refresh() override;

  // Sizes in fractions of the screen; the parts are drawn for 800 x 600.
  virtual bool Create(const std::string& name, float x, float y, float width, float height, const char* upFile,
                      const char* downFile, const char* knobFile);
  virtual float GetRatio() const;
  virtual int GetValue() const { return m_value; }
  // A maximum below the minimum becomes the minimum; an empty range stops
  // any drag.
  virtual void SetRange(int minimum, int maximum);
  // Clamped to the range.
  virtual void SetValue(int value);
  virtual bool IsDragging() const { return m_dragging; }
  virtual void HandleMouse();
  virtual void PlaceKnob();

  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  CSprItem* GetUpButton() const { return m_up; }
  CSprItem* GetDownButton() const { return m_down; }
  CSprItem* GetKnob() const { return m_knob; }

 private:
  bool HasRange() const { return m_maximum > m_minimum; }
  void HandleKnob(float fx, float fy, bool down);
  // Steps the value by `step` while a button is held on it.
  void HandleButton(CSprItem* button, int step, float fx, float fy, bool down);

  int m_minimum = 0;
  int m_maximum = 0;
  int m_value = 0;
  int m_repeatTime = 0;
  bool m_dragging = false;
  float m_grabOffset = 0;
  CSprItem* m_up = nullptr;
  CSprItem* m_down = nullptr;
  CSprItem* m_knob = nullptr;
};
