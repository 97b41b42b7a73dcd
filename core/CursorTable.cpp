/*
 * Keeps the cursor slots and decides which item is shown as the cursor. Allocate must come first,
 * since until then no number is a valid slot. A forced cursor replaces what GetCurrent gives but
 * leaves the selection alone, so the selected slot returns when the forcing ends.
 */
#include "core/CursorTable.h"

bool CCursorTable::Allocate() {
  Free();
  m_slots.assign(CCore::kCursorSlots, CCursorSlot{});
  return true;
}

bool CCursorTable::Select(int slot) {
  // Release only lifts this lock; the drag slot stays current until another slot is selected.
  if (m_current == CCore::kDragCursor && !m_dragReleased) return false;
  if (slot == m_current || !IsSlot(slot)) return false;
  if (m_slots[slot].item == nullptr) return false;
  m_current = slot;
  return true;
}

void CCursorTable::SetDrag(CItem* item) {
  // Covers a table that is not allocated, where the write below would go outside the vector.
  if (static_cast<int>(m_slots.size()) <= CCore::kDragCursor) return;
  m_slots[CCore::kDragCursor].item = item;
  if (item != nullptr) {
    m_current = CCore::kDragCursor;
    m_dragReleased = false;
  } else {
    // Ending a drag goes to the default slot, not to the one that was current before it.
    m_current = CCore::kDefaultCursor;
  }
}

CItem* CCursorTable::GetCurrent() const {
  const int slot = m_forced ? m_forcedSlot : m_current;
  return IsSlot(slot) ? m_slots[slot].item : nullptr;
}

CItem* CCursorTable::Find(const std::string& file) const {
  for (const CCursorSlot& slot : m_slots) {
    if (slot.file == file) return slot.item;
  }
  return nullptr;
}

void CCursorTable::SetItem(CItem* item, float xOffset, float yOffset) {
  m_item = item;
  m_itemX = xOffset;
  m_itemY = yOffset;
}

void CCursorTable::Forget(const CItem* item) {
  // Cursor slots and the cursor attachment only point into the list; they
  // must not keep an item the list no longer holds.
  for (CCursorSlot& slot : m_slots) {
    if (slot.item == item) slot.item = nullptr;
  }
  if (m_item == item) m_item = nullptr;
}
