#include "game/MediaList.h"

#include <array>
#include <cctype>
#include <charconv>
#include <strings.h>

namespace {

// The blanks of the C library's "%s": words end at any of them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next word from `at`, which it moves past; empty at the end.
std::string_view NextWord(std::string_view line, size_t& at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  const size_t start = at;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  return line.substr(start, at - start);
}

int TypeOf(std::string_view kind) {
  static constexpr std::array<const char*, 4> kKinds = {"Picture", "Video", "Sound", "Bd"};
  const std::string word(kind);
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (strcasecmp(word.c_str(), kKinds[i]) == 0) return static_cast<int>(i);
  }
  return MediaEntry::kPicture;
}

// "%d": an optional sign and digits at the start of the word; -1 when the
// word holds no number or one out of range.
int TextIdOf(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  int id = -1;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), id);
  return error == std::errc() ? id : -1;
}

}  // namespace

bool CMediaList::IsComicScript(std::string_view path) {
  static constexpr std::string_view kFolder = "scp\\bds\\", kExtension = ".scp";
  if (path.size() <= kFolder.size() + kExtension.size()) return false;
  for (size_t i = 0; i < kFolder.size(); ++i) {
    const char c = path[i] == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(path[i])));
    if (c != kFolder[i]) return false;
  }
  const std::string_view file = path.substr(kFolder.size());
  if (file.find_first_of("/\\") != std::string_view::npos || file.front() == '.') return false;
  return strncasecmp(file.data() + file.size() - kExtension.size(), kExtension.data(), kExtension.size()) == 0;
}

std::optional<MediaEntry> CMediaList::ParseLine(std::string_view line) {
  size_t at = 0;
  std::string_view words[4];
  for (std::string_view& word : words) {
    word = NextWord(line, at);
    if (word.size() > kWordLimit) return std::nullopt;
  }
  if (words[2].empty()) return std::nullopt;
  MediaEntry entry;
  entry.type = TypeOf(words[0]);
  if (entry.type == MediaEntry::kComic && !IsComicScript(words[1])) return std::nullopt;
  entry.path = words[1];
  entry.thumb = words[2];
  entry.textId = words[3].empty() ? -1 : TextIdOf(words[3]);
  return entry;
}

std::vector<std::string> CMediaList::ReadLines(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.size() + 1 > kLineLimit) continue;
    lines.push_back(std::move(line));
  }
  return lines;
}
