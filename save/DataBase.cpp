/*
 * Keeps an encyclopedia of three levels, where chapters hold sub-chapters and sub-chapters list
 * card handles, while the cards themselves lie in one map for the whole database. Create empties
 * it and runs a script that fills it through the Add calls, parents first: a chapter, then its
 * sub-chapters, then their cards. The SetCur calls move the cursors: the current chapter, the open
 * sub-chapter that each chapter remembers for itself, and the current card. Stepping to a
 * neighbouring card needs all three to agree, while the link texts are built from the index or
 * handles passed in.
 */
#include "save/DataBase.h"

#include <algorithm>
#include <cstdio>

#include "base/Log.h"
#include "core/Core.h"
#include "script/ScriptManager.h"

namespace {

const char* Text(int id) { return GetCore()->GetTextTable().GetString(uint32_t(id)); }

// The position of `handle` in `list`, or -1.
int PositionOf(const std::vector<uint32_t>& list, uint32_t handle) {
  const auto found = std::find(list.begin(), list.end(), handle);
  return found == list.end() ? -1 : int(found - list.begin());
}

}  // namespace

// The script is needed only while it fills the maps, so it is destroyed as soon as its Initialize
// has run; the chapters and cards stay. Clear comes before the checks, so a script that cannot be
// created leaves an empty database, not the former one. When only the destruction fails, the
// result is false but whatever the script added is still there.
bool CDataBase::Create(const char* script) {
  Clear();
  CScriptManager* scripts = GetCore()->GetScriptManager();
  const int handle = NewScriptHandle();
  if (scripts == nullptr || script == nullptr || !scripts->CreateScript(nullptr, handle, script)) {
    LogMessage("Erreur ( CDataBase \\ Create ) : Erreur création script !\n");
    return false;
  }
  scripts->InitializeScript(handle);
  if (!scripts->DestroyScript(handle)) {
    LogMessage("Erreur ( CDataBase \\ Create ) : Erreur destruction script !\n");
    return false;
  }
  return true;
}

// The chapter map, the index and the current chapter go together: handles in m_index and
// m_curChapter are looked up with at(), which throws for a handle the map no longer has.
void CDataBase::Clear() {
  m_cards.clear();
  m_chapters.clear();
  m_index.clear();
  m_curChapter.reset();
}

// Adding a handle that exists already empties that chapter and gives it one more place in m_index.
// The first chapter added becomes the current one, so browsing can start without a SetCur call.
bool CDataBase::AddChapter(uint32_t handle, int nameId) {
  CChapter& chapter = m_chapters[handle];
  chapter.name = nameId;
  chapter.subChapters.clear();
  chapter.order.clear();
  chapter.current.reset();
  m_index.push_back(handle);
  if (m_index.size() == 1) m_curChapter = handle;
  return true;
}

bool CDataBase::AddSubChapter(uint32_t chapterHandle, uint32_t handle, int nameId) {
  const auto found = m_chapters.find(chapterHandle);
  if (found == m_chapters.end()) {
    LogMessage("Erreur ( CDataBase \\ AddSubChapter ) : Erreur chapitre introuvable !\n");
    return false;
  }
  CChapter& chapter = found->second;
  SubChapterRecord& subChapter = chapter.subChapters[handle];
  subChapter.name = nameId;
  subChapter.cards.clear();
  chapter.order.push_back(handle);
  // The first sub-chapter becomes the open one. From then on `current` has a value, and that value
  // is a key of subChapters.
  if (chapter.order.size() == 1) chapter.current = handle;
  return true;
}

bool CDataBase::AddCard(uint32_t handle, const CardRecord* card) {
  if (card == nullptr) {
    LogMessage("Erreur ( CDataBase \\ AddCard ) : Erreur pointeur de fiche invalide !\n");
    return false;
  }
  // Card 0 is stored without looking at its chapter or sub-chapter, so it can be fetched by handle
  // but has no neighbours.
  if (handle == 0) {
    m_cards[0] = *card;
    return true;
  }
  // Both parents are looked up before anything is stored, so a refused card leaves no trace in
  // m_cards. This keeps the rule that each handle in a sub-chapter's list has its card in the map.
  const auto chapter = m_chapters.find(card->chapter);
  SubChapterRecord* subChapter = nullptr;
  if (chapter != m_chapters.end()) {
    const auto found = chapter->second.subChapters.find(card->subChapter);
    if (found != chapter->second.subChapters.end()) subChapter = &found->second;
  }
  if (subChapter == nullptr) {
    LogMessage("Erreur ( CDataBase \\ AddCard ) : Erreur chapitre introuvable !\n");
    return false;
  }
  m_cards[handle] = *card;
  subChapter->cards.push_back(handle);
  return true;
}

// Turns a position in the order of addition into a handle and returns that handle. An index past
// the end leaves the current chapter alone, unlike a failed SetCurChapterByHandle, which clears
// it.
int CDataBase::SetCurChapterByIndex(uint32_t index) {
  if (index >= m_index.size()) {
    LogMessage("Erreur ( CDataBase \\ SetCurChapterByIndex ) : Erreur chapitre introuvable !\n");
    return -1;
  }
  m_curChapter = m_index[index];
  return int(*m_curChapter);
}

