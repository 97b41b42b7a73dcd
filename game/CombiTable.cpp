/*
 * Keeps the inventory recipes and runs combinations and decompositions of items against them.
 * Beginning a combination copies a recipe's lists into an entry of m_open, and later calls reach
 * that entry by its id. Committing copies the entry to m_made under the same id and stamps the id
 * on the results, which is how BeginDecomposition later finds what an item was made from. An entry
 * points back at its recipe, so progress also marks the recipe's elements as known, and it holds
 * its own walk position.
 */
#include "game/CombiTable.h"

#include <algorithm>
#include <set>

#include "game/CombiRecipes.h"

namespace {

int32_t g_nextId = 0;

using Elements = std::vector<CombiElement>;

// The first element, in list order, of that name and not yet taken; its state
// does not matter.
int FindFree(const Elements& list, const std::string& name, const std::set<int>& taken) {
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (list[i].name == name && !taken.count(i)) return i;
  }
  return -1;
}

// Leaves the kept flag alone, so what the recipe says about tools survives.
void Receive(CombiElement& element, const WorkshopItem& item) {
  element.name = item.name;
  element.instanceId = item.instanceId;
  element.timeStamp = item.timeStamp;
  element.state = kCombiPresent;
}

bool AnyPresent(const Elements& list) {
  return std::any_of(list.begin(), list.end(), [](const CombiElement& e) { return e.state == kCombiPresent; });
}

// Every present component of the combination, in order, finds a free place of
// its name in the recipe, and the added item finds one more.
bool RecipeTakes(const CombiRecipe& recipe, const Elements& components, const std::string& added) {
  // Keeps two components of one name off the same place: with A and A present, a recipe of A and B
  // fails at the second A.
  std::set<int> taken;
  for (const CombiElement& component : components) {
    if (component.state != kCombiPresent) continue;
    const int place = FindFree(recipe.components, component.name, taken);
    if (place < 0) return false;
    taken.insert(place);
  }
  return FindFree(recipe.components, added, taken) >= 0;
}

// Lays the combination's present components and the added item on the
// recipe's places; gives the place the item took.
int LayOnRecipe(Combination& combination, CombiRecipeMap::value_type& recipe, const WorkshopItem& item) {
  // Saved before the recipe's list replaces it. AddToCombination checks RecipeTakes beforehand, so
  // a place for the item and for each present component exists.
  Elements old = combination.components;
  combination.components = recipe.second.components;
  int placed = -1;
  for (int i = 0; i < static_cast<int>(combination.components.size()); ++i) {
    CombiElement& element = combination.components[i];
    // The item takes the first place of its name, even if an earlier component must move. With A
    // present and a recipe of A, B, A, adding another A puts the new one at place 0 and the
    // earlier one at place 2.
    if (placed < 0 && element.state != kCombiPresent && element.name == item.name) {
      Receive(element, item);
      recipe.second.components[i].state = kCombiKnown;
      placed = i;
      continue;
    }
    const auto carried = std::find_if(old.begin(), old.end(), [&](const CombiElement& e) {
      return e.name == element.name && e.state == kCombiPresent;
    });
    if (carried == old.end()) continue;
    element.state = carried->state;
    element.name = carried->name;
    element.instanceId = carried->instanceId;
    element.timeStamp = carried->timeStamp;
    // Using up the old entry stops it from filling a second place of the same name.
    old.erase(carried);
  }
  combination.results = recipe.second.results;
  combination.recipe = &recipe;
  // The lists have just changed, so an old position would mean nothing; StepWalk and Current give
  // nothing until a new walk begins.
  combination.cursor = Combination::kWalkNotBegun;
  return placed;
}

// Moves on by itself when a list is empty or used up. With two components and one result, phase
// and cursor go (0,0), (0,1), (1,0), then phase 2, which gives the None step.
CombiStep StepAt(Combination& c) {
  if (c.phase == 0 && c.cursor < c.components.size()) return {CombiElementKind::Component, c.components[c.cursor]};
  if (c.phase == 0) {
    c.phase = 1;
    c.cursor = 0;
  }
  if (c.phase == 1 && c.cursor < c.results.size()) return {CombiElementKind::Result, c.results[c.cursor]};
  c.phase = 2;
  return {};
}

