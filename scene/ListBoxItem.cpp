/*
 * Pages a list of text lines through a rectangle on the screen and turns keys, clicks and scroll
 * bar moves into a selected line and a top line. Update takes the top line from the scroll bar,
 * then lets a click select, then feeds the captured keys to HandleKey while the list has the
 * focus; OnPaint draws one page from the top line on. The text rectangle and the page size are
 * derived from position, size, margins and line height, so the rectangle must be recomputed before
 * the page size that is read from it.
 */
#include "scene/ListBoxItem.h"

#include <algorithm>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/ScrollBarItem.h"
#include "scene/TextEntryCapture.h"
#include "text/FontSet.h"

namespace {

constexpr uint32_t kShadowColour = 0xFF808080;

int ScreenWidth() { return GetCore()->GetScreenWidth(); }
int ScreenHeight() { return GetCore()->GetScreenHeight(); }

}  // namespace

// ClearLines still resets the scroll bar, so it has to run before the bar is deleted.
void CListBoxItem::Release() {
  CKeyboardReceiverItem::Release();
  ClearLines();
  DeleteItemPart(m_background);
  DeleteItemPart(m_scrollBar);
}

bool CListBoxItem::Create(const std::string& name, float x, float y, float width, float height, int font,
                          float lineHeight, uint32_t selectedColour, uint32_t normalColour, uint32_t disabledColour,
                          int maximumLines) {
  if (!Init(name, x, y, width, height)) return false;
  m_font = font;
  m_lineHeight = lineHeight;
  m_selectedColour = selectedColour;
  m_normalColour = normalColour;
  m_disabledColour = disabledColour;
  m_maximumLines = maximumLines;
  ComputeTextRect();
  ComputePage();
  return true;
}

void CListBoxItem::ComputeTextRect() {
  m_textLeft = m_x + m_marginLeft;
  m_textRight = m_x + m_width - m_marginRight;
  m_textTop = m_y + m_marginTop;
  m_textBottom = m_y + m_height - m_marginBottom;
}

// The division is cut to whole rows: a text height of 0.5 with a line height of 0.1875 gives 2.67,
// so 2 rows. The scroll range depends on the page size and is brought up to date with it.
void CListBoxItem::ComputePage() {
  // A line height of 0 (or less) from a script would divide by zero: such a
  // list shows one line per page.
  m_pageSize = m_lineHeight > 0 ? int((m_textBottom - m_textTop) / m_lineHeight) : 1;
  UpdateScrollRange();
}

// The range ends at the top line that still fills a page: 25 lines in pages of 10 give 0 to 15. A
// list that fits its page gets 0 to 0.
void CListBoxItem::UpdateScrollRange() {
  if (m_scrollBar == nullptr) return;
  const int count = GetCount();
  m_scrollBar->SetRange(0, m_pageSize < count ? count - m_pageSize : 0);
}

int CListBoxItem::Insert(int at, const std::string& text) {
  if (m_maximumLines != -1 && GetCount() >= m_maximumLines) return GetCount();
  m_lines.Insert(size_t(at), text);
  if (GetCount() > m_pageSize) UpdateScrollRange();
  return GetCount();
}

int CListBoxItem::AddLine(const std::string& text) { return Insert(GetCount(), text); }

int CListBoxItem::AddLineFront(const std::string& text) { return Insert(0, text); }

int CListBoxItem::InsertLine(int index, const std::string& text) {
  return Insert(std::clamp(index, 0, GetCount()), text);
}

// Each text goes in front of the one before it, so "a", "b", "c" end up as c, b, a. Null entries
// are skipped and a null array adds nothing.
int CListBoxItem::AddLinesFront(int count, const char* const* texts) {
  for (int i = 0; texts != nullptr && i < count; ++i) {
    if (texts[i] != nullptr) AddLineFront(texts[i]);
  }
  return GetCount();
}

void CListBoxItem::ClearLines() {
  m_lines.Clear();
  m_selected = 0;
  if (m_scrollBar != nullptr) m_scrollBar->SetRange(0, 0);
  SetTopLine(0);
}

