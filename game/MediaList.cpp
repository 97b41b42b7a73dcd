#include "game/MediaList.h"

#include <array>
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
