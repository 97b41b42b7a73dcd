// The combination table's save record: little-endian 32-bit integers, names as
// a byte count and the bytes. A record comes from a save file, so every count
// and length is trusted only as far as the bytes behind it go.
#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/CombiTable.h"
#include "game/RecordBytes.h"

namespace {

// The record's bytes.
using namespace record;

using Elements = std::vector<CombiElement>;

// The fewest bytes a record of each kind takes: its empty names and lists.
constexpr size_t kMinName = 4;
constexpr size_t kMinElement = 4 + 4 + 4 + 4 + 4;
constexpr size_t kMinRecipe = kMinName + 4 + 4;
constexpr size_t kMinCombination = 4 + 4 + 4 + kMinName + 4;
// The highest id counter a record may hold: the counter then still hands
// out a billion ids before it would pass INT32_MAX into the negative ids,
// of which -1 means none.
constexpr int32_t kMaxNextId = 1 << 30;

void PutElements(CByteWriter& out, const Elements& list, uint32_t now) {
  out.U32(static_cast<uint32_t>(list.size()));
  for (const CombiElement& element : list) {
    PutItem(out, element, now);
    out.I32(element.state);
    out.U32(element.kept ? 1 : 0);
  }
}

void PutCombinations(CByteWriter& out, const std::map<int32_t, Combination>& map, uint32_t now) {
  out.U32(static_cast<uint32_t>(map.size()));
  for (const auto& [id, combination] : map) {
    out.I32(id);
    PutElements(out, combination.components, now);
    PutElements(out, combination.results, now);
    out.Text(combination.recipe ? combination.recipe->first : std::string());
    out.I32(combination.phase);
  }
}

bool GetElements(CByteReader& in, Elements& list, uint32_t now) {
  uint32_t count;
  if (!in.Count(count, kMinElement)) return false;
  list.clear();
  for (uint32_t i = 0; i < count; ++i) {
    CombiElement element;
    GetItem(in, element, now);
    in.I32(element.state);
    const uint32_t kept = in.U32();
    if (!in.Ok() || element.state < kCombiUnknown || element.state > kCombiToDismantle || kept > 1) return false;
    element.kept = kept == 1;
    list.push_back(std::move(element));
  }
  return true;
}

bool GetCombinations(CByteReader& in, std::map<int32_t, Combination>& map, CombiRecipeMap& recipes, uint32_t now) {
  uint32_t count;
  if (!in.Count(count, kMinCombination)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t id = in.I32();
    Combination combination;
    std::string recipe;
    if (!GetElements(in, combination.components, now) || !GetElements(in, combination.results, now) ||
        !GetName(in, recipe) || !in.I32(combination.phase)) {
      return false;
    }
    if (combination.phase < 0 || combination.phase > 2) return false;
    const auto entry = recipes.find(recipe);
    combination.recipe = entry == recipes.end() ? nullptr : &*entry;
    map[id] = std::move(combination);
  }
  return true;
}

// The counter a record holds must count on from there: never into an id a
// combination holds already, nor past the ids it can hand out.
bool CanCountFrom(int32_t nextId, const std::map<int32_t, Combination>& open,
                  const std::map<int32_t, Combination>& made) {
  const auto below = [nextId](const std::map<int32_t, Combination>& map) {
    return map.empty() || map.rbegin()->first < nextId;
  };
  return nextId >= 0 && nextId <= kMaxNextId && below(open) && below(made);
}

}  // namespace

bool WorkshopItem::Save(CByteWriter& out, uint32_t now) const {
  PutItem(out, *this, now);
  return true;
}

bool WorkshopItem::Load(CByteReader& in, uint32_t now) {
  WorkshopItem read;
  if (!GetItem(in, read, now)) return false;
  *this = std::move(read);
  return true;
}

bool CCombiTable::Save(CByteWriter& out, uint32_t now) const {
  out.U32(static_cast<uint32_t>(m_decomposable.size()));
  for (const auto& entry : m_decomposable) out.Text(entry.first);
  out.U32(static_cast<uint32_t>(m_recipes.size()));
  for (const auto& [name, recipe] : m_recipes) {
    out.Text(name);
    PutElements(out, recipe.components, now);
    PutElements(out, recipe.results, now);
  }
  PutCombinations(out, m_open, now);
  PutCombinations(out, m_made, now);
  out.I32(NextId());
  return true;
}

bool CCombiTable::Load(CByteReader& in, uint32_t now) {
  // Read into a table of our own and take it over only when the whole record
  // is good, so a damaged save leaves the game's table as it was.
  CCombiTable read;
  int32_t nextId;
  if (!read.Read(in, now, nextId)) return false;
  Adopt(std::move(read), nextId);
  return true;
}

bool CCombiTable::Read(CByteReader& in, uint32_t now, int32_t& nextId) {
  // The record holds the whole table: the built-in recipes too.
  m_decomposable.clear();
  m_recipes.clear();
  m_open.clear();
  m_made.clear();
  uint32_t count;
  if (!in.Count(count, kMinName)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!GetName(in, name)) return false;
    m_decomposable[name] = true;
  }
  if (!in.Count(count, kMinRecipe)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    CombiRecipe recipe;
    if (!GetName(in, name) || !GetElements(in, recipe.components, now) || !GetElements(in, recipe.results, now)) {
      return false;
    }
    m_recipes[name] = std::move(recipe);
  }
  return GetCombinations(in, m_open, m_recipes, now) && GetCombinations(in, m_made, m_recipes, now) &&
         in.I32(nextId) && CanCountFrom(nextId, m_open, m_made);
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
