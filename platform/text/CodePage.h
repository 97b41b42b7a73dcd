#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// A Windows code page as the text layer needs it: which bytes lead a
// double-byte character, and the Unicode value of each code (a single byte,
// or lead * 256 + trail). Decoding goes through iconv once per code page; the
// result is kept in a table, so lookups are plain array reads.
class CCodePage {
 public:
  // The shared table of code page 1250, 1251, 1252 or 932; any other number
  // gives 1252, the engine's default.
  static const CCodePage& Get(int codePage);

  // The code page GDI uses for a font character set: 238 -> 1250,
  // 204 -> 1251, 128 -> 932, anything else -> 1252.
  static int ForCharSet(int charSet);

  int Number() const { return m_number; }
  bool IsDoubleByte() const { return m_doubleByte; }
  bool IsLeadByte(uint8_t byte) const { return m_lead[byte]; }

  // Unicode value of `code`, or 0 when the code page has no character there
  // (for a double-byte code: a lead byte that is none, or an invalid trail).
  char32_t Decode(uint32_t code) const {
    return code < m_unicode.size() ? m_unicode[code] : 0;
  }

 private:
  explicit CCodePage(int number);

  int m_number;
  bool m_doubleByte;
  bool m_lead[256] = {};
  std::vector<char32_t> m_unicode;  // 256 or 65,536 entries
};

// The process code page (what the run-time's multibyte functions follow):
// the core sets it from the chosen language; 1252 until then.
void SetProcessCodePage(int codePage);
const CCodePage& ProcessCodePage();

}  // namespace plat
