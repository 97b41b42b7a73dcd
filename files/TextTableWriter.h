#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Writes text tables ("STRv02.00.00") for CTextTable, from entries added one
// by one or from a text source of one entry per line:
//   ID <TAB> TEXT [<TAB> VOICE]
// where \n, \t and \\ in TEXT stand for a line break, a tab and a backslash;
// blank lines and lines starting with '#' are skipped.
class CTextTableWriter {
 public:
  void Add(uint32_t id, std::string text, std::string voice = {}, uint32_t extra = 0);
  void SetHeaderValue(uint32_t value) { m_headerValue = value; }
  bool ParseSource(std::string_view source);
  // Re-encodes every text and voice name from UTF-8 into a code page
  // ("CP1252", "CP1251", "CP1250", "CP932", ...).
  bool ConvertFromUtf8(const std::string& codePage);
  std::string ToBytes() const;

  const std::string& GetError() const { return m_error; }

 private:
  struct Entry {
    std::string text;
    std::string voice;
    uint32_t extra = 0;
  };

  bool Fail(std::string message);

  std::map<uint32_t, Entry> m_entries;
  uint32_t m_headerValue = 0;
  std::string m_error;
};
