#pragma once

#include <map>
#include <string>
#include <vector>

class CItem;

// One constructed item as the registry remembers it.
struct ItemRecord {
  CItem* item = nullptr;  // not owned; may have been destroyed since
  std::string name;       // copied when entered and when the state becomes "Created"
  int kind = 0;
  int state = 0;
  int previousState = 0;
  int generation = 0;
  bool marked = false;
};

// Process-wide table of every item ever constructed, kept to follow items
// through their life (created, refreshed, destroyed) and list them by state.
// Records are never removed: a later item at the same address finds the old
// record in place. Main thread only.
class CItemRegistry {
 public:
  // Query wildcards.
  static constexpr int kAnyState = 7;
  static constexpr int kAnyKind = 21;

  static void Add(CItem* item);
  static bool SetState(CItem* item, int state);
  static void NewGeneration();
  static void ClearMarks(int state, int kind);

  // Each appends the matching records, by item address, and returns the
  // list's size after appending.
  static size_t FindByState(std::vector<ItemRecord*>& out, int state, int kind);
  static size_t FindMarked(std::vector<ItemRecord*>& out, int kind);
  static size_t FindUnmarked(std::vector<ItemRecord*>& out, int kind);
  static size_t FindSinceGeneration(std::vector<ItemRecord*>& out, int generation, int kind);

  static int GetGeneration();
  // Forgets every record and restarts the generation count (tests).
  static void Clear();

 private:
  static std::map<const CItem*, ItemRecord>& Records();
  static int s_generation;
};

// "Created", "Destroyed", ...; "Unknown state" for any other value.
const char* ItemStateName(int state);
