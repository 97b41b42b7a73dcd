#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "game/CombiTable.h"

class CItem;
class CSprItem;

// The process-wide store of the objects the heroine carries, alive whether
// the workshop screen is open or not: eight inventory pages of 7 x 4 cells,
// the pile of objects picked up in the world (front: the newest), the
// companion's slot, the held object that follows the pointer with the sprite
// that shows it, and the counters of the workshop's recipe effects. Main
// thread only.
namespace workshop {

constexpr int kPageCount = 8;
constexpr int kColumnCount = 7;
constexpr int kRowCount = 4;
// The objects the main interface's bar shows on one page.
constexpr int kBarPageSize = 7;

// A cell of a page: (column, row); the map order is by column, then row.
using CellKey = std::pair<int32_t, int32_t>;
// A missing key is an empty cell.
using InventoryPage = std::map<CellKey, WorkshopItem>;

// Everything a saved game keeps of the store.
struct WorkshopState {
  std::array<InventoryPage, kPageCount> pages;
  std::deque<WorkshopItem> handPile;
  WorkshopItem companion;
  WorkshopItem held;
  // The sprite file the held object is shown from.
  std::string heldSpriteFile;
  int32_t currentCombination = -1;
  int32_t currentDecomposition = -1;
  int32_t currentPage = 0;
  int32_t oysterCount = 0;
  int32_t reservedCounter = 0;  // kept for saved games, used by nothing
  int32_t comic04Given = 0;
  int32_t combi49BonusGiven = 0;
  int32_t combi41BonusGiven = 0;
  bool encyclopediaAlertGiven = false;
  // How often each combination result was obtained, by name.
  std::map<std::string, int32_t> resultCounts;
};

// Empties everything (the held sprite is dropped, not deleted: the interface
// that showed it is being rebuilt).
void ResetWorkshopStore();
// The table the store's lookups and saved state use: the main interface
// gives its own when it is created and null when it ends.
void UseCombiTable(CCombiTable* table);
CCombiTable* GetCombiTable();

// The object goes on top of the pile; the core's script item of that name
// (null when there is none).
CItem* AddWorkshopObject(const std::string& name, int id);
// Whether the held object, the companion slot, the pile or a page cell bears
// the name (byte for byte), or, asked to, a component present in an open
// combination.
bool HasWorkshopObject(const std::string& name, bool includeCombinations);
// The pile's object at `index` becomes the held object, with a sprite made
// from its script item's file, and the main interface drags it. False for an
// index past the pile, while an object is held, or when the object has no
// sprite item to show.
bool TakeHeldObject(size_t index);
// The held object back on top of the pile.
void PutBackHeldObject();
// The held object is lost.
void DiscardHeldObject();
// The held object was used up in the world: its leave rules run.
void LeaveHeldObject();

// ---- The held object in the workshop ----
// The object comes into the hand, shown from the sprite file (the one in
// hand before is forgotten with its sprite). False, and nothing held, when
// the sprite cannot be made while a game runs.
bool HoldObject(const WorkshopItem& object, const std::string& spriteFile);
// The hand empties; its sprite goes to the caller (null when there was none).
std::unique_ptr<CSprItem> ReleaseHeldObject();
// The held object becomes another (a timed change): a new instance, and a
// new sprite from the new object's script item, dragged or at the pointer
// where the old one was.
void ChangeHeldObject(const std::string& name, uint32_t now);
// The pointer shows a copy of the sprite (null: none) at the core's cursor.
void ShowAtPointer(const CSprItem* sprite);

// ---- Texts of the objects ----
// The name, description and hint texts of the object's entry in the main
// interface's item list; -1 (no text) for an object the list does not hold.
int GetNameTextId(const std::string& name);
int GetDescriptionTextId(const std::string& name);
int GetHintTextId(const std::string& name);
// The text of the object's name from the main interface's text table.
std::string GetNameText(const std::string& name);
// The text in the main interface's text area, unless an object is held.
void ShowText(const std::string& text, uint32_t colour);
void ShowTextById(int textId, uint32_t colour);

// The whole store; what changes the pile or the held object outside the
// operations above calls StoreChanged.
WorkshopState& GetWorkshopState();
void StoreChanged();
// A saved game's held object replaces the one in hand: its sprite is made
// from `state.heldSpriteFile` and dragged by the main interface.
void ReplaceWorkshopState(WorkshopState state);

const std::deque<WorkshopItem>& GetHandPile();
const WorkshopItem& GetHeldObject();
CSprItem* GetHeldSprite();
// Grows by one at every change of the pile or of the held object, so that
// what shows the store knows when to show it again.
unsigned GetStoreVersion();

}  // namespace workshop
