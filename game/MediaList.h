#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of the media gallery: the media itself, the thumbnail shown in
// the grid (for a sound also the picture shown while it plays) and the
// thumbnail's hint text.
struct MediaEntry {
  enum Type { kPicture = 0, kVideo = 1, kSound = 2, kComic = 3 };
  int type = kPicture;
  std::string path;
  std::string thumb;
  int textId = -1;
};

// A line of the profile's "Media.ini": a kind word ("Picture", "Video",
// "Sound" or "Bd", any case; any other word is a picture), two paths and an
// optional text id, separated by blanks.
class CMediaList {
 public:
  // The entry fields are 64-byte buffers in the file's other readers.
  static constexpr size_t kWordLimit = 63;
  // A line with its line end fits a 255-byte buffer.
  static constexpr size_t kLineLimit = 254;

  // Null for a line of fewer than three words or with a word longer than
  // the limit: such a line would not fit the fields, and cutting a path
  // would name another file. Null too for a comic ("Bd") line that names no
  // comic: the comics player runs the script it names, which could be any
  // of the game's. A text id that is no number is -1.
  static std::optional<MediaEntry> ParseLine(std::string_view line);
  // Whether a path names a comic: a script of the comics' folder,
  // "Scp\Bds\<name>.scp" (any case, '\' or '/').
  static bool IsComicScript(std::string_view path);
  // The lines of the file, each without its line end; a last line without
  // one counts. A line longer than the limit is skipped whole, so that its
  // tail is never read as an entry of its own.
  static std::vector<std::string> ReadLines(std::istream& in);
};