CombiStep StartWalk(Combination& c) {
  c.phase = 0;
  c.cursor = 0;
  return StepAt(c);
}

CombiStep StepWalk(Combination& c) {
  // kWalkNotBegun is the largest size_t, so incrementing it would wrap to 0 and begin a walk by
  // accident.
  if (c.cursor == Combination::kWalkNotBegun || c.phase == 2) return {};
  ++c.cursor;
  return StepAt(c);
}

// Points into the combination, so changes made through it stay. The pointer dies when LayOnRecipe
// replaces the lists.
CombiElement* Current(Combination& c) {
  if (c.cursor == Combination::kWalkNotBegun) return nullptr;
  if (c.phase == 0 && c.cursor < c.components.size()) return &c.components[c.cursor];
  if (c.phase == 1 && c.cursor < c.results.size()) return &c.results[c.cursor];
  return nullptr;
}

bool FindIn(const Elements& list, const std::string& name, CombiElement& found) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const CombiElement& e) { return e.name == name; });
  if (it == list.end()) return false;
  found = *it;
  return true;
}

// Removes the first and last characters of a marked name: "(Couteau)" -> "Couteau".
std::string Unmarked(const std::string& name) { return name.size() < 2 ? std::string() : name.substr(1, name.size() - 2); }

}  // namespace

int32_t CCombiTable::NewId() { return g_nextId++; }
int32_t CCombiTable::NextId() { return g_nextId; }
void CCombiTable::SetNextId(int32_t next) { g_nextId = next; }

CCombiTable::CCombiTable() {
  for (const BuiltInRecipe& recipe : BuiltInRecipes()) {
    // Must come first, since the two calls below refuse an undeclared recipe.
    AddCombi(recipe.name);
    for (const char* component : recipe.components) AddCombiComponent(recipe.name, component);
    for (const char* result : recipe.results) AddCombiResult(recipe.name, result);
  }
}

Combination* CCombiTable::Open(int32_t id) {
  const auto it = m_open.find(id);
  return it == m_open.end() ? nullptr : &it->second;
}

const Combination* CCombiTable::Open(int32_t id) const {
  const auto it = m_open.find(id);
  return it == m_open.end() ? nullptr : &it->second;
}

bool CCombiTable::AddCombi(const std::string& recipe) {
  // Declaring a name again empties the recipe but keeps its map entry, so recipe pointers held by
  // combinations stay valid.
  m_recipes[recipe] = CombiRecipe{};
  return true;
}

bool CCombiTable::AddCombiComponent(const std::string& recipe, const std::string& component) {
  const auto it = m_recipes.find(recipe);
  if (it == m_recipes.end()) return false;
  CombiElement element;
  element.kept = !component.empty() && component[0] == '(';
  element.name = element.kept ? Unmarked(component) : component;
  it->second.components.push_back(element);
  return true;
}

bool CCombiTable::AddCombiResult(const std::string& recipe, const std::string& result) {
  const bool decomposable = !result.empty() && result[0] == '[';
  const std::string name = decomposable ? Unmarked(result) : result;
  // Filed under the result's name, not the recipe's, and set even when the recipe is unknown and
  // the call gives false.
  if (decomposable) m_decomposable[name] = true;
  const auto it = m_recipes.find(recipe);
  if (it == m_recipes.end()) return false;
  CombiElement element;
  element.name = name;
  it->second.results.push_back(element);
  return true;
}

// Opens a combination on the first recipe, in name order, that has separate places for both items.
// The slots get the indexes of those places; if no recipe fits, both stay -1 and no id is used up.
CombiOpened CCombiTable::BeginCombination(const WorkshopItem& a, const WorkshopItem& b, int& slotA, int& slotB) {
  slotA = slotB = -1;
  CombiRecipeMap::value_type* first = nullptr;
  for (auto& entry : m_recipes) {
    std::set<int> taken;
    const int placeA = FindFree(entry.second.components, a.name, taken);
    if (placeA < 0) continue;
    taken.insert(placeA);
    if (FindFree(entry.second.components, b.name, taken) < 0) continue;
    first = &entry;
    break;  // fitting recipes after the first change nothing
  }
  if (!first) return {};

  Combination combination;
  combination.components = first->second.components;
  combination.results = first->second.results;
  combination.recipe = first;
  for (int i = 0; i < static_cast<int>(combination.components.size()); ++i) {
    CombiElement& element = combination.components[i];
    int* slot = nullptr;
    const WorkshopItem* item = nullptr;
    // When both items are named A, the first A place goes to a; slotA is then set, so the second
    // falls to b.
    if (element.name == a.name && slotA < 0) {
      slot = &slotA;
      item = &a;
    } else if (element.name == b.name && slotB < 0) {
      slot = &slotB;
      item = &b;
    }
    if (!slot) continue;
    Receive(element, *item);
    first->second.components[i].state = kCombiKnown;
    *slot = i;
  }
  const int32_t id = NewId();
  m_open[id] = std::move(combination);
  return {true, id};
}

