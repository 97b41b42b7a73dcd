// The combination table's save record: little-endian 32-bit integers, names as
// a byte count and the bytes. A record comes from a save file, so every count
// and length is trusted only as far as the bytes behind it go.
#include <algorithm>
#include <istream>
#include <ostream>

#include "game/CombiTable.h"

namespace {

using Elements = std::vector<CombiElement>;

void PutU32(std::ostream& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  out.write(bytes, 4);
}

void PutName(std::ostream& out, const std::string& name) {
  PutU32(out, static_cast<uint32_t>(name.size()));
  out.write(name.data(), static_cast<std::streamsize>(name.size()));
}

void PutItem(std::ostream& out, const WorkshopItem& item, uint32_t now) {
  PutName(out, item.name);
  PutU32(out, now - item.timeStamp);
  PutU32(out, static_cast<uint32_t>(item.instanceId));
}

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

bool GetU32(std::istream& in, uint32_t& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
  value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

bool GetI32(std::istream& in, int32_t& value) {
  uint32_t raw;
  if (!GetU32(in, raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

// The string grows only as its bytes arrive, so a length larger than the
// record never sizes an allocation.
bool GetName(std::istream& in, std::string& name) {
  constexpr uint32_t kPiece = 4096;
  uint32_t length;
  if (!GetU32(in, length)) return false;
  name.clear();
  while (length > 0) {
    const uint32_t piece = std::min(length, kPiece);
    const size_t at = name.size();
    name.resize(at + piece);
    if (!in.read(name.data() + at, piece)) return false;
    length -= piece;
  }
  return true;
}

bool GetItem(std::istream& in, WorkshopItem& item, uint32_t now) {
  uint32_t age;
  if (!GetName(in, item.name) || !GetU32(in, age) || !GetI32(in, item.instanceId)) return false;
  item.timeStamp = now - age;
  return true;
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
