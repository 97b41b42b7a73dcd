/*
 * Builds the bytes of a text table from entries kept in a map by identifier. Add and ParseSource
 * fill the map, ConvertFromUtf8 re-encodes its strings in place, and ToBytes lays them out. A
 * conversion has to come before ToBytes, because the lengths written are those of the stored
 * bytes. ParseSource and ConvertFromUtf8 report failure through Fail, which leaves a message for
 * GetError.
 */
#include "files/TextTableWriter.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/ByteWriter.h"
#include "files/TextTable.h"

namespace {

// An escaped character other than n, r or t stands for itself, which covers the double backslash.
// A backslash at the very end has nothing to escape and is kept.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
  }
  return out;
}

bool Convert(iconv_t converter, const std::string& in, std::string& out) {
  // The copy lets `in` and `out` be the same string, as ConvertFromUtf8 passes them. The target
  // gets four bytes per input byte plus 16, so 3 bytes get 28.
  std::vector<char> source(in.begin(), in.end());
  std::vector<char> target(in.size() * 4 + 16);
  char* from = source.data();
  size_t fromLeft = source.size();
  char* to = target.data();
  size_t toLeft = target.size();
  // Null arguments return the converter to its initial state, since one converter serves all the
  // strings.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &from, &fromLeft, &to, &toLeft) == size_t(-1)) return false;
  out.assign(target.data(), target.size() - toLeft);
  return true;
}

}  // namespace

bool CTextTableWriter::Fail(std::string message) {
  m_error = std::move(message);
  return false;
}

void CTextTableWriter::Add(uint32_t id, std::string text, std::string voice, uint32_t extra) {
  m_entries[id] = Entry{std::move(text), std::move(voice), extra};
}

bool CTextTableWriter::ParseSource(std::string_view source) {
  int lineNumber = 0;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string id(line.substr(0, tab));
    char* idEnd = nullptr;
    const unsigned long value = std::strtoul(id.c_str(), &idEnd, 10);
    // strtoul stops at the first character it cannot use, so "12a" leaves idEnd at the 'a' and the
    // line is refused. Entries from earlier lines stay added.
    if (tab == std::string_view::npos || id.empty() || *idEnd != '\0' || value > UINT32_MAX) {
      return Fail("line " + std::to_string(lineNumber) + ": expected ID<TAB>TEXT[<TAB>VOICE]");
    }
    const std::string_view rest = line.substr(tab + 1);
    const size_t voiceTab = rest.find('\t');
    // Without a second tab the text is the whole rest of the line. The voice name is taken as it
    // stands, with no unescaping.
    Add(uint32_t(value), Unescape(rest.substr(0, voiceTab)),
        voiceTab == std::string_view::npos ? std::string() : std::string(rest.substr(voiceTab + 1)));
  }
  return true;
}

bool CTextTableWriter::ConvertFromUtf8(const std::string& codePage) {
  const iconv_t converter = iconv_open(codePage.c_str(), "UTF-8");
  if (converter == iconv_t(-1)) return Fail("unknown code page " + codePage);
  bool ok = true;
  for (auto& [id, entry] : m_entries) {
    if (!Convert(converter, entry.text, entry.text) || !Convert(converter, entry.voice, entry.voice)) {
      ok = Fail("text " + std::to_string(id) + " has characters that " + codePage + " cannot hold");
      break;
    }
  }
  iconv_close(converter);
  return ok;
}

std::string CTextTableWriter::ToBytes() const {
  CByteWriter out;
  out.Bytes(CTextTable::kMagic, CTextTable::kMagicSize);
  out.U32(m_headerValue);
  out.U32(uint32_t(m_entries.size()));
  // Both loops walk the map in ascending order, as CTextTable expects. A single entry with voice
  // "a" and text "bc" gives 12 + 8 + 16 + 3 = 39 bytes.
  for (const auto& [id, entry] : m_entries) {
    out.U32(id);
    out.U32(uint32_t(entry.voice.size()));
    out.U32(uint32_t(entry.text.size()));
    out.U32(entry.extra);
  }
  for (const auto& [id, entry] : m_entries) {
    out.Bytes(entry.voice);
    out.Bytes(entry.text);
  }
  return out.Take();
}