// Searches all recipes again, so an added item can move the combination to another recipe that
// also holds its present components. Gives the item's place in the new list, or -1 with the
// combination unchanged.
int CCombiTable::AddToCombination(int32_t id, const WorkshopItem& item) {
  Combination* combination = Open(id);
  if (!combination) return -1;
  // More than one fitting recipe never happens in the built-in set; the
  // first one in name order is the one the combination is laid on.
  for (auto& entry : m_recipes) {
    if (RecipeTakes(entry.second, combination->components, item.name)) return LayOnRecipe(*combination, entry, item);
  }
  return -1;
}

int32_t CCombiTable::CopyCombination(int32_t id) {
  const Combination source = m_open[id];
  const int32_t copy = NewId();
  // The copy has its own lists and id but points at the same recipe entry.
  m_open[copy] = source;
  return copy;
}

// 0 means removed, or that the id is not open; -1 means no present component has that name. The
// recipe stays the same, and only the first match is taken out.
int CCombiTable::RemoveFromCombination(int32_t id, const std::string& name) {
  Combination* combination = Open(id);
  if (!combination) return 0;
  for (CombiElement& component : combination->components) {
    if (component.state == kCombiPresent && component.name == name) {
      component.state = kCombiKnown;
      return 0;
    }
  }
  return -1;
}

// An empty component list counts as complete; an id that is not open does not.
bool CCombiTable::IsCombinationComplete(int32_t id) const {
  const Combination* combination = Open(id);
  return combination && std::all_of(combination->components.begin(), combination->components.end(),
                                    [](const CombiElement& e) { return e.state == kCombiPresent; });
}

bool CCombiTable::HasPresentComponent(int32_t id) const {
  const Combination* combination = Open(id);
  return combination && AnyPresent(combination->components);
}

void CCombiTable::CommitCombination(int32_t id) {
  Combination* combination = Open(id);
  if (!combination) return;
  for (size_t i = 0; i < combination->results.size(); ++i) {
    combination->results[i].state = kCombiPresent;
    // The made item carries the combination's id as its instance id, the key under which m_made is
    // searched later.
    combination->results[i].instanceId = id;
    // The combination holds a copy of the results, so the index is checked against the recipe's
    // own list, which may have been declared anew since.
    if (combination->recipe && i < combination->recipe->second.results.size()) {
      combination->recipe->second.results[i].state = kCombiKnown;
    }
  }
  m_made[id] = *combination;
}

// Gives the following id, or the last one left when the highest is closed: with 3, 5 and 8 open,
// closing 5 gives 8 and closing 8 gives 5. Closing the only one gives -1, an id that is not open
// 0. The record in m_made stays.
int32_t CCombiTable::CloseCombination(int32_t id) {
  const auto it = m_open.find(id);
  if (it == m_open.end()) return 0;
  const auto next = m_open.erase(it);
  if (next != m_open.end()) return next->first;
  return m_open.empty() ? -1 : m_open.rbegin()->first;
}

std::string CCombiTable::GetRecipeName(int32_t id) const {
  const Combination* combination = Open(id);
  return combination && combination->recipe ? combination->recipe->first : std::string();
}

bool CCombiTable::IsDecomposable(const std::string& name) const { return m_decomposable.count(name) != 0; }

