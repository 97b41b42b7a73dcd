/*
 * Runs a vertical scroll bar made of three sprites: an up button, a down button and a knob. Update
 * feeds the mouse to HandleMouse, which serves the knob first and the buttons only while no drag
 * is on. Both paths change m_value, and PlaceKnob derives the knob's position from it. Positions
 * and sizes are fractions of the screen, so the mouse is divided by the screen size before it is
 * compared with them.
 */
#include "scene/ScrollBarItem.h"

#include <algorithm>
#include <new>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/SprItem.h"

namespace {

constexpr int kFrameNormal = 0;
constexpr int kFrameHovered = 1;
constexpr int kFramePressed = 2;
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;

// Returns a part the caller owns, or null when the file is missing or the sprite cannot be made; a
// half-made part is deleted here.
CSprItem* MakePart(const std::string& name, const char* file) {
  auto* part = new (std::nothrow) CSprItem;
  if (part == nullptr) return nullptr;
  if (file == nullptr || !part->Create(name, file, 1, 0, 0, kDesignWidth, kDesignHeight, false, false)) {
    delete part;
    return nullptr;
  }
  // The sprite's frames stand for normal, hovered and pressed, so they are chosen by SetFrame and
  // must not play as an animation.
  part->Animate(false);
  part->SetFrame(kFrameNormal);
  return part;
}

// Hit tests the part against its own box: the scroll bar's parts are never
// hidden or disabled on their own.
bool IsOn(const CSprItem* part, float fx, float fy) {
  return part->GetX() <= fx && fx <= part->GetX() + part->GetWidth() && part->GetY() <= fy &&
         fy <= part->GetY() + part->GetHeight();
}

}  // namespace

void CScrollBarItem::Release() {
  CItem::Release();
  DeleteItemPart(m_up);
  DeleteItemPart(m_down);
  DeleteItemPart(m_knob);
  m_dragging = false;
}

bool CScrollBarItem::Create(const std::string& name, float x, float y, float width, float height,
                            const char* upFile, const char* downFile, const char* knobFile) {
  if (!CItem::Init(name, x, y, width, height)) return false;
  m_up = MakePart(name, upFile);
  m_down = MakePart(name, downFile);
  m_knob = MakePart(name, knobFile);
  if (m_up == nullptr || m_down == nullptr || m_knob == nullptr) return false;
  m_up->SetPosition(x, y);
  // The parts' heights are known only once their sprites exist, so the down button is placed from
  // the bottom edge after creation.
  m_down->SetPosition(x, y + height - m_down->GetHeight());
  m_knob->SetPosition(x, y + m_up->GetHeight());
  m_value = 0;
  return true;
}

float CScrollBarItem::GetRatio() const {
  // With a range of 10 to 30, a value of 15 gives 5 / 20 = 0.25. The range check avoids a division
  // by zero.
  return HasRange() ? float(m_value - m_minimum) / float(m_maximum - m_minimum) : 0.0f;
}

void CScrollBarItem::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  // A maximum below the minimum collapses the range: (5, 3) becomes 5 to 5.
  m_maximum = std::max(minimum, maximum);
  m_value = std::clamp(m_value, m_minimum, m_maximum);
  if (HasRange()) return;
  // A drag must end with the range: HandleKnob no longer runs then, and a drag left on would keep
  // HandleMouse from ever reaching the buttons.
  m_dragging = false;
  if (m_knob != nullptr) m_knob->SetFrame(kFrameNormal);
}

void CScrollBarItem::SetValue(int value) {
  m_value = std::clamp(value, m_minimum, m_maximum);
  PlaceKnob();
}

void CScrollBarItem::PlaceKnob() {
  if (!HasRange() || m_knob == nullptr || m_up == nullptr || m_down == nullptr) return;
  // The track is what the buttons and the knob's own height leave free. A bar of 0.5 with buttons
  // of 0.05 and a knob of 0.1 has 0.3, so a ratio of 0.5 puts the knob 0.05 + 0.15 = 0.2 below the
  // top.
  const float track = m_height - m_up->GetHeight() - m_down->GetHeight() - m_knob->GetHeight();
  m_knob->SetPosition(m_x, m_y + m_up->GetHeight() + GetRatio() * track);
}

int CScrollBarItem::Update(int gameTimeMs) {
  if (!m_enabled) return gameTimeMs;
  const int previous = CItem::Update(gameTimeMs);
  m_repeatTime += m_updateDelta;
  HandleMouse();
  return previous;
}

