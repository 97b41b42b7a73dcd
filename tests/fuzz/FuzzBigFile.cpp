// Archives from outside: open, walk every folder, read and seek every file.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/BigFile.h"
#include "platform/system/MessageBox.h"

namespace {

void Walk(CBigFile& reader, const std::string& prefix, int depth) {
  BigFileFindData find;
  for (int more = reader.FindFirst(&find); more; more = reader.FindNext(&find)) {
    const BigFileEntry& entry = *find.entry;
    const std::string path = prefix + entry.name;
    if (entry.IsDirectory() && depth < 8) {
      reader.PushDir();
      reader.SetCurrentDir(entry.directory.get());
      Walk(reader, path + "\\", depth + 1);
      reader.PopDir();
      continue;
    }
    int handle = 0;
    if (!reader.OpenFile(("\\" + path).c_str(), &handle, kBigFileBinary)) continue;
    char buffer[4096];
    int done = 0;
    for (int i = 0; i < 64 && reader.ReadFile(handle, buffer, sizeof buffer, &done) && done > 0; ++i) {
    }
    reader.Seek(handle, 3, 2);
    reader.ReadFile(handle, buffer, 7, &done);
    reader.Seek(handle, 0, 0);
    reader.ReadFile(handle, buffer, 1, &done);
    reader.CloseFile(handle);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    plat::SetMessageBoxResponder([](std::string_view, std::string_view, plat::MessageButtons) {
      return plat::MessageAnswer::Ok;
    });
    return (std::filesystem::temp_directory_path() / ("fuzz_bigfile_" + std::to_string(getpid()) + ".bf")).string();
  }();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CBigFile reader;
  reader.Init(kBigFileLibraryVersion);
  if (reader.OpenArchive(path.c_str(), 0)) Walk(reader, "", 0);
  return 0;
}
