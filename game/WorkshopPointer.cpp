/*
 * Keeps the cursor id and passes it to the core each frame, with the held object's picture at the
 * pointer while carrying. Taking and placing switch the id at once and play the same sound.
 */
#include "game/WorkshopPointer.h"

#include "core/Core.h"
#include "game/WorkshopContext.h"
#include "game/WorkshopDescription.h"
#include "game/WorkshopStore.h"

CWorkshopPointer::CWorkshopPointer(const CWorkshopContext& context, CWorkshopDescription& description)
    : m_context(context), m_description(description) {}

void CWorkshopPointer::SetDragCursor() {
  CCore* core = GetCore();
  core->Cursor(kCursorCarrying, "spr\\c_atelier.spr");
  m_cursorId = kCursorCarrying;
  workshop::ShowAtPointer(workshop::GetHeldSprite());
}

void CWorkshopPointer::OnObjectTaken() {
  SetDragCursor();
  m_context.PlaySound("AT_PrendreItem");
}

void CWorkshopPointer::OnObjectPlaced() {
  m_cursorId = kCursorNormal;
  workshop::ShowAtPointer(nullptr);
  // Expects the held object to be released already: with no held sprite the description resets its
  // scroll and disables the buttons.
  m_description.UpdateTextScrollButtons();
  m_context.PlaySound("AT_PrendreItem");
}

void CWorkshopPointer::UpdatePointer() {
  CCore* core = GetCore();
  core->GetCursorState().SetVisible(m_inputEnabled);
  // Any id but the carrying one removes the picture each frame.
  if (m_cursorId != kCursorCarrying) workshop::ShowAtPointer(nullptr);
  core->SetCursor(m_cursorId);
}
