/*
 * Keeps one record per item address and answers queries over them by state, kind, mark or
 * generation. The CItem constructor enters each item, and SetState then moves its record along and
 * marks it. NewGeneration raises the counter and clears the marks, so a mark shows a state change
 * since the last generation unless ClearMarks removed it.
 */
#include "scene/ItemRegistry.h"

#include "scene/Item.h"

int CItemRegistry::s_generation = 0;

namespace {

// The wildcard 21 lies just past the last item kind, 20, so a new kind with that code would match
// everything.
bool KindMatches(const ItemRecord& record, int kind) {
  return kind == CItemRegistry::kAnyKind || record.kind == kind;
}

bool StateMatches(const ItemRecord& record, int state) {
  return state == CItemRegistry::kAnyState || record.state == state;
}

template <class Predicate>
size_t Collect(std::map<const CItem*, ItemRecord>& records, std::vector<ItemRecord*>& out,
               Predicate matches) {
  for (auto& [address, record] : records) {
    // The pointers stay usable while further items are added, because map nodes do not move; Clear
    // makes them dangle.
    if (matches(record)) out.push_back(&record);
  }
  return out.size();
}

}  // namespace

std::map<const CItem*, ItemRecord>& CItemRegistry::Records() {
  // Built on first use so that items constructed by static initialisers of
  // other files find it ready.
  static std::map<const CItem*, ItemRecord> records;
  return records;
}

void CItemRegistry::Add(CItem* item) {
  if (item == nullptr) return;
  ItemRecord record;
  record.item = item;
  record.name = item->GetName();
  record.kind = item->GetKind();
  record.generation = s_generation;
  Records().emplace(item, std::move(record));
}

bool CItemRegistry::SetState(CItem* item, int state) {
  const auto found = Records().find(item);
  if (found == Records().end()) return false;
  ItemRecord& record = found->second;
  // Only this state reads the item itself. The others use its address merely as a key, so they can
  // be set for an item already being destroyed.
  if (state == 1) record.name = item->GetName();
  record.previousState = record.state;
  record.state = state;
  record.marked = true;
  return true;
}

void CItemRegistry::NewGeneration() {
  ++s_generation;
  for (auto& [address, record] : Records()) record.marked = false;
}

void CItemRegistry::ClearMarks(int state, int kind) {
  for (auto& [address, record] : Records()) {
    if (StateMatches(record, state) && KindMatches(record, kind)) record.marked = false;
  }
}

size_t CItemRegistry::FindByState(std::vector<ItemRecord*>& out, int state, int kind) {
  return Collect(Records(), out, [&](const ItemRecord& r) {
    return StateMatches(r, state) && KindMatches(r, kind);
  });
}

size_t CItemRegistry::FindMarked(std::vector<ItemRecord*>& out, int kind) {
  return Collect(Records(), out, [&](const ItemRecord& r) { return r.marked && KindMatches(r, kind); });
}

size_t CItemRegistry::FindUnmarked(std::vector<ItemRecord*>& out, int kind) {
  return Collect(Records(), out, [&](const ItemRecord& r) { return !r.marked && KindMatches(r, kind); });
}

// The bound is inclusive: for records entered in generations 0, 1 and 2, asking for 1 finds the
// last two.
size_t CItemRegistry::FindSinceGeneration(std::vector<ItemRecord*>& out, int generation, int kind) {
  return Collect(Records(), out, [&](const ItemRecord& r) {
    return r.generation >= generation && KindMatches(r, kind);
  });
}

int CItemRegistry::GetGeneration() { return s_generation; }

void CItemRegistry::Clear() {
  Records().clear();
  s_generation = 0;
}

// A record starts in state 0, which has no name here and gives "Unknown state" until SetState is
// called.
const char* ItemStateName(int state) {
  switch (state) {
    case 1: return "Created";
    case 2: return "Destroyed";
    case 3: return "PreRefreshed";
    case 4: return "Refreshed";
    case 5: return "Deleted";
    case 6: return "Instable";
    default: return "Unknown state";
  }
}
