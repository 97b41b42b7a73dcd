// Archives from outside read as the scene and picture readers read them:
// every file of the archive is registered as the list file would register
// it, then read through the file manager's stream (the archive stream
// buffer) with the reads, peeks, seeks and put-backs of a parser. The stream
// must give exactly the bytes that a plain read of the entry gives.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "files/BigFile.h"
#include "files/FileManager.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

constexpr int kFilesRead = 32;

std::string ReadEntry(CBigFile& reader, const std::string& path) {
  int handle = 0;
  if (!reader.OpenFile(path.c_str(), &handle, kBigFileBinary)) return "<none>";
  std::string bytes;
  char buffer[4096];
  int done = 0;
  // A failed read still delivers what it decoded, as the stream does.
  for (bool more = true; more;) {
    more = reader.ReadFile(handle, buffer, sizeof buffer, &done) && done > 0;
    bytes.append(buffer, size_t(done));
  }
  reader.CloseFile(handle);
  return bytes;
}

void Wander(std::istream& stream, size_t length) {
  stream.seekg(std::streamoff(length / 2));
  stream.peek();
  stream.get();
  stream.unget();
  stream.get();
  stream.seekg(3, std::ios::end);
  char buffer[64];
  stream.read(buffer, sizeof buffer);
  stream.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("ArchiveStream");
  static const bool answered = AnswerMessageBoxes();
  (void)answered;
  folder.Write("cd1/cmn_cmn.bf", Bytes(data, size));
  CBigFile reader;
  reader.Init(kBigFileLibraryVersion);
  if (!reader.OpenArchive((folder.Path() / "cd1/cmn_cmn.bf").c_str(), 0)) return 0;
  std::vector<std::string> names;
  reader.VisitEntries([&](const std::string& path, const BigFileEntry& entry) {
    if (!entry.IsDirectory() && path.find_first_of("/:\"\r\n") == std::string::npos) names.push_back(path);
    return names.size() < kFilesRead;
  });

  CFileManager files;
  files.SetDataDir(folder.Path().c_str());
  files.SetDiscCallback([](int) { return true; });
  files.AddBigFile("cmn_cmn.bf", 0, true);
  for (const std::string& name : names) files.AddFile(name.c_str(), 0, true);
  for (const std::string& name : names) {
    const std::string plain = ReadEntry(reader, name);
    auto stream = files.OpenStream(name.c_str(), std::ios::in | std::ios::binary);
    if (!stream) continue;
    const std::string streamed(std::istreambuf_iterator<char>(*stream), {});
    if (plain != "<none>" && streamed != plain) std::abort();
    stream->clear();
    Wander(*stream, streamed.size());
  }
  return 0;
}
