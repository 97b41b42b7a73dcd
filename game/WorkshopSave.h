#pragma once

#include <cstdint>
#include <iosfwd>

#include "platform/system/Time.h"

// The workshop's part of a saved game: the store's pages, hand pile,
// companion slot, held object with its sprite file, counters and result
// counts, then the combination table's record.
namespace workshop {

// Always true.
bool SaveWorkshopState(std::ostream& out, uint32_t now = plat::TimeMilliseconds());
// The whole part is read before anything changes: on data that is damaged
// or ends early the result is false and the store and the table stay as they
// were. A saved slot without an object (companion, held) empties it.
bool LoadWorkshopState(std::istream& in, uint32_t now = plat::TimeMilliseconds());

}  // namespace workshop
