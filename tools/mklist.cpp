// mklist: writes the list file "INS\Install.ins" from command-line entries.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "files/ListFile.h"

namespace {

// Collects archive and file entries from the command line in a CListFileWriter, then writes its
// text to the output in one go. Each argument is checked before the writer sees it, and the first
// bad one ends the run with status 2 before the output is opened, so an existing list survives a
// typing error.
const char kUsage[] =
    "usage: mklist OUTPUT [--crlf] [--version A.B.C] ENTRY...\n"
    "  ENTRY is one of\n"
    "    archive:NAME:DISC:INSTALLED    an archive of disc 0-2; INSTALLED 1 when copied\n"
    "                                   under the data root (cd1\\..cd3\\), 0 when read\n"
    "                                   from the disc\n"
    "    file:NAME:LOCATION:INARCHIVE   a file; LOCATION a disc 0-2, 254 the patch\n"
    "                                   archive or 255 a loose file under the data root\n"
    "  Archive lines are written before file lines, as the engine reads them.\n"
    "  Archive names are matched exactly (loc_FR_med.bf, cmn_cmn.bf); file names\n"
    "  ignore case and use '\\' between folders. A name may not be empty nor hold a\n"
    "  double quote or a line break.\n";

// A whole decimal number that fits an int: a larger one would wrap (a disc
// 4294967296 would become disc 0).
bool ParseInt(const std::string& text, int& value) {
  // strtol sets errno on overflow but does not reset it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  // The empty test is needed because strtol stops at once on "", where *end is already the
  // terminator.
  if (text.empty() || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  value = int(number);
  return true;
}

// NAME:A:B, split at the last two colons (a name may hold colons).
bool SplitEntry(const std::string& text, std::string& name, int& a, int& b) {
  const size_t second = text.rfind(':');
  // A colon at position 0 is ruled out first, as second - 1 would wrap. For "a:b.bf:1:0" the
  // colons found are at 8 and 6, giving the name "a:b.bf", a = 1 and b = 0.
  const size_t first = second == std::string::npos || second == 0 ? std::string::npos : text.rfind(':', second - 1);
  if (first == std::string::npos || first == 0) return false;
  name = text.substr(0, first);
  return ParseInt(text.substr(first + 1, second - first - 1), a) && ParseInt(text.substr(second + 1), b);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  CListFileWriter writer;
  bool crlf = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string name;
    int a = 0, b = 0, c = 0;
    bool ok = true;
    if (arg == "--crlf") {
      crlf = true;
    } else if (arg == "--version" && i + 1 < argc && std::sscanf(argv[i + 1], "%d.%d.%d", &a, &b, &c) == 3) {
      // Takes two arguments, hence the extra step of i; a version without three numbers falls
      // through to the bad argument branch.
      writer.SetGameVersion(a, b, c);
      ++i;
    } else if (arg.rfind("archive:", 0) == 0) {
      ok = SplitEntry(arg.substr(8), name, a, b) && a >= 0 && a <= 2 && writer.AddBigFile(name, a, b);
    } else if (arg.rfind("file:", 0) == 0) {
      ok = SplitEntry(arg.substr(5), name, a, b) && ((a >= 0 && a <= 2) || a == 254 || a == 255) &&
           writer.AddFile(name, a, b);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "mklist: bad argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << writer.ToString(crlf);
  if (!out.flush()) {
    std::fprintf(stderr, "mklist: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