// Prefers the record of how this very item was made, which brings back the instance ids and time
// stamps of its components. Otherwise the first recipe with a result of that name serves.
CombiOpened CCombiTable::BeginDecomposition(const WorkshopItem& item) {
  Combination decomposition;
  const auto made = m_made.find(item.instanceId);
  if (made != m_made.end()) {
    decomposition = made->second;
    // The record is used up here, so it cannot give the same components back twice.
    m_made.erase(made);
  } else {
    const auto recipe = std::find_if(m_recipes.begin(), m_recipes.end(), [&](const CombiRecipeMap::value_type& r) {
      const Elements& results = r.second.results;
      return std::any_of(results.begin(), results.end(), [&](const CombiElement& e) { return e.name == item.name; });
    });
    if (recipe == m_recipes.end()) return {};
    decomposition.components = recipe->second.components;
    decomposition.results = recipe->second.results;
    decomposition.recipe = &*recipe;
  }
  for (CombiElement& component : decomposition.components) component.state = kCombiPresent;
  for (CombiElement& result : decomposition.results) result.state = kCombiToDismantle;
  const int32_t id = NewId();
  m_open[id] = std::move(decomposition);
  return {true, id};
}

// An id that is not open counts as pending. A single result in another state ends the wait, as
// after MarkResultsPresent.
bool CCombiTable::IsDecompositionPending(int32_t id) const {
  const Combination* combination = Open(id);
  return !combination || std::all_of(combination->results.begin(), combination->results.end(),
                                     [](const CombiElement& e) { return e.state == kCombiToDismantle; });
}

void CCombiTable::MarkResultsPresent(int32_t id) {
  if (Combination* combination = Open(id)) {
    for (CombiElement& result : combination->results) result.state = kCombiPresent;
  }
}

CombiStep CCombiTable::GetFirstElement(int32_t id) {
  Combination* combination = Open(id);
  return combination ? StartWalk(*combination) : CombiStep{};
}

CombiStep CCombiTable::GetNextElement(int32_t id) {
  Combination* combination = Open(id);
  return combination ? StepWalk(*combination) : CombiStep{};
}

CombiElement* CCombiTable::GetCurrentElement(int32_t id) {
  Combination* combination = Open(id);
  return combination ? Current(*combination) : nullptr;
}

// Restarts the combination's own walk and leaves it on the match, so GetCurrentElement then gives
// the element itself. A name found in both lists is met as a component first.
CombiStep CCombiTable::FindElement(int32_t id, const std::string& name) {
  Combination* combination = Open(id);
  if (!combination) return {};
  for (CombiStep step = StartWalk(*combination); step.kind != CombiElementKind::None; step = StepWalk(*combination)) {
    if (step.element.name == name) return step;
  }
  return {};
}

// Leaves the walk position alone, unlike FindElement; a miss gives an empty element.
bool CCombiTable::FindComponent(int32_t id, const std::string& name, CombiElement& found) const {
  const Combination* combination = Open(id);
  found = CombiElement{};
  return combination && FindIn(combination->components, name, found);
}

bool CCombiTable::FindResult(int32_t id, const std::string& name, CombiElement& found) const {
  const Combination* combination = Open(id);
  found = CombiElement{};
  return combination && FindIn(combination->results, name, found);
}

// Uses the position stored in the m_made copy, so it does not disturb a walk over an open
// combination with the same id.
CombiStep CCombiTable::GetFirstMadeElement(const WorkshopItem& item) {
  const auto it = m_made.find(item.instanceId);
  return it == m_made.end() ? CombiStep{} : StartWalk(it->second);
}

CombiStep CCombiTable::GetNextMadeElement(const WorkshopItem& item) {
  const auto it = m_made.find(item.instanceId);
  return it == m_made.end() ? CombiStep{} : StepWalk(it->second);
}

int32_t CCombiTable::GetFirstCombinationId() const { return m_open.empty() ? -1 : m_open.begin()->first; }

int32_t CCombiTable::GetNextCombinationId(int32_t id) const {
  auto it = m_open.find(id);
  // The iterator advances inside the test, so past this line it already stands on the following
  // entry.
  if (it == m_open.end() || ++it == m_open.end()) return -1;
  return it->first;
}

int32_t CCombiTable::GetPrevCombinationId(int32_t id) const {
  const auto it = m_open.find(id);
  if (it == m_open.end() || it == m_open.begin()) return -1;
  return std::prev(it)->first;
}

bool CCombiTable::IsFirstCombination(int32_t id) const { return !m_open.empty() && m_open.begin()->first == id; }

bool CCombiTable::IsLastCombination(int32_t id) const { return !m_open.empty() && m_open.rbegin()->first == id; }
