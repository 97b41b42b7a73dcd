/*
 * Steps the sprite only while the widget is active, and otherwise swaps in the pause frame for the
 * length of one draw.
 */
#include "game/PausableWidget.h"

#include "scene/SprItem.h"

CPausableWidget::~CPausableWidget() { TakeItem(); }

void CPausableWidget::Update(unsigned gameTimeMs) {
  if (m_active && m_item != nullptr) m_item->Update(int(gameTimeMs));
}

void CPausableWidget::Draw() {
  auto* sprite = dynamic_cast<CSprItem*>(m_item.get());
  if (m_active || sprite == nullptr || sprite->GetFrameCount() <= kPausedFrame) {
    CWidget::Draw();
    return;
  }
  // Put back after the draw, so the animation resumes where it stopped.
  const int frame = sprite->GetFrame();
  sprite->SetFrame(kPausedFrame);
  CWidget::Draw();
  sprite->SetFrame(frame);
}
