#include "script/ScriptFileSource.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "base/Log.h"
#include "files/BigFile.h"
#include "files/FileManager.h"
#include "platform/system/Paths.h"

namespace {

// The data folder's text ("D:\Datas\" or "/data/") as a path.
std::filesystem::path FolderOf(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::filesystem::path(".") : std::filesystem::path(text);
}

// Whether the file behind `handle` was read to its end: an archive entry
// gave as many bytes as it holds, a loose file met no read error.
bool ReadToTheEnd(CFileManager& files, int handle, size_t bytesRead) {
  const auto entry = files.GetFileEntry(handle);
  if (!entry) return false;
  if (entry->archive) return bytesRead == size_t(entry->archive->GetFileSize(entry->archiveHandle));
  return entry->file != nullptr && std::ferror(entry->file) == 0;
}

}  // namespace

std::optional<std::string> ReadDiskFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;  // a folder, a device, nothing
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, count);
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

std::optional<ScriptFile> ReadDevModeScript(const std::filesystem::path& dataDir, std::string_view dataDirText,
                                            std::string_view name) {
  const std::string relative = "CMN\\CMN\\" + std::string(name);
  const auto resolved = plat::ResolvePath(dataDir, relative);
  if (!resolved) return std::nullopt;
  std::optional<std::string> bytes = ReadDiskFile(*resolved);
  if (!bytes) return std::nullopt;
  return ScriptFile{std::string(dataDirText) + relative, std::move(*bytes), true};
}

std::optional<ScriptFile> ReadScriptFile(CFileManager& files, bool devMode, std::string_view name) {
  if (devMode) return ReadDevModeScript(FolderOf(files.GetDataDir()), files.GetDataDir(), name);
  const std::string fileName(name);
  int handle = -1;
  const bool opened = files.Open(handle, fileName.c_str(), "rb");
  ScriptFile file;
  file.path = fileName;
  bool complete = false;
  if (opened) {
    char buffer[65536];
    for (int count; (count = files.Read(handle, buffer, sizeof buffer)) > 0;) {
      file.bytes.append(buffer, static_cast<size_t>(count));
    }
    complete = ReadToTheEnd(files, handle, file.bytes.size());
  }
  files.Close(handle);  // the manager gave out a handle even for a failed open
  if (!opened) return std::nullopt;
  // The start of a script would run as if it were the whole.
  if (!complete) {
    LogMessage("Erreur ( ReadScriptFile ) : Lecture du script %s incomplète !", fileName.c_str());
    return std::nullopt;
  }
  return file;
}
