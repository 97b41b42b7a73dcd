// levtool: makes level streams from their text description and prints them back.

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "platform/system/WholeFile.h"
#include "scene/LevelStreamText.h"
#include "scene/LevelStreamWriter.h"

namespace {

// Turns a level's text into stream bytes and back, with LevelDesc as the meeting point: build
// parses the text into it and writes the bytes, dump reads the bytes into it and prints the text.
// Both directions load the whole input first and end with status 1 at the first step that fails.
// Arguments that match neither command get the usage text on stderr and status 2.
const char kUsage[] =
    "usage: levtool build IN.txt OUT.lvl\n"
    "       levtool dump IN.lvl\n"
    "  build writes the level stream that the text describes; dump prints a\n"
    "  level stream in the same text form (kinds without a known layout as\n"
    "  hex bytes), so that dump and build give back the same bytes.\n"
    "  The text form is described in scene/LevelStreamText.h.\n";

std::optional<std::string> ReadInput(const char* path) {
  std::string error;
  std::optional<std::string> bytes = plat::ReadWholeFile(path, &error);
  if (!bytes) std::fprintf(stderr, "levtool: cannot read %s: %s\n", path, error.c_str());
  return bytes;
}

int Build(const char* from, const char* to) {
  const std::optional<std::string> text = ReadInput(from);
  if (!text) return 1;
  LevelDesc level;
  std::string error;
  if (!LevelStreamText::Parse(*text, level, error)) {
    std::fprintf(stderr, "levtool: %s: %s\n", from, error.c_str());
    return 1;
  }
  const std::string bytes = LevelStreamWriter::Write(level);
  // Opened once the text has parsed, so a mistake in the text leaves an existing OUT file as it
  // was.
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  // The explicit flush brings a late write error, such as a full disk, to light here; the stream's
  // destructor would swallow it.
  if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
    std::fprintf(stderr, "levtool: cannot write %s\n", to);
    return 1;
  }
  return 0;
}

int Dump(const char* path) {
  const std::optional<std::string> bytes = ReadInput(path);
  if (!bytes) return 1;
  LevelDesc level;
  std::string error;
  if (!LevelStreamWriter::Read(*bytes, level, error)) {
    std::fprintf(stderr, "levtool: %s: %s\n", path, error.c_str());
    return 1;
  }
  const std::string text = LevelStreamText::Print(level);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (command == "dump" && argc == 3) return Dump(argv[2]);
  std::fputs(kUsage, stderr);
  return 2;
}