void CScrollBarItem::HandleMouse() {
  CCore* core = GetCore();
  const float fx = float(MousePosition.x) / float(core->GetScreenWidth());
  const float fy = float(MousePosition.y) / float(core->GetScreenHeight());
  const bool down = (MouseButtons & 1) != 0;
  // Released: the next press steps at once.
  if (!down) m_repeatTime = kRepeatDelayMs + 1;
  // Comes after the reset above, so a button released while the cursor is hidden still counts as
  // released.
  if (!core->GetCursorState().IsVisible()) return;
  if (m_knob != nullptr && HasRange()) HandleKnob(fx, fy, down);
  // While dragging, the mouse may cross the buttons without pressing them.
  if (m_dragging) return;
  if (m_up != nullptr) HandleButton(m_up, -1, fx, fy, down);
  if (m_down != nullptr) HandleButton(m_down, 1, fx, fy, down);
}

void CScrollBarItem::HandleKnob(float fx, float fy, bool down) {
  const bool on = IsOn(m_knob, fx, fy);
  if (m_dragging && down) {
    const float top = m_y + (m_up != nullptr ? m_up->GetHeight() : 0.0f);
    const float bottom = m_y + m_height - (m_down != nullptr ? m_down->GetHeight() : 0.0f) - m_knob->GetHeight();
    const float ratio = bottom > top ? std::clamp(((fy - m_grabOffset) - top) / (bottom - top), 0.0f, 1.0f) : 0.0f;
    // Adding 0.5 rounds to the nearest value: with 0 to 10, a ratio of 0.525 gives 5.75, cut to 5.
    // PlaceKnob then snaps the knob to that value's place.
    m_value = m_minimum + int(float(m_maximum - m_minimum) * ratio + 0.5f);
    PlaceKnob();
  } else if (m_dragging) {
    m_dragging = false;
    m_knob->SetFrame(on ? kFrameHovered : kFrameNormal);
  } else if (on && down) {
    m_dragging = true;
    m_knob->SetFrame(kFramePressed);
    // Remembers where the knob was gripped, so it does not jump to put its top edge under the
    // mouse.
    m_grabOffset = fy - m_knob->GetY();
  } else {
    m_knob->SetFrame(on ? kFrameHovered : kFrameNormal);
  }
}

void CScrollBarItem::HandleButton(CSprItem* button, int step, float fx, float fy, bool down) {
  if (!IsOn(button, fx, fy)) {
    button->SetFrame(kFrameNormal);
    return;
  }
  if (!down) {
    button->SetFrame(kFrameHovered);
    return;
  }
  button->SetFrame(kFramePressed);
  // A held button steps again only after more than kRepeatDelayMs; a fresh press passes at once
  // because HandleMouse set the time just above that limit.
  if (m_repeatTime <= kRepeatDelayMs) return;
  m_repeatTime = 0;
  if (HasRange()) SetValue(m_value + step);
}

void CScrollBarItem::OnPaint() {
  if (!m_visible) return;
  if (m_up != nullptr) m_up->OnPaint();
  if (m_down != nullptr) m_down->OnPaint();
  if (m_knob != nullptr && HasRange()) m_knob->OnPaint();
}

void CScrollBarItem::SetPosition(float x, float y) {
  // The shift is taken before the base class stores the new position, and it moves each part
  // equally, so the knob keeps its place on the track.
  const float dx = x - m_x;
  const float dy = y - m_y;
  CItem::SetPosition(x, y);
  for (CSprItem* part : {m_up, m_down, m_knob}) {
    if (part != nullptr) part->SetPosition(part->GetX() + dx, part->GetY() + dy);
  }
}

void CScrollBarItem::PreRefresh() {
  for (CSprItem* part : {m_up, m_down, m_knob}) {
    if (part != nullptr) part->PreRefresh();
  }
}

void CScrollBarItem::Refresh() {
  for (CSprItem* part : {m_up, m_down, m_knob}) {
    if (part != nullptr) part->Refresh();
  }
}

void CScrollBarItem::SetSize(float width, float height) {
  // The new height has to be stored first, because PlaceKnob computes the track from m_height. The
  // value stays the same; only its place on the track changes.
  CItem::SetSize(width, height);
  if (m_down != nullptr) m_down->SetPosition(m_x, m_y + height - m_down->GetHeight());
  PlaceKnob();
}
