#include "platform/system/Profile.h"

#include <optional>
#include <sstream>
#include <vector>

#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"

namespace plat {
namespace {

struct IniFile {
  std::vector<std::string> lines;  // without their line ends
  std::string lineEnd = "\n";
};

IniFile Parse(const std::string& text) {
  std::istringstream content(text);
  IniFile ini;
  std::string line;
  bool first = true;
  while (std::getline(content, line)) {
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.pop_back();
    if (first && crlf) ini.lineEnd = "\r\n";
    first = false;
    ini.lines.push_back(line);
  }
  return ini;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The section named by a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsKeyLine(std::string_view line, std::string_view key) {
  const size_t equals = line.find('=');
  return equals != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, equals)), Trim(key));
}

std::string_view ValueOf(std::string_view line) {
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Index of the first line of `section` (after its header), or nullopt.
std::optional<size_t> FindSection(const IniFile& ini, std::string_view section) {
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    const auto name = SectionName(ini.lines[i]);
    if (name && EqualsNoCase(*name, Trim(section))) return i + 1;
  }
  return std::nullopt;
}

size_t SectionEnd(const IniFile& ini, size_t begin) {
  size_t end = begin;
  while (end < ini.lines.size() && !SectionName(ini.lines[end])) ++end;
  return end;
}

std::string Cut(std::string_view text) { return std::string(text.substr(0, kProfileValueMax)); }

std::string Format(const IniFile& ini) {
  std::string text;
  for (const std::string& line : ini.lines) text += line + ini.lineEnd;
  return text;
}

void SetKey(IniFile& ini, std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = std::string(Trim(key)) + "=" + std::string(value);
  const auto begin = FindSection(ini, section);
  if (!begin) {
    std::string header(1, '[');
    header.append(Trim(section)).push_back(']');
    ini.lines.push_back(header);
    ini.lines.push_back(entry);
    return;
  }
  const size_t end = SectionEnd(ini, *begin);
  for (size_t i = *begin; i < end; ++i) {
    if (IsKeyLine(ini.lines[i], key)) {
      ini.lines[i] = entry;
      return;
    }
  }
  // A new key goes after the section's last line that is not blank, so the
  // blank line that separates sections stays in front of the next one.
  size_t insertAt = end;
  while (insertAt > *begin && Trim(ini.lines[insertAt - 1]).empty()) --insertAt;
  ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, const std::filesystem::path& file) {
  const auto text = ReadOwnFile(file);
  if (!text) return Cut(defaultValue);
  const IniFile ini = Parse(*text);
  const auto begin = FindSection(ini, section);
  if (!begin) return Cut(defaultValue);
  const size_t end = SectionEnd(ini, *begin);
  for (size_t i = *begin; i < end; ++i) {
    if (IsKeyLine(ini.lines[i], key)) return Cut(ValueOf(ini.lines[i]));
  }
  return Cut(defaultValue);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::filesystem::path& file, std::string* error) {
  return UpdateFileAtomically(
      file,
      [&](const std::string& current) -> std::optional<std::string> {
        IniFile ini = Parse(current);
        SetKey(ini, section, key, value);
        // A file that already says so is left alone: the game sets the same
        // keys again at every start, and each write waits for the disk.
        std::string next = Format(ini);
        if (next == current) return std::nullopt;
        return next;
      },
      error);
}

}  // namespace plat
