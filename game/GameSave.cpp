/*
 * Writes and reads the game's own sections of a save, the journal and the workshop, each behind a
 * one-byte tag. Loading is staged: ParseRecord fills the optional members, ApplyRecords moves them
 * into the live game, and DropRecords empties them.
 */
#include "game/GameSave.h"

#include <climits>

#include "platform/system/Time.h"

using namespace savefile;

namespace {

constexpr uint32_t kTypes = 3;  // text, video, comic strip

bool ReadPage(CByteReader& in, int& page) {
  uint32_t value = 0;
  // The number is stored unsigned, and one above INT_MAX would not survive the cast to int.
  if (!in.U32(value) || value > INT_MAX) return false;
  page = int(value);
  return true;
}

bool ReadEntry(CByteReader& in, JournalEntry& entry) {
  uint32_t type = 0, id = 0;
  if (!in.U32(type) || type >= kTypes || !in.U32(id)) return false;
  entry.nType = int(type);
  entry.nId = int(id);
  return in.Text(entry.sThumbnail, JournalEntries::kMaxText) && in.Text(entry.sTarget, JournalEntries::kMaxText);
}

}  // namespace

void CGameSave::WriteJournal(CByteWriter& out, const JournalEntries& journal) {
  out.U8(kTagJournal);
  out.U32(uint32_t(journal.entries.size()));
  for (const JournalEntry& entry : journal.entries) {
    out.U32(uint32_t(entry.nType));
    out.U32(uint32_t(entry.nId));
    out.Text(entry.sThumbnail);
    out.Text(entry.sTarget);
  }
  out.U32(uint32_t(journal.currentPage));
  out.U32(uint32_t(journal.pageCount));
}

bool CGameSave::ReadJournal(CByteReader& in, JournalEntries& journal) {
  journal.entries.clear();
  uint32_t count = 0;
  // An entry takes at least its type, id and two lengths.
  if (!in.Count(count, 16)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    JournalEntry entry;
    if (!ReadEntry(in, entry)) return false;
    journal.Add(entry);
  }
  return ReadPage(in, journal.currentPage) && ReadPage(in, journal.pageCount);
}

// Returns the number of sections written, or -1 when the workshop fails; the journal's bytes are
// already in `out` by then.
int CGameSave::SaveRecords(CByteWriter& out) {
  WriteJournal(out, Journal());
  out.U8(kTagWorkshop);
  if (!workshop::SaveWorkshopState(out)) return -1;
  return 2;
}

bool CGameSave::ReadWorkshop(CByteReader& in) {
  // Only one workshop section is put back.
  if (m_workshop) return false;
  // Filled in place, so a failed read leaves a partial record staged until DropRecords.
  m_workshop.emplace();
  return workshop::ReadWorkshopState(in, plat::TimeMilliseconds(), m_isObject, *m_workshop);
}

bool CGameSave::ParseRecord(uint8_t tag, CByteReader& in) {
  switch (tag) {
    case kTagEmpty: return true;
    case kTagPuzzle: {
      std::string puzzle;
      return in.Text(puzzle, kMaxText);
    }
    case kTagJournal: {
      // Read into a local first: a section that breaks off halfway leaves a journal staged earlier
      // as it was, while a second good one replaces it.
      JournalEntries journal;
      if (!ReadJournal(in, journal)) return false;
      m_journal = std::move(journal);
      return true;
    }
    case kTagWorkshop: return ReadWorkshop(in);
    default: return false;
  }
}

void CGameSave::ApplyRecords() {
  if (m_journal) {
    Journal() = std::move(*m_journal);
    RefreshJournal();
  }
  if (m_workshop) workshop::ApplyWorkshopState(std::move(*m_workshop));
  // Moving out of an optional leaves it engaged, so both are reset here; otherwise the emptied
  // records would still count as staged.
  DropRecords();
}

void CGameSave::DropRecords() {
  m_journal.reset();
  m_workshop.reset();
}
