#pragma once

#include <string>
#include <vector>

#include "core/Core.h"

class CItem;

// The cursor table: sixteen slots of cursor sprites, the current slot, the
// drag cursor's lock, the forced cursor and an item drawn at the cursor. The
// slots only point at their items, which the core's item list owns.
class CCursorTable {
 public:
  bool Allocate();
  void Free() { m_slots.clear(); }
  // Whether `slot` is a slot of the table.
  bool IsSlot(int slot) const { return slot >= 0 && slot < static_cast<int>(m_slots.size()); }
  void Fill(int slot, CItem* item, const std::string& file) { m_slots[slot] = CCursorSlot{item, file}; }
  // Refused for the current slot, an empty one, or while the drag cursor holds.
  bool Select(int slot);
  void SetDrag(CItem* item);
  void Release() { m_dragReleased = true; }
  CItem* GetCurrent() const;
  CItem* Find(const std::string& file) const;
  // The slot's item; null for an empty slot or a number outside the table.
  CItem* GetSlotItem(int slot) const { return IsSlot(slot) ? m_slots[slot].item : nullptr; }
  int GetCurrentSlot() const { return m_current; }
  void SetForced(bool on) { m_forced = on; }
  bool IsForced() const { return m_forced; }

  void SetItem(CItem* item, float xOffset, float yOffset);
  void ClearItem() { m_item = nullptr; }
  CItem* GetItem() const { return m_item; }
  float GetItemX() const { return m_itemX; }
  float GetItemY() const { return m_itemY; }
  // The item is going: no slot and no attachment may keep it.
  void Forget(const CItem* item);

 private:
  std::vector<CCursorSlot> m_slots;
  int m_current = CCore::kDefaultCursor;
  bool m_dragReleased = false;
  bool m_forced = false;
  int m_forcedSlot = CCore::kWaitCursor;
  CItem* m_item = nullptr;
  float m_itemX = 0.0f;
  float m_itemY = 0.0f;
};
