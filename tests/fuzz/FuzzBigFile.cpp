// Archives from outside: open, walk every folder at any depth, and read and
// seek the files (a bounded number of them, so that an archive of many
// entries stays quick); every file the walk finds must open by its path.
#include <cstdlib>
#include <string>

#include "files/BigFile.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

constexpr int kFilesRead = 64;

void ReadAndSeek(CBigFile& reader, int handle) {
  char buffer[4096];
  int done = 0;
  for (int i = 0; i < 64 && reader.ReadFile(handle, buffer, sizeof buffer, &done) && done > 0; ++i) {
  }
  reader.Seek(handle, 3, 2);
  reader.ReadFile(handle, buffer, 7, &done);
  reader.Seek(handle, 0, 0);
  reader.ReadFile(handle, buffer, 1, &done);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("BigFile");
  static const bool answered = AnswerMessageBoxes();
  (void)answered;
  const std::string path = folder.Write("archive.bf", Bytes(data, size)).string();
  CBigFile reader;
  reader.Init(kBigFileLibraryVersion);
  if (!reader.OpenArchive(path.c_str(), 0)) return 0;
  // Names holding a separator or a drive colon cannot be reached by a path;
  // when there are none, every file the walk finds must open.
  const bool plainNames = reader.VisitEntries([](const std::string&, const BigFileEntry& entry) {
    return entry.name.find_first_of("/\\:") == std::string::npos;
  });
  int filesRead = 0;
  reader.VisitEntries([&](const std::string& entryPath, const BigFileEntry& entry) {
    if (entry.IsDirectory() || filesRead++ >= kFilesRead) return true;
    int handle = 0;
    if (!reader.OpenFile(entryPath.c_str(), &handle, kBigFileBinary)) {
      // Lookups find only entries flagged as files; a compressed entry whose
      // stream header cannot be read may fail.
      if (plainNames && (entry.flags & kBigFileFileFlag) && !entry.record->compressed) std::abort();
      return true;
    }
    ReadAndSeek(reader, handle);
    reader.CloseFile(handle);
    return true;
  });
  return 0;
}
