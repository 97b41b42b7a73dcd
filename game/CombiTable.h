#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/system/Time.h"

class CByteReader;
class CByteWriter;

// One item instance of the workshop: inventory pages, hand, slots.
struct WorkshopItem {
  std::string name;
  int32_t instanceId = -1;
  uint32_t timeStamp = 0xFFFFFFFFu;  // system millisecond timer at creation

  // The item record: name, age (now minus time stamp), instance id. Save
  // always succeeds; Load gives false, and leaves the item as it was, on a
  // record that ends early.
  bool Save(CByteWriter& out, uint32_t now = plat::TimeMilliseconds()) const;
  bool Load(CByteReader& in, uint32_t now = plat::TimeMilliseconds());
};

enum CombiElementState : int32_t {
  kCombiUnknown = 0,
  kCombiKnown = 1,
  kCombiPresent = 2,
  kCombiToDismantle = 3,
};

// A component or result of a recipe or of a combination.
struct CombiElement : WorkshopItem {
  int32_t state = kCombiUnknown;
  bool kept = false;  // a tool: the workshop does not use it up
};

enum class CombiElementKind : int32_t { Component = 0, Result = 1, None = 2 };

// What a walk over a combination's elements gives: the element is a copy, and
// an empty element when the kind is None.
struct CombiStep {
  CombiElementKind kind = CombiElementKind::None;
  CombiElement element;
};

struct CombiRecipe {
  std::vector<CombiElement> components;
  std::vector<CombiElement> results;
};

// Names order byte-wise, so "Combi10" comes before "Combi2".
using CombiRecipeMap = std::map<std::string, CombiRecipe>;

struct Combination {
  std::vector<CombiElement> components;
  std::vector<CombiElement> results;
  CombiRecipeMap::value_type* recipe = nullptr;  // entry of the table's recipe map, or none
  int32_t phase = 0;                             // 0 components, 1 results, 2 walk over
  size_t cursor = kWalkNotBegun;

  static constexpr size_t kWalkNotBegun = static_cast<size_t>(-1);
};

struct CombiOpened {
  bool found = false;
  int32_t id = -1;
};

// The inventory recipes and every combination and decomposition the workshop
// has in progress or has made. Ids come from one process-wide counter.
class CCombiTable {
 public:
  CCombiTable();  // declares the built-in recipe set
  virtual ~CCombiTable() = default;

  // Declaring recipes.
  bool AddCombi(const std::string& recipe);
  bool AddCombiComponent(const std::string& recipe, const std::string& component);
  bool AddCombiResult(const std::string& recipe, const std::string& result);

  // Combining.
  CombiOpened BeginCombination(const WorkshopItem& a, const WorkshopItem& b, int& slotA, int& slotB);
  int AddToCombination(int32_t id, const WorkshopItem& item);
  int32_t CopyCombination(int32_t id);
  int RemoveFromCombination(int32_t id, const std::string& name);
  bool IsCombinationComplete(int32_t id) const;
  bool HasPresentComponent(int32_t id) const;
  void CommitCombination(int32_t id);
  int32_t CloseCombination(int32_t id);
  std::string GetRecipeName(int32_t id) const;

  // Decomposing.
  bool IsDecomposable(const std::string& name) const;
  CombiOpened BeginDecomposition(const WorkshopItem& item);
  bool IsDecompositionPending(int32_t id) const;
  void MarkResultsPresent(int32_t id);

  // Walking elements and ids.
  CombiStep GetFirstElement(int32_t id);
  CombiStep GetNextElement(int32_t id);
  CombiElement* GetCurrentElement(int32_t id);  // null when not open or the walk is over
  CombiStep FindElement(int32_t id, const std::string& name);
  bool FindComponent(int32_t id, const std::string& name, CombiElement& found) const;
  bool FindResult(int32_t id, const std::string& name, CombiElement& found) const;
  CombiStep GetFirstMadeElement(const WorkshopItem& item);
  CombiStep GetNextMadeElement(const WorkshopItem& item);
  int32_t GetFirstCombinationId() const;
  int32_t GetNextCombinationId(int32_t id) const;
  int32_t GetPrevCombinationId(int32_t id) const;
  bool IsFirstCombination(int32_t id) const;
  bool IsLastCombination(int32_t id) const;

  // The save record. Load replaces the whole table and the id counter; a
  // record that is damaged or ends early gives false and changes nothing.
  // A record's id counter is damaged when it is negative, above 2^30 or not
  // above the id of every combination the record holds.
  bool Save(CByteWriter& out, uint32_t now = plat::TimeMilliseconds()) const;
  bool Load(CByteReader& in, uint32_t now = plat::TimeMilliseconds());
  // Load in two steps, for a saved game that is checked whole before any of
  // it applies: Read replaces this table (a new one, not the game's) by the
  // record's and gives the id counter the record holds, changing nothing
  // else; Adopt puts both in force here.
  bool Read(CByteReader& in, uint32_t now, int32_t& nextId);
  void Adopt(CCombiTable&& read, int32_t nextId);

  const CombiRecipeMap& Recipes() const { return m_recipes; }

  // The process-wide id counter: NewId gives its value, then increments it.
  static int32_t NewId();
  static int32_t NextId();

 private:
  static void SetNextId(int32_t next);
  Combination* Open(int32_t id);
  const Combination* Open(int32_t id) const;

  std::map<std::string, bool> m_decomposable;
  CombiRecipeMap m_recipes;
  std::map<int32_t, Combination> m_open;
  std::map<int32_t, Combination> m_made;
};
