#include "game/WorkshopSave.h"

#include <istream>
#include <ostream>

#include "game/RecordBytes.h"
#include "game/WorkshopStore.h"

namespace workshop {
namespace {

using record::GetI32;
using record::GetItem;
using record::GetName;
using record::GetU32;
using record::PutItem;
using record::PutName;
using record::PutU32;

constexpr uint32_t kCellsPerPage = kColumnCount * kRowCount;

void PutPage(std::ostream& out, uint32_t index, const InventoryPage& page, uint32_t now) {
  uint32_t filled = 0;
  for (const auto& cell : page) filled += cell.second.name.empty() ? 0 : 1;
  PutU32(out, index);
  PutU32(out, filled);
  for (const auto& [key, item] : page) {
    if (item.name.empty()) continue;
    PutU32(out, static_cast<uint32_t>(key.first));
    PutU32(out, static_cast<uint32_t>(key.second));
    PutItem(out, item, now);
  }
}

// A slot that may be empty: a flag, then the item when there is one.
void PutSlot(std::ostream& out, const WorkshopItem& item, uint32_t now) {
  PutU32(out, item.name.empty() ? 0 : 1);
  if (!item.name.empty()) PutItem(out, item, now);
}

void PutCounters(std::ostream& out, const WorkshopState& state) {
  for (const int32_t value :
       {state.currentCombination, state.currentDecomposition, state.currentPage, state.oysterCount,
        state.reservedCounter, state.comic04Given, state.combi49BonusGiven, state.combi41BonusGiven}) {
    PutU32(out, static_cast<uint32_t>(value));
  }
  PutU32(out, state.encyclopediaAlertGiven ? 1 : 0);
}

// A page record names its page; its cells lie on the page, once each, and
// bear a name (a saved game writes no other).
bool GetPage(std::istream& in, WorkshopState& state, uint32_t now) {
  uint32_t index, count;
  if (!GetU32(in, index) || !GetU32(in, count) || index >= kPageCount || count > kCellsPerPage) return false;
  InventoryPage page;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t column, row;
    WorkshopItem item;
    if (!GetU32(in, column) || !GetU32(in, row) || !GetItem(in, item, now)) return false;
    if (column >= kColumnCount || row >= kRowCount || item.name.empty()) return false;
    const CellKey key{static_cast<int32_t>(column), static_cast<int32_t>(row)};
    if (!page.emplace(key, std::move(item)).second) return false;
  }
  state.pages[index] = std::move(page);
  return true;
}

bool GetPages(std::istream& in, WorkshopState& state, uint32_t now) {
  uint32_t count;
  if (!GetU32(in, count) || count > kPageCount) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!GetPage(in, state, now)) return false;
  }
  return true;
}

// The pile grows only as its items arrive, so a count larger than the
// record never sizes anything.
bool GetHandPile(std::istream& in, WorkshopState& state, uint32_t now) {
  uint32_t count;
  if (!GetU32(in, count)) return false;
  state.handPile.clear();
  for (uint32_t i = 0; i < count; ++i) {
    WorkshopItem item;
    if (!GetItem(in, item, now)) return false;
    state.handPile.push_back(std::move(item));
  }
  return true;
}

// A slot saved empty is emptied: an object from before the load must not
// stay in hand or with the companion. A slot saved full names its object.
bool GetSlot(std::istream& in, WorkshopItem& item, uint32_t now) {
  uint32_t flag;
  if (!GetU32(in, flag)) return false;
  item = WorkshopItem();
  return flag == 0 || (GetItem(in, item, now) && !item.name.empty());
}

bool GetHeld(std::istream& in, WorkshopState& state, uint32_t now) {
  if (!GetSlot(in, state.held, now)) return false;
  state.heldSpriteFile.clear();
  return state.held.name.empty() || GetName(in, state.heldSpriteFile);
}

bool GetCounters(std::istream& in, WorkshopState& state) {
  uint32_t alertGiven;
  for (int32_t* value :
       {&state.currentCombination, &state.currentDecomposition, &state.currentPage, &state.oysterCount,
        &state.reservedCounter, &state.comic04Given, &state.combi49BonusGiven, &state.combi41BonusGiven}) {
    if (!GetI32(in, *value)) return false;
  }
  if (!GetU32(in, alertGiven)) return false;
  state.encyclopediaAlertGiven = alertGiven != 0;
  return state.currentPage >= 0 && state.currentPage < kPageCount;
}

bool GetResultCounts(std::istream& in, WorkshopState& state) {
  uint32_t count;
  if (!GetU32(in, count)) return false;
  state.resultCounts.clear();
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    int32_t value;
    if (!GetName(in, name) || !GetI32(in, value)) return false;
    if (!state.resultCounts.emplace(std::move(name), value).second) return false;
  }
  return true;
}

}  // namespace

bool SaveWorkshopState(std::ostream& out, uint32_t now) {
  const WorkshopState& state = GetWorkshopState();
  PutU32(out, kPageCount);
  for (uint32_t index = 0; index < kPageCount; ++index) PutPage(out, index, state.pages[index], now);
  PutU32(out, static_cast<uint32_t>(state.handPile.size()));
  for (const WorkshopItem& item : state.handPile) PutItem(out, item, now);
  PutSlot(out, state.companion, now);
  PutSlot(out, state.held, now);
  if (!state.held.name.empty()) PutName(out, state.heldSpriteFile);
  PutCounters(out, state);
  PutU32(out, static_cast<uint32_t>(state.resultCounts.size()));
  for (const auto& [name, count] : state.resultCounts) {
    PutName(out, name);
    PutU32(out, static_cast<uint32_t>(count));
  }
  if (const CCombiTable* table = GetCombiTable()) {
    table->Save(out, now);
  } else {
    CCombiTable().Save(out, now);  // no game: the recipes as a new game has them
  }
  return true;
}

bool LoadWorkshopState(std::istream& in, uint32_t now) {
  // Pages the record does not name keep their cells.
  WorkshopState staged = GetWorkshopState();
  CCombiTable* table = GetCombiTable();
  if (table == nullptr || !GetPages(in, staged, now) || !GetHandPile(in, staged, now) ||
      !GetSlot(in, staged.companion, now) || !GetHeld(in, staged, now) || !GetCounters(in, staged) ||
      !GetResultCounts(in, staged)) {
    return false;
  }
  // The table's record comes last and its Load changes nothing when it
  // fails, so once it succeeds the store can take the staged part.
  if (!table->Load(in, now)) return false;
  ReplaceWorkshopState(std::move(staged));
  return true;
}

}  // namespace workshop