// The outer max keeps the result at 0 when the lines fit the page: 3 lines in pages of 10 would
// otherwise give -6. The bar must be told as well, because Update reads the top line back from it
// and would undo the change.
void CListBoxItem::SetTopLine(int line) {
  m_topLine = std::max(0, std::min(line, GetCount() - m_pageSize + 1));
  if (m_scrollBar != nullptr) m_scrollBar->SetValue(m_topLine);
}

// GetCurText may pass -1 here, the selection left by a click below the lines.
std::string CListBoxItem::GetLineText(int index) const {
  return index >= 0 && index < GetCount() ? m_lines[size_t(index)] : std::string();
}

void CListBoxItem::SetBackground(CItem* background) {
  m_background = background;
  if (m_background != nullptr) m_background->SetPosition(m_x, m_y);
}

void CListBoxItem::FitToBackground() {
  if (m_background != nullptr) SetSize(m_background->GetWidth(), m_background->GetHeight());
}

void CListBoxItem::SetTextMargins(float left, float top, float right, float bottom) {
  m_marginLeft = left;
  m_marginTop = top;
  m_marginRight = right;
  m_marginBottom = bottom;
  ComputeTextRect();
  ComputePage();
}

// For an empty list the inner min gives -1 and the outer max turns it into 0, so index 0 can be
// selected without a line behind it.
void CListBoxItem::SetCurPos(int index) {
  m_selected = std::max(0, std::min(index, GetCount() - 1));
  ScrollIntoView();
}

int CListBoxItem::FindLine(const std::string& text) const {
  const size_t found = m_lines.Find(text);
  return found == m_lines.Size() ? -1 : int(found);
}

void CListBoxItem::ScrollIntoView() {
  if (m_selected < m_topLine) {
    SetTopLine(m_selected);
  } else if (m_selected > m_topLine + m_pageSize - 1) {
    SetTopLine(m_selected - m_pageSize + 1);
  }
}

int CListBoxItem::Update(int gameTimeMs) {
  if (!m_enabled) return gameTimeMs;
  const int previous = CKeyboardReceiverItem::Update(gameTimeMs);
  if (m_background != nullptr) m_background->Update(gameTimeMs);
  if (m_scrollBar != nullptr) {
    m_scrollBar->Update(gameTimeMs);
    m_topLine = m_scrollBar->GetValue();
  }
  // While the bar is dragged the cursor may cross the text with the button down, which must not
  // select a line. The click comes before the keys because it can give the list the focus in this
  // same call.
  if (m_scrollBar == nullptr || !m_scrollBar->IsDragging()) MouseSelect();
  if (IsFocused()) OnKeys(gameTimeMs);
  return previous;
}

void CListBoxItem::OnKeys(int gameTimeMs) {
  CKeyboardReceiverItem::OnKeys(gameTimeMs);
  if (!CTextEntryCapture::Exists()) return;
  CTextEntryCapture& capture = CTextEntryCapture::Instance();
  // Stops at code 0, when no key is waiting, or after Enter, which leaves the later keys in the
  // capture.
  for (int code = capture.Pop(); code != 0 && HandleKey(code); code = capture.Pop()) {
  }
}

// Silent when the line is already selected, as with Home on the first line.
void CListBoxItem::Select(int line) {
  if (line != m_selected) NotifyEvent("Clic", m_notifyData, 0);
  m_selected = line;
}

bool CListBoxItem::HandleKey(int code) {
  const int count = GetCount();
  switch (code) {
    case CTextEntryCapture::kEnter:
    case CTextEntryCapture::kNumpadEnter:
      NotifyEvent("Clic", m_notifyData, 0);
      // No line is selected after a click below the lines: nothing to hand on.
      if (m_callback && m_selected >= 0 && m_selected < count) m_callback(m_selected, m_lines[size_t(m_selected)]);
      return false;
    case CTextEntryCapture::kHome:
      if (count < 1) break;
      Select(0);
      SetTopLine(0);
      break;
    case CTextEntryCapture::kEnd:
      if (count < 1) break;
      Select(count - 1);
      SetTopLine(count - m_pageSize);
      break;
    case CTextEntryCapture::kUp:
      if (m_selected < 1) break;
      Select(m_selected - 1);
      ScrollIntoView();
      break;
    case CTextEntryCapture::kDown:
      if (m_selected >= count - 1) break;
      Select(m_selected + 1);
      ScrollIntoView();
      break;
    case CTextEntryCapture::kPageUp:
      if (count < 1) break;
      Select(std::max(0, m_selected - m_pageSize + 1));
      SetTopLine(m_selected - m_pageSize + 1);
      break;
    case CTextEntryCapture::kPageDown:
      if (count < 1) break;
      Select(std::min(count - 1, m_selected + m_pageSize - 1));
      SetTopLine(m_selected);
      break;
    default:
      break;
  }
  return true;
}

