#pragma once

#include <cstdint>
#include <iosfwd>

#include "platform/system/Time.h"

// The workshop's part of a saved game: its pages, the pile of objects
// carried, the held object, the object on the cursor, its state, its name
// map and the combination table, in this order.
namespace workshop {

// Always succeeds.
bool SaveWorkshopState(std::ostream& out, uint32_t now = plat::TimeMilliseconds());
// Reads the whole section first: false, and nothing changed, on bad data.
bool LoadWorkshopState(std::istream& in, uint32_t now = plat::TimeMilliseconds());

}  // namespace workshop
