// The gallery's list file: every entry read from any bytes has fields that
// fit the other readers' 64-byte buffers and paths that are single words.
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/MediaList.h"

namespace {

bool IsWord(const std::string& text) {
  return !text.empty() && text.size() <= CMediaList::kWordLimit &&
         text.find_first_of(" \t\n\r\v\f") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (const std::string& line : CMediaList::ReadLines(in)) {
    if (line.size() >= CMediaList::kLineLimit || line.find('\n') != std::string::npos) std::abort();
    const auto entry = CMediaList::ParseLine(line);
    if (!entry) continue;
    if (!IsWord(entry->path) || !IsWord(entry->thumb)) std::abort();
    if (entry->type < MediaEntry::kPicture || entry->type > MediaEntry::kComic) std::abort();
  }
  return 0;
}
