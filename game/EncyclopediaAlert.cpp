/*
 * Runs the encyclopedia key's alert as a small state machine. AddKey makes the sprite and picks
 * the first state from the workshop state's flag; after Start, successive updates go from kStart
 * through kBeeping to kDone by the clock they are passed.
 */
#include "game/EncyclopediaAlert.h"

#include "game/WorkshopContext.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

constexpr uint32_t kBeepMs = 500;
constexpr uint32_t kAlertMs = 5001;

}  // namespace

CEncyclopediaAlert::CEncyclopediaAlert(const CWorkshopContext& context) : m_context(context) {}

void CEncyclopediaAlert::AddKey() {
  m_key = m_context.AddSprite("Encyclopedia", 945, 479, 59, 58, 61, "SPR_Encyclopedia", "Spr\\A_encyclo.SPR", 250);
  const bool alertGiven = workshop::GetWorkshopState().encyclopediaAlertGiven;
  if (auto* key = dynamic_cast<CSprItem*>(m_key->GetItem())) key->SetFrame(alertGiven ? 1 : 0);
  m_state = alertGiven ? kDone : kOff;
}

void CEncyclopediaAlert::UpdateEncyclopediaAlert(uint32_t now) {
  CSprItem* key = CWorkshopContext::SpriteOf(m_key);
  switch (m_state) {
    case kOff:
      if (key != nullptr) {
        key->SetFrame(0);
        key->Animate(false);
      }
      break;
    case kStart:
      // Set as the alert begins, not when it ends, so a key added again midway comes up lit and in
      // kDone.
      workshop::GetWorkshopState().encyclopediaAlertGiven = true;
      if (key != nullptr) {
        key->looping = true;
        key->SetFrame(0);
        key->Animate(true);
      }
      m_start = now;
      // Backdated by one interval so that the first kBeeping update beeps at once; unsigned
      // subtraction keeps this right even when now is below 500.
      m_lastSound = now - kBeepMs;
      m_state = kBeeping;
      break;
    case kBeeping:
      if (now - m_lastSound >= kBeepMs) {
        m_context.PlaySound("AT_AlerteEncyclo");
        m_lastSound = now;
      }
      if (now - m_start >= kAlertMs) {
        m_state = kDone;
        if (key != nullptr) key->Animate(false);
      }
      break;
    default:
      if (key != nullptr) {
        key->SetFrame(1);
        key->Animate(false);
      }
      break;
  }
}
