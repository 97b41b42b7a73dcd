/*
 * Flips a frame number between 0 and 1 once more than kBlinkMs has passed, and gives it to the
 * button's sprite on each Blink.
 */
#include "game/BlinkingButton.h"

#include "game/WorkshopContext.h"
#include "scene/SprItem.h"

void CBlinkingButton::Restart(uint32_t now) {
  m_time = now;
  m_frame = 0;
}

void CBlinkingButton::Blink(uint32_t now) {
  if (now - m_time > kBlinkMs) {
    m_frame = 1 - m_frame;
    m_time = now;
  }
  if (CSprItem* sprite = CWorkshopContext::SpriteOf(m_button)) sprite->SetFrame(m_frame);
}
