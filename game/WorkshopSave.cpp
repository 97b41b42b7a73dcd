#include "game/WorkshopSave.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/Core.h"
#include "game/RecordBytes.h"

namespace workshop {
namespace {

// The record's bytes.
using namespace record;

constexpr uint32_t kCellsPerPage = kColumnCount * kRowCount;
// The fewest bytes an item takes (an empty name, the age and the id), and a
// result count (an empty name and the count).
constexpr size_t kMinItem = 4 + 4 + 4;
constexpr size_t kMinResultCount = 4 + 4;

void PutPage(CByteWriter& out, uint32_t index, const InventoryPage& page, uint32_t now) {
  uint32_t filled = 0;
  for (const auto& cell : page) filled += cell.second.name.empty() ? 0 : 1;
  out.U32(index);
  out.U32(filled);
  for (const auto& [key, item] : page) {
    if (item.name.empty()) continue;
    out.I32(key.first);
    out.I32(key.second);
    PutItem(out, item, now);
  }
}

// A slot that may be empty: a flag, then the item when there is one.
void PutSlot(CByteWriter& out, const WorkshopItem& item, uint32_t now) {
  out.U32(item.name.empty() ? 0 : 1);
  if (!item.name.empty()) PutItem(out, item, now);
}

void PutCounters(CByteWriter& out, const WorkshopState& state) {
  for (const int32_t value :
       {state.currentCombination, state.currentDecomposition, state.currentPage, state.oysterCount,
        state.reservedCounter, state.comic04Given, state.combi49BonusGiven, state.combi41BonusGiven}) {
    out.I32(value);
  }
  out.U32(state.encyclopediaAlertGiven ? 1 : 0);
}

// A page record names its page; its cells lie on the page, once each, and
// bear an object's name (a saved game writes no other).
bool GetPage(CByteReader& in, WorkshopRecord& record, uint32_t now, const ObjectCheck& isObject) {
  const uint32_t index = in.U32();
  const uint32_t count = in.U32();
  if (!in.Ok() || index >= kPageCount || count > kCellsPerPage) return false;
  InventoryPage page;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t column = in.U32();
    const uint32_t row = in.U32();
    WorkshopItem item;
    if (!GetItem(in, item, now)) return false;
    if (column >= kColumnCount || row >= kRowCount || !isObject(item.name)) return false;
    const CellKey key{static_cast<int32_t>(column), static_cast<int32_t>(row)};
    if (!page.emplace(key, std::move(item)).second) return false;
  }
  record.state.pages[index] = std::move(page);
  record.pageNamed[index] = true;
  return true;
}

bool GetPages(CByteReader& in, WorkshopRecord& record, uint32_t now, const ObjectCheck& isObject) {
  const uint32_t count = in.U32();
  if (!in.Ok() || count > kPageCount) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!GetPage(in, record, now, isObject)) return false;
  }
  return true;
}

// Nothing limits how many objects the hands hold, so neither does the
// reader: what a game saved loads back. The count is bounded by the bytes
// that follow it.
bool GetHandPile(CByteReader& in, WorkshopState& state, uint32_t now, const ObjectCheck& isObject) {
  uint32_t count;
  if (!in.Count(count, kMinItem)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    WorkshopItem item;
    if (!GetItem(in, item, now) || !isObject(item.name)) return false;
    state.handPile.push_back(std::move(item));
  }
  return true;
}

// A slot saved empty is emptied: an object from before the load must not
// stay in hand or with the companion. A slot saved full names its object.
bool GetSlot(CByteReader& in, WorkshopItem& item, uint32_t now, const ObjectCheck& isObject) {
  const uint32_t flag = in.U32();
  if (!in.Ok()) return false;
  return flag == 0 || (flag == 1 && GetItem(in, item, now) && isObject(item.name));
}

bool GetHeld(CByteReader& in, WorkshopState& state, uint32_t now, const ObjectCheck& isObject) {
  if (!GetSlot(in, state.held, now, isObject)) return false;
  return state.held.name.empty() || GetName(in, state.heldSpriteFile);
}

bool GetCounters(CByteReader& in, WorkshopState& state) {
  for (int32_t* value :
       {&state.currentCombination, &state.currentDecomposition, &state.currentPage, &state.oysterCount,
        &state.reservedCounter, &state.comic04Given, &state.combi49BonusGiven, &state.combi41BonusGiven}) {
    in.I32(*value);
  }
  state.encyclopediaAlertGiven = in.U32() != 0;
  return in.Ok() && state.currentPage >= 0 && state.currentPage < kPageCount;
}

bool GetResultCounts(CByteReader& in, WorkshopState& state) {
  uint32_t count;
  if (!in.Count(count, kMinResultCount)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!GetName(in, name)) return false;
    const int32_t value = in.I32();
    if (!in.Ok() || !state.resultCounts.emplace(std::move(name), value).second) return false;
  }
  return true;
}

}  // namespace

bool SaveWorkshopState(CByteWriter& out, uint32_t now) {
  const WorkshopState& state = GetWorkshopState();
  out.U32(kPageCount);
  for (uint32_t index = 0; index < kPageCount; ++index) PutPage(out, index, state.pages[index], now);
  out.U32(static_cast<uint32_t>(state.handPile.size()));
  for (const WorkshopItem& item : state.handPile) PutItem(out, item, now);
  PutSlot(out, state.companion, now);
  PutSlot(out, state.held, now);
  if (!state.held.name.empty()) out.Text(state.heldSpriteFile);
  PutCounters(out, state);
  out.U32(static_cast<uint32_t>(state.resultCounts.size()));
  for (const auto& [name, count] : state.resultCounts) {
    out.Text(name);
    out.I32(count);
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

bool ReadWorkshopState(CByteReader& in, uint32_t now, const ObjectCheck& isObject, WorkshopRecord& record) {
  WorkshopState& state = record.state;
  return GetCombiTable() != nullptr && GetPages(in, record, now, isObject) &&
         GetHandPile(in, state, now, isObject) && GetSlot(in, state.companion, now, isObject) &&
         GetHeld(in, state, now, isObject) && GetCounters(in, state) && GetResultCounts(in, state) &&
         record.table.Read(in, now, record.nextCombinationId);
}

void ApplyWorkshopState(WorkshopRecord&& record) {
  // Pages the record does not name keep their cells.
  WorkshopState& current = GetWorkshopState();
  for (size_t index = 0; index < kPageCount; ++index) {
    if (!record.pageNamed[index]) record.state.pages[index] = std::move(current.pages[index]);
  }
  if (CCombiTable* table = GetCombiTable()) table->Adopt(std::move(record.table), record.nextCombinationId);
  ReplaceWorkshopState(std::move(record.state));
}

bool LoadWorkshopState(CByteReader& in, uint32_t now, const ObjectCheck& isObject) {
  WorkshopRecord record;
  if (!ReadWorkshopState(in, now, isObject, record)) return false;
  ApplyWorkshopState(std::move(record));
  return true;
}

}  // namespace workshop
