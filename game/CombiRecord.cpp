// The combination table's save record: little-endian 32-bit integers, names as
// a byte count and the bytes. A record comes from a save file, so every count
// and length is trusted only as far as the bytes behind it go.
#include <istream>
#include <ostream>

#include "game/CombiTable.h"
#include "game/RecordBytes.h"

namespace {

using record::GetI32;
using record::GetItem;
using record::GetName;
using record::GetU32;
using record::PutItem;
using record::PutName;
using record::PutU32;

using Elements = std::vector<CombiElement>;

void PutElements(std::ostream& out, const Elements& list, uint32_t now) {
  PutU32(out, static_cast<uint32_t>(list.size()));
  for (const CombiElement& element : list) {
    PutItem(out, element, now);
    PutU32(out, static_cast<uint32_t>(element.state));
    PutU32(out, element.kept ? 1 : 0);
  }
}

void PutCombinations(std::ostream& out, const std::map<int32_t, Combination>& map, uint32_t now) {
  PutU32(out, static_cast<uint32_t>(map.size()));
  for (const auto& [id, combination] : map) {
    PutU32(out, static_cast<uint32_t>(id));
    PutElements(out, combination.components, now);
    PutElements(out, combination.results, now);
    PutName(out, combination.recipe ? combination.recipe->first : std::string());
    PutU32(out, static_cast<uint32_t>(combination.phase));
  }
}

bool GetElements(std::istream& in, Elements& list, uint32_t now) {
  uint32_t count, kept;
  if (!GetU32(in, count)) return false;
  list.clear();
  for (uint32_t i = 0; i < count; ++i) {
    CombiElement element;
    if (!GetItem(in, element, now) || !GetI32(in, element.state) || !GetU32(in, kept)) return false;
    if (element.state < kCombiUnknown || element.state > kCombiToDismantle || kept > 1) return false;
    element.kept = kept == 1;
    list.push_back(std::move(element));
  }
  return true;
}

bool GetCombinations(std::istream& in, std::map<int32_t, Combination>& map, CombiRecipeMap& recipes, uint32_t now) {
  uint32_t count;
  if (!GetU32(in, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id;
    Combination combination;
    std::string recipe;
    if (!GetI32(in, id) || !GetElements(in, combination.components, now) ||
        !GetElements(in, combination.results, now) || !GetName(in, recipe) || !GetI32(in, combination.phase)) {
      return false;
    }
    if (combination.phase < 0 || combination.phase > 2) return false;
    const auto entry = recipes.find(recipe);
    combination.recipe = entry == recipes.end() ? nullptr : &*entry;
    map[id] = std::move(combination);
  }
  return true;
}

}  // namespace

bool WorkshopItem::Save(std::ostream& out, uint32_t now) const {
  PutItem(out, *this, now);
  return true;
}

bool WorkshopItem::Load(std::istream& in, uint32_t now) {
  WorkshopItem read;
  if (!GetItem(in, read, now)) return false;
  *this = std::move(read);
  return true;
}

bool CCombiTable::Save(std::ostream& out, uint32_t now) const {
  PutU32(out, static_cast<uint32_t>(m_decomposable.size()));
  for (const auto& entry : m_decomposable) PutName(out, entry.first);
  PutU32(out, static_cast<uint32_t>(m_recipes.size()));
  for (const auto& [name, recipe] : m_recipes) {
    PutName(out, name);
    PutElements(out, recipe.components, now);
    PutElements(out, recipe.results, now);
  }
  PutCombinations(out, m_open, now);
  PutCombinations(out, m_made, now);
  PutU32(out, static_cast<uint32_t>(NextId()));
  return true;
}

bool CCombiTable::Load(std::istream& in, uint32_t now) {
  // Read into a table of our own and take it over only when the whole record
  // is good, so a damaged save leaves the game's table as it was.
  std::map<std::string, bool> decomposable;
  CombiRecipeMap recipes;
  std::map<int32_t, Combination> open, made;
  uint32_t count;
  if (!GetU32(in, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!GetName(in, name)) return false;
    decomposable[name] = true;
  }
  if (!GetU32(in, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    CombiRecipe recipe;
    if (!GetName(in, name) || !GetElements(in, recipe.components, now) || !GetElements(in, recipe.results, now)) {
      return false;
    }
    recipes[name] = std::move(recipe);
  }
  int32_t nextId;
  if (!GetCombinations(in, open, recipes, now) || !GetCombinations(in, made, recipes, now) || !GetI32(in, nextId)) {
    return false;
  }
  // Map nodes keep their addresses when the maps are moved, so the recipe
  // references stay good.
  m_decomposable = std::move(decomposable);
  m_recipes = std::move(recipes);
  m_open = std::move(open);
  m_made = std::move(made);
  SetNextId(nextId);
  return true;
}
