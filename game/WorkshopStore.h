#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "game/CombiTable.h"

class CItem;
class CSprItem;

// The process-wide store of the objects the heroine carries, alive whether
// the workshop screen is open or not: the pile of objects picked up in the
// world (front: the newest), and the held object that follows the pointer,
// with the sprite the main interface shows for it. Main thread only.
namespace workshop {

// The objects the main interface's bar shows on one page.
constexpr int kBarPageSize = 7;

// Empties everything (the held sprite is dropped, not deleted: the interface
// that showed it is being rebuilt).
void ResetWorkshopStore();
// A saved game's pile and held object replace what the store holds; the
// held object is taken into the hand as TakeHeldObject does (and stays on
// the pile when it has no sprite item to show).
void RestoreWorkshopStore(std::deque<WorkshopItem> pile, const WorkshopItem& held);
// The object goes on top of the pile; the core's script item of that name
// (null when there is none).
CItem* AddWorkshopObject(const std::string& name, int id);
// Whether the held object or the pile bears the name (byte for byte), or,
// asked to, a component present in an open combination.
bool HasWorkshopObject(const std::string& name, bool includeCombinations);
// The pile's object at `index` becomes the held object, with a sprite cloned
// from its script item, and the main interface drags it. False for an index
// past the pile, while an object is held, or when the object has no sprite
// item to show.
bool TakeHeldObject(size_t index);
// The held object back on top of the pile.
void PutBackHeldObject();
// The held object is lost.
void DiscardHeldObject();
// The held object was used up in the world.
void LeaveHeldObject();
// The object rules of the workshop are not part of this game: no object burns.
inline bool HasBadFireObject() { return false; }
// The object's name text in the main interface's item list; -1 (no text)
// for an object the list does not hold.
int GetNameTextId(const std::string& name);

const std::deque<WorkshopItem>& GetHandPile();
const WorkshopItem& GetHeldObject();
CSprItem* GetHeldSprite();
// Grows by one at every change of the pile or of the held object, so that
// what shows the store knows when to show it again.
unsigned GetStoreVersion();

}  // namespace workshop
