/*
 * Reads and writes the text lines of the list file. Reading splits the contents into lines, then
 * parses each by taking expected pieces off the front of a string view, so a failed step leaves
 * the rest unread. The writer collects finished lines in separate groups, and ToString joins them,
 * which fixes their order whatever the order of the calls.
 */
#include "files/ListFile.h"

#include <cstdlib>

namespace {

// Reads a decimal number (with an optional sign) at the start of `text`.
std::optional<long> TakeNumber(std::string_view& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // A sign without digits is no number, and the text is left as it was.
  if (i == digits) return std::nullopt;
  // The digits are copied because strtol needs a terminating zero, which a view does not promise.
  const long value = std::strtol(std::string(text.substr(0, i)).c_str(), nullptr, 10);
  text.remove_prefix(i);
  return value;
}

bool Take(std::string_view& text, std::string_view expected) {
  if (text.substr(0, expected.size()) != expected) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

std::vector<CListFile::Line> CListFile::SplitLines(std::string_view contents) {
  std::vector<Line> lines;
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    Line line{std::string(contents.substr(0, end)), end != std::string_view::npos};
    // A carriage return goes only as part of a line break; on an unterminated last line it stays
    // in the text.
    if (line.terminated && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    lines.push_back(std::move(line));
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
  }
  return lines;
}

// Parsing stops quietly at the first missing part: "SetGameVersion(1.2)" gives 1, 2, 0. The
// closing parenthesis is not checked.
std::optional<std::vector<int>> CListFile::ParseVersion(std::string_view line) {
  if (!Take(line, "SetGameVersion(")) return std::nullopt;
  std::vector<int> version(3, 0);
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && !Take(line, ".")) break;
    const auto number = TakeNumber(line);
    if (!number) {
      if (i == 0) return std::nullopt;
      break;
    }
    version[size_t(i)] = int(*number);
  }
  return version;
}

std::optional<CListFile::Call> CListFile::ParseCall(std::string_view line, std::string_view function,
                                                    const Call& previous) {
  if (!Take(line, function) || !Take(line, "(\"")) return std::nullopt;
  const size_t quote = line.find('"');
  if (quote == 0 || quote == std::string_view::npos) return std::nullopt;
  // Starting from the previous call lets each early return below keep the values not yet read.
  // With previous values 0 and 1, AddFile("A",5) yields 5 and 1.
  Call call = previous;
  call.name = std::string(line.substr(0, quote));
  line.remove_prefix(quote + 1);
  // A quote inside the name leaves text that no call form continues with.
  if (!line.empty() && line.front() != ',' && line.front() != ')') return std::nullopt;
  if (!Take(line, ",")) return call;
  if (const auto number = TakeNumber(line)) {
    call.number = *number;
  } else {
    // Without a first number the flag is not looked for either, so both keep their previous
    // values.
    return call;
  }
  if (!Take(line, ",")) return call;
  if (const auto flag = TakeNumber(line)) call.flag = *flag;
  return call;
}

// The view is passed by value, so taking from it here leaves the caller's line whole.
bool CListFile::OpensCall(std::string_view line, std::string_view function) {
  return Take(line, function) && Take(line, "(");
}

bool CListFile::IsListableName(std::string_view name) {
  return !name.empty() && name.find_first_of("\"\r\n") == std::string_view::npos;
}

void CListFileWriter::SetGameVersion(int major, int minor, int revision) {
  m_version = "SetGameVersion(" + std::to_string(major) + "." + std::to_string(minor) + "." +
              std::to_string(revision) + ")";
}

bool CListFileWriter::AddBigFile(const std::string& name, int disc, int installed) {
  if (!CListFile::IsListableName(name)) return false;
  m_archives.push_back("AddBigFile(\"" + name + "\"," + std::to_string(disc) + "," + std::to_string(installed) + ")");
  return true;
}

bool CListFileWriter::AddFile(const std::string& name, int location, int inArchive) {
  if (!CListFile::IsListableName(name)) return false;
  m_files.push_back("AddFile(\"" + name + "\"," + std::to_string(location) + "," + std::to_string(inArchive) + ")");
  return true;
}

std::string CListFileWriter::ToString(bool crlf) const {
  const char* const end = crlf ? "\r\n" : "\n";
  std::string out;
  if (!m_version.empty()) out += m_version + end;
  for (const std::string& line : m_archives) out += line + end;
  for (const std::string& line : m_files) out += line + end;
  return out;
}
