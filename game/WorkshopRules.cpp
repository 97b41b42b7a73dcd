/*
 * Decides what certain named objects do by themselves: which ones go to the companion, which
 * results stay unseen, what ages into something else and what comes back when an object is left in
 * the world. Name tables drive the first three, and a chain of name tests the last. The store
 * calls in here to sort added objects and to apply the leave rules, and the rules write back
 * through the store's own functions. Items changed in place are reported with StoreChanged, so the
 * store's version moves with them.
 */
#include "game/WorkshopRules.h"

#include <algorithm>
#include <iterator>

#include "game/CombiTable.h"
#include "game/GameGlobals.h"
#include "game/WorkshopStore.h"

namespace workshop {
namespace {

const char* const kCompanionObjects[] = {
    "Zib",           "ZibTenantUnCouteau",   "ZibTenantUneEchelle",        "ZibTenantUnCerfVolant",
    "ZibSurMatelas", "ZibTenantUnBatonDeDynamite", "ZibTenantUnCadeau",   "SingeSavonne",
    "ZibSurUnSustentateur", "ZibTenantUnTournevis", "ZibTenantUnMorceauDArgile", "ZibTenantUnMorceauDeGraisse"};

const char* const kHiddenResults[] = {"Annexe1",      "Annexe2", "Annexe3", "Annexe4",
                                      "NoixExplosee", "ZibSurMatelas", "Serpent", "SingeSavonne"};

// `applies` is asked before any item is looked at, so a change whose condition fails leaves old
// items as they are, however long they have waited. `delay` is in milliseconds, like the time
// stamps.
struct TimedChange {
  const char* from;
  const char* to;
  uint32_t delay;
  bool (*applies)();
};

bool Always() { return true; }
bool PotteryKnown() { return GetScriptGlobal("bPotteryKnown") > 0; }

// The delay must be exceeded, not just reached: water stamped 10000 is still boiling at 40000 and
// turns into Eau at 40001.
const TimedChange kTimedChanges[] = {
    {"EauBouillante", "Eau", 30000, &Always},
    {"AlguesHumides", "AlguesSeches", 60000, &PotteryKnown},
};

bool IsOneOf(const std::string& name, const char* const* first, const char* const* last) {
  return std::any_of(first, last, [&name](const char* listed) { return name == listed; });
}

// An age is unsigned: a time stamp ahead of the clock is very old.
bool IsOlderThan(const WorkshopItem& item, uint32_t delay, uint32_t now) { return now - item.timeStamp > delay; }

// The item keeps its place in the page or pile but counts as a new object: its age starts again at
// `now` and it gets a fresh id.
void Renew(WorkshopItem& item, const std::string& name, uint32_t now) {
  item.name = name;
  item.timeStamp = now;
  item.instanceId = CCombiTable::NewId();
}

void ApplyTimedChange(const TimedChange& change, uint32_t now, bool fullScan) {
  WorkshopState& state = GetWorkshopState();
  bool changed = false;
  const auto visit = [&](WorkshopItem& item) {
    if (item.name != change.from || !IsOlderThan(item, change.delay, now)) return;
    Renew(item, change.to, now);
    changed = true;
  };
  if (fullScan) {
    for (InventoryPage& page : state.pages) {
      for (auto& cell : page) visit(cell.second);
    }
    for (WorkshopItem& item : state.handPile) visit(item);
  }
  if (changed) StoreChanged();
  // The held object is handled apart because its sprite must change with its name.
  // ChangeHeldObject moves the store's version itself, so `changed` covers only the pages and the
  // pile.
  if (state.held.name == change.from && IsOlderThan(state.held, change.delay, now)) {
    ChangeHeldObject(change.to, now);
  }
}

// The lighter or the lens that lit the fire goes back on the pile.
void GiveBackFireStarter(const WorkshopItem& fire) {
  CCombiTable* table = GetCombiTable();
  if (table == nullptr) return;
  const CombiOpened opened = table->BeginDecomposition(fire);
  if (!opened.found) return;
  if (table->IsDecompositionPending(opened.id)) {
    for (CombiStep step = table->GetFirstElement(opened.id); step.kind != CombiElementKind::None;
         step = table->GetNextElement(opened.id)) {
      const std::string& name = step.element.name;
      if (step.kind == CombiElementKind::Component && (name == "Briquet" || name == "Lentille")) {
        // The component's own id goes along, so the very object that was used comes back. The
        // search ends at the first match: a fire returns one starter.
        AddWorkshopObject(name, step.element.instanceId);
        break;
      }
    }
  }
  // A decomposition opened only to be read must not stay open.
  table->CloseCombination(opened.id);
}

bool MadeWithBurntRag(CCombiTable& table, const WorkshopItem& item) {
  if (item.name != "FeuPretAPartir") return false;
  for (CombiStep step = table.GetFirstMadeElement(item); step.kind != CombiElementKind::None;
       step = table.GetNextMadeElement(item)) {
    if (step.kind == CombiElementKind::Component && step.element.name == "ChiffonBrule") return true;
  }
  return false;
}

}  // namespace

bool IsCompanionObject(const std::string& name) {
  return IsOneOf(name, std::begin(kCompanionObjects), std::end(kCompanionObjects));
}

bool IsShownResult(const std::string& name) {
  return !IsOneOf(name, std::begin(kHiddenResults), std::end(kHiddenResults));
}

void UpdateTimedChanges(uint32_t now, bool fullScan) {
  for (const TimedChange& change : kTimedChanges) {
    if (change.applies()) ApplyTimedChange(change, now, fullScan);
  }
}

// At most one rule applies to an object; one that matches no branch leaves nothing behind.
void ApplyLeaveRules(const WorkshopItem& object) {
  if (object.name == "FeuPretAPartir") {
    GiveBackFireStarter(object);
  } else if (object.name == "SerpentEnCage") {
    AddWorkshopObject("CageReparee", -1);
  } else if (IsCompanionObject(object.name)) {
    // The plain Zib is a companion object too, so this fills the companion's slot and not the
    // pile.
    AddWorkshopObject("Zib", -1);
  }
}

bool HasBadFireObject() {
  CCombiTable* table = GetCombiTable();
  if (table == nullptr) return false;
  const WorkshopState& state = GetWorkshopState();
  for (const InventoryPage& page : state.pages) {
    for (const auto& cell : page) {
      if (MadeWithBurntRag(*table, cell.second)) return true;
    }
  }
  for (const WorkshopItem& item : state.handPile) {
    if (MadeWithBurntRag(*table, item)) return true;
  }
  // An empty hand has an empty name and fails the name test.
  return MadeWithBurntRag(*table, state.held);
}

}  // namespace workshop
