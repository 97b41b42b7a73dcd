// bftool: builds, lists and unpacks BigFile archives (.bf).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/BigFile.h"
#include "files/BigFileWriter.h"

namespace {

const char kUsage[] =
    "usage: bftool create ARCHIVE DIR [--store]   pack the folder tree DIR (compressed unless --store)\n"
    "       bftool list ARCHIVE                   list folders and files with their sizes\n"
    "       bftool extract ARCHIVE ENTRY OUTFILE  write one entry; ENTRY as the engine names it\n"
    "                                             ('\\' or '/' between folders, any case)\n"
    "       bftool extract-all ARCHIVE DIR        write every folder and file below DIR\n";

// Prints the reader's own error text on failure, so callers only have to turn false into an exit
// code.
bool OpenReader(CBigFile& reader, const char* archive) {
  if (reader.Init(kBigFileLibraryVersion) && reader.OpenArchive(archive, 0)) return true;
  std::fprintf(stderr, "bftool: %s: %s\n", archive, reader.GetLastErrorText());
  return false;
}

// Copies one entry in pieces of up to 64 KiB. The entry is opened before the output file, so a
// name the archive lacks neither creates nor empties a file on disk.
bool CopyEntry(CBigFile& reader, const std::string& entry, const std::filesystem::path& out) {
  int handle = 0;
  if (!reader.OpenFile(entry.c_str(), &handle, kBigFileBinary)) {
    std::fprintf(stderr, "bftool: no entry %s\n", entry.c_str());
    return false;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(65536);
  int done = 0;
  bool read = true;
  // The output stream is tested before the next read: after a failed write the loop ends with read
  // still true, and the two messages below can tell a bad disk from a bad archive. A successful
  // read of zero bytes is the end of the entry.
  while (file && (read = reader.ReadFile(handle, buffer.data(), int(buffer.size()), &done) != 0)) {
    file.write(buffer.data(), done);
    if (done == 0) break;
  }
  reader.CloseFile(handle);
  // Only a failed read has a reader error to tell; the reader's last code
  // may be older than this entry.
  if (!read) std::fprintf(stderr, "bftool: %s: %s\n", entry.c_str(), reader.GetLastErrorText());
  if (!file) std::fprintf(stderr, "bftool: cannot write %s\n", out.c_str());
  return read && file;
}

// The || stops at the first step that fails, so nothing is written when the folder tree cannot be
// gathered. The writer takes a compress flag, the reverse of store.
int Create(const char* archive, const char* dir, bool store) {
  CBigFileWriter writer;
  if (!writer.AddTree(dir) || !writer.Write(archive, !store)) {
    std::fprintf(stderr, "bftool: %s\n", writer.GetError().c_str());
    return 1;
  }
  return 0;
}

int List(const char* archive) {
  CBigFile reader;
  if (!OpenReader(reader, archive)) return 1;
  reader.VisitEntries([](const std::string& path, const BigFileEntry& entry) {
    // An entry that is neither a folder nor has a record gets no line in the listing.
    if (entry.IsDirectory()) {
      std::printf("%10s  %-6s %s\\\n", "-", "folder", path.c_str());
    } else if (entry.record) {
      std::printf("%10u  %-6s %s\n", entry.record->size, entry.record->compressed ? "lzss" : "plain", path.c_str());
    }
    return true;
  });
  return 0;
}

int Extract(const char* archive, const char* entry, const char* out) {
  CBigFile reader;
  // The && binds tighter than ?:, so the result is 0 only when both steps succeed, and CopyEntry
  // never runs on an archive that did not open.
  return OpenReader(reader, archive) && CopyEntry(reader, entry, out) ? 0 : 1;
}

int ExtractAll(const char* archive, const char* dir) {
  CBigFile reader;
  if (!OpenReader(reader, archive)) return 1;
  const std::filesystem::path root(dir);
  bool ok = true;
  reader.VisitEntries([&](const std::string& path, const BigFileEntry& entry) {
    // An archive names its entries; it may not pick places outside DIR, nor
    // DIR itself.
    if (entry.name.empty() || entry.name == "." || entry.name == ".." || entry.name.find_first_of("/\\") != std::string::npos) {
      std::fprintf(stderr, "bftool: unsafe name %s\n", path.c_str());
      ok = false;
      return false;
    }
    // The path is rebuilt part by part below DIR, so the archive's separators become folders of
    // the host system.
    std::filesystem::path target = root;
    for (const std::string& part : CBigFileBase::SplitPath(path)) target /= part;
    std::error_code error;
    // A file asks for its parent folder itself, so extraction does not depend on folders being
    // visited before their files. A folder entry creates its own path, which keeps empty folders
    // too.
    const std::filesystem::path folder = entry.IsDirectory() ? target : target.parent_path();
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "bftool: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
      ok = false;
    } else if (!entry.IsDirectory()) {
      // CopyEntry stands first in the && so that it runs even after an earlier failure: one bad
      // file does not keep the others from being tried, and ok stays false for the exit code.
      ok = CopyEntry(reader, path, target) && ok;
    }
    return true;
  });
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The count includes the command itself, so "list ARCHIVE" is 2. It is compared first, which
  // keeps args[0] from being read when there are no arguments.
  const auto is = [&](const char* command, size_t count) { return args.size() == count && args[0] == command; };
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  // args leaves out the program's name, so args[1] is argv[2]. The --store switch counts only as
  // the last argument; elsewhere the command line falls through to the usage and exit code 2.
  if (is("create", 3)) return Create(argv[2], argv[3], false);
  if (is("create", 4) && args[3] == "--store") return Create(argv[2], argv[3], true);
  if (is("list", 2)) return List(argv[2]);
  if (is("extract", 4)) return Extract(argv[2], argv[3], argv[4]);
  if (is("extract-all", 3)) return ExtractAll(argv[2], argv[3]);
  std::fputs(kUsage, stderr);
  return 2;
}
