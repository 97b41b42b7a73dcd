#pragma once

// Whether the cursor is shown. The frame clears the changed flag every frame.
class CCursorState {
 public:
  virtual ~CCursorState() = default;
  void SetVisible(bool visible) {
    m_changed = true;
    m_visible = visible;
  }
  void SetHidden(bool hidden) { m_hidden = hidden; }
  // Also set by the first item that picks the cursor in a frame.
  void SetChanged() { m_changed = true; }
  void ClearChanged() { m_changed = false; }
  bool IsChanged() const { return m_changed; }
  bool IsVisible() const { return m_visible; }
  bool IsHidden() const { return m_hidden; }

 private:
  bool m_changed = false;
  bool m_visible = true;
  bool m_hidden = false;
};
