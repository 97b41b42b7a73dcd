#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/GapBuffer.h"
#include "scene/KeyboardReceiverItem.h"

class CScrollBarItem;

// A column of text lines with a selected line, paged by a line height,
// scrolled by the keys (arrows, page keys, home, end) or an attached scroll
// bar, selected by a click and drawn over an optional background item. Every
// change of the selection queues "Clic" for its script; Enter also hands the
// selected line to the selection callback.
class CListBoxItem : public CKeyboardReceiverItem {
 public:
  using SelectCallback = std::function<void(int index, const std::string& text)>;

  CListBoxItem() : CKeyboardReceiverItem(kItemListBox) {}
  ~CListBoxItem() override { CListBoxItem::Release(); }

  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  void SetPosition(float x, float y) override;
  void SetSize(float width, float height) override;
  void OnKeys(int gameTimeMs) override;
  // The background's and the scroll bar's sprites are loaded again for the
  // new screen.
  void PreRefresh() override;
  void Refresh() override;

  // Geometry and the line height in fractions of the screen; a maximum of
  // -1 takes any number of lines.
  virtual bool Create(const std::string& name, float x, float y, float width, float height, int font,
                      float lineHeight, uint32_t selectedColour, uint32_t normalColour, uint32_t disabledColour,
                      int maximumLines);
  virtual void SetSelectCallback(SelectCallback callback) { m_callback = std::move(callback); }
  // Each returns the line count; a full list takes nothing.
  virtual int AddLine(const std::string& text);
  virtual int AddLineFront(const std::string& text);
  // An index of 0 or less inserts first; one beyond the end appends.
  virtual int InsertLine(int index, const std::string& text);
  virtual void ClearLines();
  virtual int AddLinesFront(int count, const char* const* texts);
  virtual void SetTopLine(int line);
  // "" for an index without a line.
  virtual std::string GetLineText(int index) const;
  virtual std::string GetCurText() const { return GetLineText(m_selected); }
  virtual int GetCurPos() const { return m_selected; }
  virtual int GetCount() const { return int(m_lines.Size()); }
  // The list owns the background and the scroll bar it is given.
  virtual void SetBackground(CItem* background);
  virtual CItem* GetBackground() const { return m_background; }
  virtual void FitToBackground();
  virtual void SetTextMargins(float left, float top, float right, float bottom);
  virtual void SetScrollBar(CScrollBarItem* scrollBar) { m_scrollBar = scrollBar; }
  virtual void MouseSelect();

  // Clamped to the lines present and scrolled into view; no event.
  void SetCurPos(int index);
  // The first line equal to `text`; -1 when none.
  int FindLine(const std::string& text) const;

  int GetTopLine() const { return m_topLine; }
  int GetPageSize() const { return m_pageSize; }
  CScrollBarItem* GetScrollBar() const { return m_scrollBar; }

  bool shadow = false;

 private:
  int Insert(int at, const std::string& text);
  void ComputeTextRect();
  void ComputePage();
  void UpdateScrollRange();
  void ScrollIntoView();
  // Handles one key; false when it ends this frame's keys (Enter).
  bool HandleKey(int code);
  void Select(int line);
  // The shown lines in their colours, or all in the shadow colour one pixel
  // to the right.
  void DrawLines(bool asShadow);

  SelectCallback m_callback;
  // Scripts fill long lists one line at a time, from the front or in sorted
  // order; the gap follows them, so that a line costs the same in any length.
  CGapBuffer<std::string> m_lines;
  int m_selected = 0;
  int m_topLine = 0;
  int m_maximumLines = -1;
  int m_pageSize = 1;
  float m_lineHeight = 0;
  float m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
  int m_font = 0;
  uint32_t m_selectedColour = 0xFFFFFFFF;
  uint32_t m_normalColour = 0xFFFFFFFF;
  uint32_t m_disabledColour = 0xFFFFFFFF;
  float m_textLeft = 0, m_textRight = 0, m_textTop = 0, m_textBottom = 0;
  CItem* m_background = nullptr;
  CScrollBarItem* m_scrollBar = nullptr;
};
