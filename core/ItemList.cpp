/*
 * Keeps items as owned raw pointers in the order they were added and deletes those still held when
 * the list is destroyed. Removal hands ownership to the caller, and look-ups scan from the front.
 */
#include "core/ItemList.h"

#include <algorithm>

#include "platform/system/Paths.h"
#include "scene/Item.h"

CItemList::CItemList() = default;

CItemList::~CItemList() {
  for (CItem* item : m_items) delete item;
}

void CItemList::Add(CItem* item) {
  // Null is never stored, so the loops and look-ups use each entry without a test.
  if (item != nullptr) m_items.push_back(item);
}

std::unique_ptr<CItem> CItemList::Remove(const CItem* item) {
  const auto found = std::find(m_items.begin(), m_items.end(), item);
  if (found == m_items.end()) return nullptr;
  std::unique_ptr<CItem> removed(*found);
  m_items.erase(found);
  return removed;
}

CItem* CItemList::FindExact(const std::string& name) const {
  const auto found =
      std::find_if(m_items.begin(), m_items.end(), [&](const CItem* item) { return item->GetName() == name; });
  return found == m_items.end() ? nullptr : *found;
}

CItem* CItemList::Find(const std::string& name) const {
  const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const CItem* item) {
    return plat::EqualsNoCase(item->GetName(), name);
  });
  return found == m_items.end() ? nullptr : *found;
}

std::vector<std::unique_ptr<CItem>> CItemList::RemoveAll() {
  std::vector<CItem*> items;
  items.swap(m_items);
  std::vector<std::unique_ptr<CItem>> removed;
  // Reserved in advance so that emplace_back cannot reallocate, and so cannot throw, while some
  // items are held only by raw pointers.
  removed.reserve(items.size());
  for (CItem* item : items) removed.emplace_back(item);
  return removed;
}

void CItemList::PreRefresh() {
  for (CItem* item : m_items) item->PreRefresh();
}

void CItemList::Refresh() {
  for (CItem* item : m_items) item->Refresh();
}
