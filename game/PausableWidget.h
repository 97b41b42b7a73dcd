#pragma once

#include "scene/Widget.h"

// A widget whose animated sprite runs only while the widget is active; while
// it is paused the sprite shows its fourth frame, the still picture of the
// pause. The sprite belongs to someone else: the widget only points at it.
class CPausableWidget : public CWidget {
 public:
  static constexpr int kPausedFrame = 3;

  using CWidget::CWidget;
  ~CPausableWidget() override;

  void Draw() override;
  void Update(unsigned gameTimeMs) override;

  bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }

 private:
  bool m_active = false;
};
