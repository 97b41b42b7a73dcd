#pragma once

#include <memory>
#include <string>
#include <vector>

class CItem;

// The items scripts create (cursor sprites among them), owned here until a
// script deletes them or the core is destroyed.
class CItemList {
 public:
  CItemList();
  ~CItemList();
  CItemList(const CItemList&) = delete;
  CItemList& operator=(const CItemList&) = delete;

  void Add(CItem* item);
  // The item handed back out of the list; null when the list does not hold it.
  std::unique_ptr<CItem> Remove(const CItem* item);
  // The first item of exactly that name, or null.
  CItem* FindExact(const std::string& name) const;
  // The first item of that name in any case, or null.
  CItem* Find(const std::string& name) const;
  // Every item, handed back; the list is empty.
  std::vector<std::unique_ptr<CItem>> RemoveAll();
  void PreRefresh();
  void Refresh();
  const std::vector<CItem*>& GetItems() const { return m_items; }

 private:
  std::vector<CItem*> m_items;  // owned
};
