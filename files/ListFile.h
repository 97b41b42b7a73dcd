#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines of the list file "INS\Install.ins":
//   SetGameVersion(1.2.3)
//   AddBigFile("loc_FR_med.bf",0,1)      archive name, disc index, installed flag
//   AddFile("SCP\GLOBAL.SCP",0,1)        file name, location, in-archive flag
// A line counts only when a line break ends it (the version line, being
// first, counts either way); CRLF and LF are both line breaks.
class CListFile {
 public:
  struct Line {
    std::string text;  // without its line break
    bool terminated = false;
  };

  // One call of AddBigFile or AddFile. Numbers a line leaves out keep the
  // previous line's values, which the caller passes in.
  struct Call {
    std::string name;
    long number = 0;
    long flag = 0;
  };

  static std::vector<Line> SplitLines(std::string_view contents);
  // At least one number: the version, the missing numbers 0.
  static std::optional<std::vector<int>> ParseVersion(std::string_view line);
  // `function` is "AddBigFile" or "AddFile"; nullopt when the line is not a
  // call of it with at least a name. `previous` supplies left-out numbers.
  static std::optional<Call> ParseCall(std::string_view line, std::string_view function, const Call& previous);
  // The line opens a call of `function`, whether or not the rest parses.
  static bool OpensCall(std::string_view line, std::string_view function);
  // A name a list line can carry: not empty, no double quote (it would end
  // the name early) and no line break (it would cut the line in two).
  static bool IsListableName(std::string_view name);
};

// Writes a list file: the version line, then every archive line, then every
// file line, each ended by a line break.
class CListFileWriter {
 public:
  void SetGameVersion(int major, int minor, int revision);
  // False, and nothing written, for a name that is not listable.
  bool AddBigFile(const std::string& name, int disc, int installed);
  bool AddFile(const std::string& name, int location, int inArchive);
  std::string ToString(bool crlf = false) const;

 private:
  std::string m_version;
  std::vector<std::string> m_archives;
  std::vector<std::string> m_files;
};