void CListBoxItem::MouseSelect() {
  CCore* core = GetCore();
  if (!core->GetCursorState().IsVisible()) return;
  // Only the press counts, not a button held since the previous frame.
  if (!core->m_leftButton || core->m_previousLeftButton) return;
  const float fx = float(MousePosition.x) / float(ScreenWidth());
  const float fy = float(MousePosition.y) / float(ScreenHeight());
  if (fx < m_textLeft || fx > m_textRight || fy < m_textTop || fy > m_textBottom) return;
  NotifyEvent("Clic", m_notifyData, 0);
  if (!IsFocused()) {
    SetFocus(true);
    // Keys captured before the list had the focus are dropped, or OnKeys would act on them right
    // after this click.
    if (CTextEntryCapture::Exists()) CTextEntryCapture::Instance().Clear();
  }
  m_selected = -1;
  const int row = int(float(ScreenHeight()) * (fy - m_textTop));
  const int band = int(float(ScreenHeight()) * m_lineHeight);
  const int shown = std::min(m_pageSize, GetCount() - m_topLine);
  for (int i = 0; i < shown; ++i) {
    if (row >= i * band && row < (i + 1) * band) {
      m_selected = m_topLine + i;
      break;
    }
  }
}

void CListBoxItem::OnPaint() {
  if (!m_visible) return;
  if (m_background != nullptr) m_background->OnPaint();
  if (m_scrollBar != nullptr) m_scrollBar->OnPaint();
  // The shadow goes first so that the coloured lines cover it.
  if (shadow) DrawLines(true);
  DrawLines(false);
}

void CListBoxItem::DrawLines(bool asShadow) {
  CFontSet* fonts = GetCore()->GetFontSet();
  if (fonts == nullptr) return;
  const int left = int(float(ScreenWidth()) * m_textLeft) + (asShadow ? 1 : 0);
  const int width = int(float(ScreenWidth()) * (m_textRight - m_textLeft));
  const int top = int(float(ScreenHeight()) * m_textTop);
  const int band = int(float(ScreenHeight()) * m_lineHeight);
  const int shown = std::min(m_pageSize, GetCount() - m_topLine);
  for (int i = 0; i < shown; ++i) {
    const int line = m_topLine + i;
    // Later choices win: the disabled colour replaces the selected one, and the shadow colour
    // replaces both.
    uint32_t colour = line == m_selected ? m_selectedColour : m_normalColour;
    if (!m_enabled) colour = m_disabledColour;
    if (asShadow) colour = kShadowColour;
    fonts->DrawText(m_drawSurface, m_lines[size_t(line)].c_str(), static_cast<unsigned char>(m_font), &colour, left,
                    top + i * band, width, band, HA_DEFAULT, VA_TOP, false);
  }
}

void CListBoxItem::PreRefresh() {
  if (m_background != nullptr) m_background->PreRefresh();
  if (m_scrollBar != nullptr) m_scrollBar->PreRefresh();
}

void CListBoxItem::Refresh() {
  if (m_background != nullptr) m_background->Refresh();
  if (m_scrollBar != nullptr) m_scrollBar->Refresh();
}

void CListBoxItem::SetPosition(float x, float y) {
  // The offsets are taken before the base class changes m_x and m_y. Moving the parts by them
  // keeps their place relative to the list. The height is unchanged, so the page size needs no
  // update.
  const float dx = x - m_x;
  const float dy = y - m_y;
  CItem::SetPosition(x, y);
  if (m_background != nullptr) m_background->SetPosition(m_background->GetX() + dx, m_background->GetY() + dy);
  if (m_scrollBar != nullptr) m_scrollBar->SetPosition(m_scrollBar->GetX() + dx, m_scrollBar->GetY() + dy);
  ComputeTextRect();
}

void CListBoxItem::SetSize(float width, float height) {
  CItem::SetSize(width, height);
  ComputeTextRect();
  ComputePage();
}