bool CDataBase::SetCurChapterByHandle(uint32_t handle) {
  if (m_chapters.count(handle) == 0) {
    LogMessage("Erreur ( CDataBase \\ SetCurChapterByHandle ) : Erreur chapitre introuvable !\n");
    m_curChapter.reset();
    return false;
  }
  // The chapter's own `current` is not touched, so coming back to a chapter finds the sub-chapter
  // last opened in it.
  m_curChapter = handle;
  return true;
}

bool CDataBase::SetCurSubChapterByHandle(uint32_t /*chapter*/, uint32_t handle) {
  if (!m_curChapter) {
    LogMessage("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur iterateur de chapitre invalide !\n");
    return false;
  }
  // The subscript inserts nothing here: m_curChapter is only ever set to a handle found in the
  // map, and chapters leave the map only in Clear, which resets it.
  CChapter& chapter = m_chapters[*m_curChapter];
  if (chapter.subChapters.count(handle) == 0) {
    LogMessage("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur sous-chapitre invalide !\n");
    return false;
  }
  chapter.current = handle;
  return true;
}

// Moves the cursors from the card inwards, so a failure can leave them partly moved. An unknown
// card changes nothing; a card whose chapter is missing becomes current but clears the current
// chapter; a missing sub-chapter leaves card and chapter moved and the chapter's open sub-chapter
// as it was.
bool CDataBase::SetCurCardByHandle(uint32_t handle) {
  const auto card = m_cards.find(handle);
  if (card == m_cards.end()) {
    LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur Card introuvable !\n");
    return false;
  }
  m_curCard = int(handle);
  const auto chapter = m_chapters.find(card->second.chapter);
  if (chapter == m_chapters.end()) {
    LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur chapitre introuvable !\n");
    m_curChapter.reset();
    return false;
  }
  m_curChapter = chapter->first;
  if (chapter->second.subChapters.count(card->second.subChapter) == 0) {
    LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur souschapitre introuvable !\n");
    return false;
  }
  chapter->second.current = card->second.subChapter;
  return true;
}

// The pointer leads into the map's own record. It survives the adding of other cards, since map
// nodes do not move, but not Clear; adding the same handle again overwrites the record behind it.
const CardRecord* CDataBase::GetCardByHandle(uint32_t handle) const {
  const auto card = m_cards.find(handle);
  if (card == m_cards.end()) {
    LogMessage("Erreur ( CDataBase \\ GetCardByHandle ) : Erreur card introuvable !\n");
    return nullptr;
  }
  return &card->second;
}

// Logs nothing, so that each caller can report the failure under its own name.
const CChapter* CDataBase::FindChapter(uint32_t handle) const {
  const auto chapter = m_chapters.find(handle);
  return chapter == m_chapters.end() ? nullptr : &chapter->second;
}

const CChapter* CDataBase::GetChapterByHandle(uint32_t handle) const {
  const CChapter* chapter = FindChapter(handle);
  if (chapter == nullptr || !chapter->current) {
    LogMessage("Erreur ( CDataBase \\ GetChapterByHandle ) : Erreur chapitre introuvable !\n");
    return nullptr;
  }
  return chapter;
}

const char* CDataBase::GetChapterName(uint32_t handle) const {
  const CChapter* chapter = FindChapter(handle);
  if (chapter == nullptr) {
    LogMessage("Erreur ( CDataBase \\ GetChapterName ) : Erreur chapitre introuvable !\n");
    return nullptr;
  }
  return Text(chapter->name);
}

const char* CDataBase::GetSubChapterName(uint32_t chapterHandle, uint32_t subChapterHandle) const {
  const CChapter* chapter = FindChapter(chapterHandle);
  if (chapter == nullptr) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur chapitre introuvable !\n");
    return nullptr;
  }
  const auto subChapter = chapter->subChapters.find(subChapterHandle);
  if (subChapter == chapter->subChapters.end()) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur sous-chapitre introuvable !\n");
    return nullptr;
  }
  return Text(subChapter->second.name);
}

uint32_t CDataBase::GetCurSubChapterHandle() const {
  if (!m_curChapter) {
    LogMessage("Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur iterateur de chapitre invalide !\n");
    return 0;
  }
  const CChapter& chapter = m_chapters.at(*m_curChapter);
  if (!chapter.current) {
    LogMessage("Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur sous-chapitre invalide !\n");
    return 0;
  }
  return *chapter.current;
}

// Takes positions at both levels, counted from 0 in the order of addition, and gives the
// sub-chapter's handle, or -1 when either is out of range.
int CDataBase::GetSubChapterHandle(uint32_t chapterIndex, uint32_t subChapterIndex) const {
  if (chapterIndex >= m_index.size()) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur chapitre introuvable !\n");
    return -1;
  }
  const CChapter& chapter = m_chapters.at(m_index[chapterIndex]);
  if (subChapterIndex >= chapter.order.size()) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur sous-chapitre introuvable !\n");
    return -1;
  }
  return int(chapter.order[subChapterIndex]);
}

