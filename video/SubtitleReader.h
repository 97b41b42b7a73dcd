#pragma once

#include <istream>
#include <string>
#include <vector>

class CFileManager;

// Timed texts shown over a movie: entries in file order, walked forward by
// the movie's time.
class CSubtitleReader {
 public:
  struct Entry {
    float start = 0.0f;  // seconds
    float end = 0.0f;
    std::string text;
  };

  virtual ~CSubtitleReader() = default;

  // Reads one entry of the format; false when its times cannot be read.
  // The base form is one entry a line: a character, the start, two
  // characters, the end, a character, then the text, '|' starting a line.
  virtual bool Parse(std::istream& in, float& start, float& end, std::string& text);

  // Reads and parses a whole subtitle file through the file manager.
  bool Load(CFileManager& files, const char* file);
  // Parses a whole subtitle text; Load's second half.
  void ParseAll(const std::string& data);

  // The text of the entry whose times enclose `time` strictly, or the empty
  // text; entries that have ended are passed over for good (until Rewind).
  std::string GetText(float time);
  void Rewind() { m_cursor = 0; }
  void Clear();

  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
  size_t m_cursor = 0;
};

// The numbered form: an entry number line, "hh:mm:ss,mmm --> hh:mm:ss,mmm",
// then text lines up to an empty line.
class CSrtSubtitleReader : public CSubtitleReader {
 public:
  bool Parse(std::istream& in, float& start, float& end, std::string& text) override;
};
