#pragma once

#include <cstdint>
#include <string>

struct WorkshopItem;

// The rules some objects of the workshop store follow by themselves: the
// companion holds only his own objects, a few combination results are never
// shown as objects, boiling water cools and wet algae dry with time, and
// objects left in the world give something back.
namespace workshop {

bool IsCompanionObject(const std::string& name);
// False for the results that stand for an effect rather than an object.
bool IsShownResult(const std::string& name);
// The timed changes, in their table's order. With `fullScan` (the workshop
// is open) the pages and the hand pile change too; the held object always.
void UpdateTimedChanges(uint32_t now, bool fullScan);
// The object was used up in the world: a fire gives back its lighter or
// lens, the caged snake its cage, the companion comes back.
void ApplyLeaveRules(const WorkshopItem& object);
// A fire ready to be lit, carried (pages, pile, hand), that was made with
// the burnt rag.
bool HasBadFireObject();

}  // namespace workshop
