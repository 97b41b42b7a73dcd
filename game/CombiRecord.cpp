// The combination table's save record: little-endian 32-bit integers, names as
// a byte count and the bytes. A record comes from a save file, so every count
// and length is trusted only as far as the bytes behind it go.
#include <istream>
#include <ostream>

#include "game/CombiTable.h"
#include "game/RecordBytes.h"

namespace {

// The record's bytes.
using namespace record;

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
  CCombiTable read;
  int32_t nextId;
  if (!read.Read(in, now, nextId)) return false;
  Adopt(std::move(read), nextId);
  return true;
}

bool CCombiTable::Read(std::istream& in, uint32_t now, int32_t& nextId) {
  // The record holds the whole table: the built-in recipes too.
  m_decomposable.clear();
  m_recipes.clear();
  m_open.clear();
  m_made.clear();
  uint32_t count;
  if (!GetU32(in, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!GetName(in, name)) return false;
    m_decomposable[name] = true;
  }
  if (!GetU32(in, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    CombiRecipe recipe;
    if (!GetName(in, name) || !GetElements(in, recipe.components, now) || !GetElements(in, recipe.results, now)) {
      return false;
    }
    m_recipes[name] = std::move(recipe);
  }
  return GetCombinations(in, m_open, m_recipes, now) && GetCombinations(in, m_made, m_recipes, now) &&
         GetI32(in, nextId);
}

// Map nodes keep their addresses when the maps are moved, so the recipe
// references stay good.
void CCombiTable::Adopt(CCombiTable&& read, int32_t nextId) {
  m_decomposable = std::move(read.m_decomposable);
  m_recipes = std::move(read.m_recipes);
  m_open = std::move(read.m_open);
  m_made = std::move(read.m_made);
  SetNextId(nextId);
}
