/*
 * Turns the number of open combinations into a small state machine that plays one sprite forwards
 * to open and backwards to close. AddShutter creates the widget, then UpdateShutter runs each
 * frame: it counts, picks a state on a change to or from zero, and moves the animation on.
 */
#include "game/WorkshopShutter.h"

#include "game/WorkshopContext.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

CWorkshopShutter::CWorkshopShutter(const CWorkshopContext& context) : m_context(context) {}

void CWorkshopShutter::AddShutter() {
  m_shutter = m_context.AddSprite("Volet", 199, 448, 645, 131, CWidget::kNoText, "SPR_Volet", "Spr\\A_Volet.spr", 33);
  m_shutter->SetEnabled(false);
}

void CWorkshopShutter::UpdateShutter() {
  CCombiTable* table = workshop::GetCombiTable();
  int open = 0;
  for (int32_t id = table != nullptr ? table->GetFirstCombinationId() : -1; id != -1;
       id = table->GetNextCombinationId(id)) {
    ++open;
  }
  // Only the step to or from zero matters: going from 1 to 2 changes nothing, going from 2 to 0
  // starts the closing.
  if (open == 0 && m_previousOpenCount > 0) m_state = kStartClosing;
  if (open > 0 && m_previousOpenCount == 0) m_state = kStartOpening;
  m_previousOpenCount = open;
  CSprItem* shutter = CWorkshopContext::SpriteOf(m_shutter);
  // The state is already set here, so a start state waits until there is a sprite to play it.
  if (shutter == nullptr) return;
  const int last = shutter->GetFrameCount() - 1;
  switch (m_state) {
    case kStartOpening:
      shutter->reversed = false;
      shutter->looping = false;
      shutter->SetFrame(0);
      shutter->Animate(true);
      m_context.PlaySound("AT_OuvreZone");
      m_state = kOpening;
      break;
    case kOpening:
    case kOpen:
      // An animation that stopped early also counts as finished, so the shutter cannot stay stuck
      // halfway.
      if (m_state == kOpen || shutter->GetFrame() >= last || !shutter->IsAnimating()) {
        shutter->SetFrame(last);
        shutter->Animate(false);
        m_state = kOpen;
      }
      break;
    case kStartClosing:
      shutter->reversed = true;
      shutter->looping = false;
      shutter->SetFrame(last);
      shutter->Animate(true);
      m_context.PlaySound("AT_FermeZone");
      m_state = kClosing;
      break;
    case kClosing:
      if (shutter->GetFrame() <= 0 || !shutter->IsAnimating()) {
        shutter->Animate(false);
        shutter->SetFrame(0);
        m_state = kClosed;
      }
      break;
    default:
      shutter->SetFrame(0);
      shutter->Animate(false);
      break;
  }
}
