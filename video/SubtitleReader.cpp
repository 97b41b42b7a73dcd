#include "video/SubtitleReader.h"

#include <algorithm>
#include <sstream>

#include "base/Log.h"
#include "files/FileManager.h"

namespace {

// Lines end with CR LF; a line read up to its LF drops the CR. Files written
// with bare LF ends keep their last character.
bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// hh:mm:ss,mmm as seconds; each number is read as a float and the separators
// are skipped whatever they are.
bool ReadTime(std::istream& in, float& seconds) {
  float hours = 0, minutes = 0, whole = 0, milliseconds = 0;
  in >> hours;
  in.ignore(1);
  in >> minutes;
  in.ignore(1);
  in >> whole;
  in.ignore(1);
  in >> milliseconds;
  if (!in) return false;
  seconds = hours * 3600 + minutes * 60 + whole + milliseconds * 0.001f;
  return true;
}

}  // namespace

bool CSubtitleReader::Parse(std::istream& in, float& start, float& end, std::string& text) {
  in.ignore(1);
  in >> start;
  in.ignore(2);
  in >> end;
  in.ignore(1);
  if (!in) return false;
  std::getline(in, text);
  std::replace(text.begin(), text.end(), '|', '\n');
  return true;
}

bool CSrtSubtitleReader::Parse(std::istream& in, float& start, float& end, std::string& text) {
  std::string line;
  ReadLine(in, line);  // the entry number
  if (!ReadTime(in, start)) return false;
  in.ignore(5);  // " --> "
  if (!ReadTime(in, end)) return false;
  ReadLine(in, line);  // the rest of the times line
  if (!ReadLine(in, text)) return true;
  while (ReadLine(in, line) && !line.empty()) text += "\r\n" + line;
  return true;
}

void CSubtitleReader::ParseAll(const std::string& data) {
  Clear();
  std::istringstream in(data);
  do {
    Entry entry;
    if (!Parse(in, entry.start, entry.end, entry.text)) break;
    m_entries.push_back(std::move(entry));
  } while (in && static_cast<size_t>(in.tellg()) < data.size());
  Rewind();
}

bool CSubtitleReader::Load(CFileManager& files, const char* file) {
  Clear();
  int handle = -1;
  if (!files.Open(handle, file, "rb")) return false;
  const int size = files.GetFileSize(handle);
  std::string data(static_cast<size_t>(std::max(size, 0)), '\0');
  const int read = data.empty() ? 0 : files.Read(handle, data.data(), size);
  files.Close(handle);
  if (read < size) {
    LogMessage("Error reading Subtitle file\n");
    return false;
  }
  ParseAll(data);
  return true;
}

std::string CSubtitleReader::GetText(float time) {
  if (m_cursor >= m_entries.size()) return std::string();
  const Entry& entry = m_entries[m_cursor];
  if (entry.start < time && time < entry.end) return entry.text;
  while (m_cursor < m_entries.size() && m_entries[m_cursor].end < time) ++m_cursor;
  return std::string();
}

void CSubtitleReader::Clear() {
  m_entries.clear();
  m_cursor = 0;
}
