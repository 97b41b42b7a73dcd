// The workshop section as this game's store holds it: the workshop screen
// has no pages, state or name map here, so they are written empty and only
// checked when read; the pile, the held object and the combination table
// come back.
#include "game/GameSaveWorkshop.h"

#include <istream>
#include <ostream>

#include "core/Core.h"
#include "game/MainInterface.h"
#include "game/WorkshopStore.h"

namespace workshop {
namespace {

constexpr uint32_t kPages = 8;
constexpr uint32_t kCellColumns = 7;
constexpr uint32_t kCellRows = 4;
constexpr int kStateValues = 9;
// The smallest item record: a name length, an age and a value.
constexpr uint64_t kItemBytes = 12;

void Put(std::ostream& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>(value >> shift));
}

bool Get(std::istream& in, uint32_t& value) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  return true;
}

// A count no larger than the bytes left could hold, at `bytes` each.
bool GetCount(std::istream& in, uint32_t& count, uint64_t bytes) {
  if (!Get(in, count)) return false;
  const std::streampos here = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff left = in.tellg() - here;
  in.seekg(here);
  return uint64_t(count) * bytes <= uint64_t(left);
}

bool SkipText(std::istream& in) {
  uint32_t length = 0;
  return GetCount(in, length, 1) && static_cast<bool>(in.ignore(length));
}

bool ReadPages(std::istream& in, uint32_t now) {
  uint32_t pages = 0;
  if (!Get(in, pages) || pages > kPages) return false;
  for (uint32_t p = 0; p < pages; ++p) {
    uint32_t index = 0, cells = 0;
    if (!Get(in, index) || index >= kPages || !GetCount(in, cells, 8 + kItemBytes)) return false;
    for (uint32_t c = 0; c < cells; ++c) {
      uint32_t column = 0, row = 0;
      WorkshopItem item;
      if (!Get(in, column) || !Get(in, row) || column >= kCellColumns || row >= kCellRows || !item.Load(in, now)) {
        return false;
      }
    }
  }
  return true;
}

bool ReadFlaggedItem(std::istream& in, WorkshopItem& item, uint32_t now) {
  uint32_t flag = 0;
  if (!Get(in, flag) || flag > 1) return false;
  return flag == 0 || item.Load(in, now);
}

bool ReadStateAndNames(std::istream& in) {
  uint32_t value = 0;
  for (int i = 0; i < kStateValues; ++i) {
    if (!Get(in, value)) return false;
  }
  uint32_t names = 0;
  if (!GetCount(in, names, 8)) return false;
  for (uint32_t i = 0; i < names; ++i) {
    if (!SkipText(in) || !Get(in, value)) return false;
  }
  return true;
}

CCombiTable* MainCombiTable() {
  const auto* main = dynamic_cast<const CMainInterface*>(GetCore()->GetMainInterface());
  return main != nullptr ? main->GetCombiTable() : nullptr;
}

}  // namespace

bool SaveWorkshopState(std::ostream& out, uint32_t now) {
  Put(out, kPages);
  for (uint32_t page = 0; page < kPages; ++page) {
    Put(out, page);
    Put(out, 0);
  }
  Put(out, uint32_t(GetHandPile().size()));
  for (const WorkshopItem& item : GetHandPile()) item.Save(out, now);
  const WorkshopItem& held = GetHeldObject();
  Put(out, held.name.empty() ? 0 : 1);
  if (!held.name.empty()) held.Save(out, now);
  Put(out, 0);  // the cursor shows the held object's own sprite
  for (int i = 0; i < kStateValues; ++i) Put(out, 0);
  Put(out, 0);
  const CCombiTable* table = MainCombiTable();
  return table != nullptr ? table->Save(out, now) : CCombiTable().Save(out, now);
}

bool LoadWorkshopState(std::istream& in, uint32_t now) {
  uint32_t count = 0;
  std::deque<WorkshopItem> pile;
  WorkshopItem held, cursor;
  if (!ReadPages(in, now) || !GetCount(in, count, kItemBytes)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!pile.emplace_back().Load(in, now)) return false;
  }
  if (!ReadFlaggedItem(in, held, now) || !ReadFlaggedItem(in, cursor, now)) return false;
  if (!cursor.name.empty() && !SkipText(in)) return false;
  CCombiTable* table = MainCombiTable();
  CCombiTable unused;
  if (!ReadStateAndNames(in) || !(table != nullptr ? table : &unused)->Load(in, now)) return false;
  RestoreWorkshopStore(std::move(pile), held);
  return true;
}

}  // namespace workshop
