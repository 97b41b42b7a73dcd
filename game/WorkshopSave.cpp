#include "game/WorkshopSave.h"

#include <istream>
#include <ostream>

#include "core/Core.h"
#include "game/RecordBytes.h"

namespace workshop {
namespace {

// The record's bytes.
using namespace record;

constexpr uint32_t kCellsPerPage = kColumnCount * kRowCount;
// The main interface's inventory list takes at most 500 objects: a pile
// longer than that was never saved by a game.
constexpr uint32_t kMaxPileObjects = 500;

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
// bear an object's name (a saved game writes no other).
bool GetPage(std::istream& in, WorkshopState& state, uint32_t now, const ObjectCheck& isObject) {
  uint32_t index, count;
  if (!GetU32(in, index) || !GetU32(in, count) || index >= kPageCount || count > kCellsPerPage) return false;
  InventoryPage page;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t column, row;
    WorkshopItem item;
    if (!GetU32(in, column) || !GetU32(in, row) || !GetItem(in, item, now)) return false;
    if (column >= kColumnCount || row >= kRowCount || !isObject(item.name)) return false;
    const CellKey key{static_cast<int32_t>(column), static_cast<int32_t>(row)};
    if (!page.emplace(key, std::move(item)).second) return false;
  }
  state.pages[index] = std::move(page);
  return true;
}

bool GetPages(std::istream& in, WorkshopState& state, uint32_t now, const ObjectCheck& isObject) {
  uint32_t count;
  if (!GetU32(in, count) || count > kPageCount) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!GetPage(in, state, now, isObject)) return false;
  }
  return true;
}

// The pile grows only as its items arrive, so a count larger than the
// record never sizes anything.
bool GetHandPile(std::istream& in, WorkshopState& state, uint32_t now, const ObjectCheck& isObject) {
  uint32_t count;
  if (!GetU32(in, count) || count > kMaxPileObjects) return false;
  state.handPile.clear();
  for (uint32_t i = 0; i < count; ++i) {
    WorkshopItem item;
    if (!GetItem(in, item, now) || !isObject(item.name)) return false;
    state.handPile.push_back(std::move(item));
  }
  return true;
}

// A slot saved empty is emptied: an object from before the load must not
// stay in hand or with the companion. A slot saved full names its object.
bool GetSlot(std::istream& in, WorkshopItem& item, uint32_t now, const ObjectCheck& isObject) {
  uint32_t flag;
  if (!GetU32(in, flag)) return false;
  item = WorkshopItem();
  return flag == 0 || (flag == 1 && GetItem(in, item, now) && isObject(item.name));
}

bool GetHeld(std::istream& in, WorkshopState& state, uint32_t now, const ObjectCheck& isObject) {
  if (!GetSlot(in, state.held, now, isObject)) return false;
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

bool IsGameObject(const std::string& name) {
  const CCore* core = CCore::PeekInstance();
  return core != nullptr && core->FindItem(name) != nullptr;
}

bool ReadWorkshopState(std::istream& in, uint32_t now, const ObjectCheck& isObject, WorkshopRecord& record) {
  // Pages the record does not name keep their cells.
  record.state = GetWorkshopState();
  WorkshopState& state = record.state;
  return GetCombiTable() != nullptr && GetPages(in, state, now, isObject) &&
         GetHandPile(in, state, now, isObject) && GetSlot(in, state.companion, now, isObject) &&
         GetHeld(in, state, now, isObject) && GetCounters(in, state) && GetResultCounts(in, state) &&
         record.table.Read(in, now, record.nextCombinationId);
}

void ApplyWorkshopState(WorkshopRecord&& record) {
  if (CCombiTable* table = GetCombiTable()) table->Adopt(std::move(record.table), record.nextCombinationId);
  ReplaceWorkshopState(std::move(record.state));
}

bool LoadWorkshopState(std::istream& in, uint32_t now, const ObjectCheck& isObject) {
  WorkshopRecord record;
  if (!ReadWorkshopState(in, now, isObject, record)) return false;
  ApplyWorkshopState(std::move(record));
  return true;
}

}  // namespace workshop
