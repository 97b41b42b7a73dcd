/*
 * Loads text tables into a map and looks up texts and voice names by identifier. Load reads the
 * whole file into memory, parses it into a local map and merges that into m_entries once the parse
 * has succeeded. Entries it displaces move to m_replaced, so pointers from GetString survive later
 * loads. Clear drops both groups and ends those pointers.
 */
#include "files/TextTable.h"

#include "base/ByteReader.h"
#include "files/FileManager.h"

const char EmptyText[] = "";

namespace {

// The whole file, so that every length and count in it is checked against
// the bytes it holds.
bool ReadWhole(CFileManager& files, int handle, std::string& bytes) {
  const int size = files.GetFileSize(handle);
  if (size < 0) return false;
  bytes.resize(size_t(size));
  return files.Read(handle, bytes.data(), size) == size;
}

// Without a zero byte find gives npos and substr keeps everything; "ab\0c" gives "ab".
std::string StoredString(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

// Reads the whole table into `entries`; false when anything is missing.
bool ReadTable(CByteReader& in, uint32_t& headerValue, std::map<uint32_t, TextEntry>& entries) {
  if (in.View(CTextTable::kMagicSize) != std::string_view(CTextTable::kMagic, CTextTable::kMagicSize)) return false;
  headerValue = in.U32();
  uint32_t count = 0;
  // 16 is the size of one record, four 32-bit numbers.
  if (!in.Count(count, 16)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = in.U32();
    TextEntry entry;
    entry.voiceLength = in.U32();
    entry.textLength = in.U32();
    entry.extra = in.U32();
    if (!in.Ok()) return false;
    entries[id] = std::move(entry);  // a repeated identifier: the later numbers win
  }
  // The strings are stored in ascending identifier order, which is how the map walks. A repeated
  // identifier has one map entry and so one pair of strings.
  for (auto& [id, entry] : entries) {
    entry.voice = StoredString(in.View(entry.voiceLength));
    entry.text = StoredString(in.View(entry.textLength));
    if (!in.Ok()) return false;
  }
  return true;
}

}  // namespace

CTextTable::~CTextTable() { Clear(); }

bool CTextTable::Load(CFileManager& files, const char* name) {
  if (!name || !*name) return false;
  int handle = 0;
  if (!files.Open(handle, name, "rb")) {
    files.Close(handle);
    return false;
  }
  std::string bytes;
  const bool read = ReadWhole(files, handle, bytes);
  files.Close(handle);
  CByteReader in(bytes);
  uint32_t headerValue = 0;
  std::map<uint32_t, TextEntry> entries;
  const bool ok = read && ReadTable(in, headerValue, entries);
  if (!ok) return false;
  m_headerValue = headerValue;
  for (auto& [id, entry] : entries) {
    // extract takes the node out without moving its strings, whereas assigning over the entry
    // could free text a caller still holds.
    if (const auto old = m_entries.find(id); old != m_entries.end()) m_replaced.push_back(m_entries.extract(old));
    m_entries.emplace(id, std::move(entry));
  }
  return true;
}

const char* CTextTable::GetString(uint32_t id) const {
  // Identifier 0 means no text here, even if the table has an entry 0, which GetTextAndVoice would
  // find.
  if (id == 0) return EmptyText;
  const auto found = m_entries.find(id);
  return found == m_entries.end() ? EmptyText : found->second.text.c_str();
}

bool CTextTable::GetTextAndVoice(uint32_t id, std::string& text, std::string& voice) const {
  const auto found = m_entries.find(id);
  if (found == m_entries.end()) return false;
  text = found->second.text;
  voice = found->second.voice;
  return true;
}

bool CTextTable::HasVoice(uint32_t id) const {
  const auto found = m_entries.find(id);
  return found != m_entries.end() && !found->second.voice.empty();
}

void CTextTable::Clear() {
  m_entries.clear();
  m_replaced.clear();
}
