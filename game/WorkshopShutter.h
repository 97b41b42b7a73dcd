#pragma once

class CWidget;
class CWorkshopContext;

// The shutter over the workshop's combination row: it opens, with its
// sound, when the first combination opens, and closes when the last one
// closes.
class CWorkshopShutter {
 public:
  enum { kClosed = 0, kStartOpening = 5, kOpening = 10, kOpen = 20, kStartClosing = 25, kClosing = 30 };

  explicit CWorkshopShutter(const CWorkshopContext& context);

  void AddShutter();
  // Once a frame: the shutter follows the number of open combinations
  // (decompositions included).
  void UpdateShutter();

  int GetState() const { return m_state; }

 private:
  const CWorkshopContext& m_context;
  CWidget* m_shutter = nullptr;  // the widget belongs to the screen's root
  int m_state = kClosed;
  int m_previousOpenCount = 0;
};
