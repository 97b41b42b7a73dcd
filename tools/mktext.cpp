// mktext: builds a text table ("STRv02.00.00") from a text source.

#include <cstdio>
#include <fstream>
#include <string>

#include "files/TextTableWriter.h"
#include "platform/system/WholeFile.h"

namespace {

// Loads the whole source, has CTextTableWriter parse it, re-encodes the texts when a code page is
// given, and writes the table's bytes. The output is opened after these steps succeed, so a bad
// source leaves an old table in place.
const char kUsage[] =
    "usage: mktext SOURCE OUTPUT [--from-utf8 CODEPAGE]\n"
    "  SOURCE holds one text per line: ID<TAB>TEXT[<TAB>VOICE]; in TEXT, \\r, \\n, \\t and\n"
    "  \\\\ stand for a carriage return, a line feed, a tab and a backslash (the\n"
    "  game's fonts break lines at \\r\\n); blank lines and lines starting\n"
    "  with '#' are skipped. Without --from-utf8 the bytes are copied as they are (a\n"
    "  source already in the game's code page); with it, a UTF-8 source is re-encoded\n"
    "  into CODEPAGE (CP1252, CP1251, CP1250, CP932, ...).\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Exactly five arguments with the option in third place; other shapes, save the plain two-name
  // form, get the usage text.
  const bool convert = argc == 5 && std::string(argv[3]) == "--from-utf8";
  if (argc != 3 && !convert) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string reason;
  const auto read = plat::ReadWholeFile(argv[1], &reason);
  if (!read) {
    std::fprintf(stderr, "mktext: cannot read %s: %s\n", argv[1], reason.c_str());
    return 1;
  }
  const std::string& source = *read;
  CTextTableWriter writer;
  // Parsing must come first: the conversion is given no source and works on what the writer
  // already holds. Its failure shares the writer's error text.
  if (!writer.ParseSource(source) || (convert && !writer.ConvertFromUtf8(argv[4]))) {
    std::fprintf(stderr, "mktext: %s: %s\n", argv[1], writer.GetError().c_str());
    return 1;
  }
  const std::string bytes = writer.ToBytes();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The flush forces buffered bytes out, so that a full disk is noticed before the status is
  // chosen.
  if (!out.flush()) {
    std::fprintf(stderr, "mktext: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
