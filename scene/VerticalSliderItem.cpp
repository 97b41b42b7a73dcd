/*
 * Turns vertical cursor movement into a level, and the level into the place of the knob sprite.
 * Update starts, follows and ends a drag from the left button's state, then has PlaceKnob move the
 * sprite, so a level written from outside shows at the next Update. The grab height and level are
 * recorded once at the press, and the drag is measured from them, so rounding does not build up
 * from frame to frame.
 */
#include "scene/VerticalSliderItem.h"

#include <algorithm>

#include "core/Core.h"
#include "display/InputDispatch.h"

namespace {

constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

}  // namespace

bool CVerticalSliderItem::Create(const std::string& name, const char* knobFile, float x, float y, float width,
                                 float height) {
  if (!CItem::Init(name, x, y, width, height)) return false;
  if (knobFile == nullptr || !m_knob.Create(name, knobFile, 0, x, y, kDesignWidth, kDesignHeight, false, false))
    return false;
  m_knob.SetPosition(x + width / 2 - m_knob.GetWidth() / 2, y);
  return true;
}

int CVerticalSliderItem::Update(int /*gameTimeMs*/) {
  CCore* core = GetCore();
  const float fx = float(MousePosition.x) / float(core->GetScreenWidth());
  const float fy = float(MousePosition.y) / float(core->GetScreenHeight());
  const bool pressed = core->m_leftButton;
  if (m_dragging && pressed) {
    // Cursor heights are fractions of the screen: grabbed at 0.50 with level 40 on 600 rows, a
    // cursor at 0.55 gives 0.05 x 600 + 40 = 70.
    const float moved = (fy - m_grabY) * float(core->GetScreenHeight()) + m_grabLevel;
    level = std::max(std::min(moved, maximum), minimum);
    NotifyEvent("Scroll", m_notifyData, 0);
  } else if (m_dragging) {
    m_dragging = false;
    core->ShowCursor(true);
  } else if (pressed && m_knob.HitTest(fx, fy)) {
    m_grabY = fy;
    m_grabLevel = level;
    core->ShowCursor(false);
    m_dragging = true;
  }
  PlaceKnob();
  return m_lastUpdateTime;
}

void CVerticalSliderItem::PlaceKnob() {
  // An empty range has no place along the track: the knob stays at the top.
  const float ratio = maximum > minimum ? (level - minimum) / (maximum - minimum) : 0.0f;
  m_knob.SetPosition(m_x + m_width / 2 - m_knob.GetWidth() / 2, m_y + m_height * ratio);
}

void CVerticalSliderItem::OnPaint() {
  if (m_visible) m_knob.OnPaint();
}

void CVerticalSliderItem::SetPosition(float x, float y) {
  CItem::SetPosition(x, y);
  m_knob.SetPosition(x, y);
}