// The reverse lookup, from handles to a position. Unlike its neighbours it gives -1 without a log
// line.
int CDataBase::GetSubChapterIndex(uint32_t chapterHandle, uint32_t subChapterHandle) const {
  const CChapter* chapter = FindChapter(chapterHandle);
  return chapter == nullptr ? -1 : PositionOf(chapter->order, subChapterHandle);
}

int CDataBase::GetPrevCardByHandle() const { return GetNeighbourCard(-1, "GetPrevCardByHandle"); }

int CDataBase::GetNextCardByHandle() const { return GetNeighbourCard(+1, "GetNextCardByHandle"); }

// Both public forms share this and pass their own name for the log. The card is sought in the open
// sub-chapter of the current chapter, so opening another sub-chapter after choosing the card gives
// -1 until a card there is chosen. Having no current card at all also gives -1, but silently.
int CDataBase::GetNeighbourCard(int step, const char* operation) const {
  if (m_curCard == -1) return -1;
  if (!m_curChapter) {
    LogMessage("Erreur ( CDataBase \\ %s ) : Erreur iterateur de chapitre invalide !\n", operation);
    return -1;
  }
  const CChapter& chapter = m_chapters.at(*m_curChapter);
  if (!chapter.current) {
    LogMessage("Erreur ( CDataBase \\ %s ) : Erreur sous-chapitre invalide !\n", operation);
    return -1;
  }
  const std::vector<uint32_t>& cards = chapter.subChapters.at(*chapter.current).cards;
  const int position = PositionOf(cards, uint32_t(m_curCard));
  if (position < 0) {
    LogMessage("Erreur ( CDataBase \\ %s ) : Erreur sous-chapitre suivant introuvable !\n", operation);
    return -1;
  }
  const int count = int(cards.size());
  // Adding count keeps the sum from going negative, as % would keep the sign. With 3 cards, one
  // step back from position 0 gives (0 - 1 + 3) % 3 = 2, and one step on from position 2 gives (2
  // + 1 + 3) % 3 = 0. A lone card is its own neighbour.
  return int(cards[size_t((position + step + count) % count)]);
}

// The name is cut where the line would pass its buffer, so that a long name
// still gives one whole link.
void CDataBase::AppendLinkLine(std::string& out, uint32_t handle, int nameId) {
  // Large enough for the longest handle: "@-2147483648[" takes 13 characters and the terminator.
  char head[16];
  const int headLength = std::snprintf(head, sizeof head, "@%d[", int(handle));
  const std::string_view tail = "]\r\n";
  // For handle 12 the head "@12[" takes 4 characters and the tail 3, leaving 512 - 1 - 4 - 3 = 504
  // for the name, so the longest line has 511 characters.
  const size_t room = kLinkLineSize - 1 - size_t(headLength) - tail.size();
  const std::string_view name = Text(nameId);
  out.append(head, size_t(headLength));
  out.append(name.substr(0, room));
  out.append(tail);
}

// Follows `order`, not the map, so the links come in the order of addition instead of by ascending
// handle.
void CDataBase::AppendSubChapterLines(const CChapter& chapter, std::string& out) {
  for (const uint32_t handle : chapter.order) AppendLinkLine(out, handle, chapter.subChapters.at(handle).name);
}

bool CDataBase::BuildSubChapterLinkText(uint32_t chapterIndex, std::string& out) const {
  out.clear();
  if (chapterIndex >= m_index.size()) {
    LogMessage("Erreur ( CDataBase \\ BuildSubChapterLinkText ) : Erreur chapitre introuvable !\n");
    return false;
  }
  // A chapter without sub-chapters is no failure: the result is true and the text stays empty.
  AppendSubChapterLines(m_chapters.at(m_index[chapterIndex]), out);
  return true;
}

bool CDataBase::BuildSubChapterLinkTextByHandle(uint32_t chapterHandle, std::string& out) const {
  out.clear();
  const CChapter* chapter = FindChapter(chapterHandle);
  if (chapter == nullptr) {
    LogMessage("Erreur ( CDataBase \\ BuildSubChapterLinkTextByHandle ) : Le chapitre %d n'existe pas !\n",
               int(chapterHandle));
    return false;
  }
  AppendSubChapterLines(*chapter, out);
  return true;
}

bool CDataBase::BuildCardLinkText(uint32_t chapterHandle, uint32_t subChapterHandle, std::string& out) const {
  out.clear();
  const CChapter* chapter = FindChapter(chapterHandle);
  if (chapter == nullptr) {
    LogMessage("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur chapitre introuvable !\n");
    return false;
  }
  const auto subChapter = chapter->subChapters.find(subChapterHandle);
  if (subChapter == chapter->subChapters.end()) {
    LogMessage("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur sous-chapitre introuvable !\n");
    return false;
  }
  // at() finds each card because AddCard stores the record before it lists the handle.
  for (const uint32_t card : subChapter->second.cards) AppendLinkLine(out, card, m_cards.at(card).title);
  return true;
}
