#pragma once

#include <optional>
#include <string>
#include <utility>

#include "game/Journal.h"
#include "game/WorkshopSave.h"
#include "save/SaveManager.h"

// The game's saves: after the script variables and the inventory, the
// journal (tag 7) and the workshop with its combination table (tag 8).
// Reading accepts tag 5 (no data) and skips tag 6 (a length and its text).
class CGameSave : public CSaveManager {
 public:
  // The workshop's objects are checked by `isObject`: the game's script
  // items, or the names a test gives.
  explicit CGameSave(workshop::ObjectCheck isObject = workshop::IsGameObject) : m_isObject(std::move(isObject)) {}

  enum Tag : uint8_t { kTagEmpty = 5, kTagPuzzle = 6, kTagJournal = 7, kTagWorkshop = 8 };

  // The journal section alone: the tag, the entries, the two page numbers.
  static void WriteJournal(CByteWriter& out, const JournalEntries& journal);
  // The journal section after its tag; false on bad data. Of entries with
  // one id the first is kept; an entry the journal would not add (a comic
  // strip naming a script outside the comics' folder) is left out.
  static bool ReadJournal(CByteReader& in, JournalEntries& journal);

 protected:
  int SaveRecords(CByteWriter& out) override;
  bool ParseRecord(uint8_t tag, CByteReader& in) override;
  void ApplyRecords() override;
  void DropRecords() override;

 private:
  bool ReadWorkshop(CByteReader& in);

  workshop::ObjectCheck m_isObject;
  // The sections of the file being loaded, staged: nothing of the game
  // changes before ApplyRecords.
  std::optional<JournalEntries> m_journal;
  std::optional<workshop::WorkshopRecord> m_workshop;
};
