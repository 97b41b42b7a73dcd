#include "files/TextTable.h"

#include <algorithm>
#include <cstring>

#include "files/FileManager.h"

const char EmptyText[] = "";

namespace {

bool ReadExactly(CFileManager& files, int handle, void* data, int size) {
  return files.Read(handle, data, size) == size;
}

bool ReadU32(CFileManager& files, int handle, uint32_t& value) {
  uint8_t b[4];
  if (!ReadExactly(files, handle, b, 4)) return false;
  value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

// The string grows as its bytes arrive: a length from a damaged file costs
// no more memory than the file holds.
bool ReadStoredString(CFileManager& files, int handle, uint32_t length, std::string& out) {
  constexpr uint32_t kChunk = 65536;
  std::string bytes;
  while (length > 0) {
    const uint32_t n = std::min(length, kChunk);
    const size_t at = bytes.size();
    bytes.resize(at + n);
    if (!ReadExactly(files, handle, bytes.data() + at, int(n))) return false;
    length -= n;
  }
  out = bytes.substr(0, bytes.find('\0'));
  return true;
}

// Reads the whole file into `entries`; false when anything is missing.
bool ReadTable(CFileManager& files, int handle, uint32_t& headerValue, std::map<uint32_t, TextEntry>& entries) {
  char magic[CTextTable::kMagicSize];
  if (!ReadExactly(files, handle, magic, sizeof magic) ||
      std::memcmp(magic, CTextTable::kMagic, CTextTable::kMagicSize) != 0) {
    return false;
  }
  uint32_t count = 0;
  if (!ReadU32(files, handle, headerValue) || !ReadU32(files, handle, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    TextEntry entry;
    if (!ReadU32(files, handle, id) || !ReadU32(files, handle, entry.voiceLength) ||
        !ReadU32(files, handle, entry.textLength) || !ReadU32(files, handle, entry.extra)) {
      return false;
    }
    entries[id] = std::move(entry);  // a repeated identifier: the later numbers win
  }
  for (auto& [id, entry] : entries) {
    if (!ReadStoredString(files, handle, entry.voiceLength, entry.voice) ||
        !ReadStoredString(files, handle, entry.textLength, entry.text)) {
      return false;
    }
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
  uint32_t headerValue = 0;
  std::map<uint32_t, TextEntry> entries;
  const bool ok = ReadTable(files, handle, headerValue, entries);
  files.Close(handle);
  if (!ok) return false;
  m_headerValue = headerValue;
  for (auto& [id, entry] : entries) {
    if (const auto old = m_entries.find(id); old != m_entries.end()) m_replaced.push_back(m_entries.extract(old));
    m_entries.emplace(id, std::move(entry));
  }
  return true;
}

const char* CTextTable::GetString(uint32_t id) const {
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
