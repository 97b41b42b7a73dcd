#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "game/CombiTable.h"
#include "game/WorkshopStore.h"
#include "platform/system/Time.h"

class CByteReader;
class CByteWriter;

// The workshop's part of a saved game: the store's pages, hand pile,
// companion slot, held object with its sprite file, counters and result
// counts, then the combination table's record.
namespace workshop {

// Whether a name read from a saved game is one of the game's objects.
using ObjectCheck = std::function<bool(const std::string& name)>;
// The game's objects: the script items of the core, as the inventory's
// records must name them.
bool IsGameObject(const std::string& name);

// A part read whole and checked, not yet in force: what the part holds and
// nothing of the store it will replace.
struct WorkshopRecord {
  // Everything but the pages the part does not name.
  WorkshopState state;
  std::array<bool, kPageCount> pageNamed{};
  CCombiTable table;
  int32_t nextCombinationId = 0;
};

// Always true.
bool SaveWorkshopState(CByteWriter& out, uint32_t now = plat::TimeMilliseconds());
// Reads the whole part into `record`, a new one, changing nothing. False on
// data that is damaged or ends early, on an object the check does not know
// (the pages, the pile, the companion and the held object name one each),
// and without a game's combination table to take the record.
bool ReadWorkshopState(CByteReader& in, uint32_t now, const ObjectCheck& isObject, WorkshopRecord& record);
// Puts a part read in force: pages it does not name keep their cells. A
// saved slot without an object (companion, held) empties it.
void ApplyWorkshopState(WorkshopRecord&& record);
// Both at once: on a false result the store and the table stay as they were.
bool LoadWorkshopState(CByteReader& in, uint32_t now = plat::TimeMilliseconds(),
                       const ObjectCheck& isObject = IsGameObject);

}  // namespace workshop
