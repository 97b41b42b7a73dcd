#include "script/ScriptFileSource.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "files/FileManager.h"
#include "platform/system/Paths.h"

namespace {

// The data folder's text ("D:\Datas\" or "/data/") as a path.
std::filesystem::path FolderOf(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::filesystem::path(".") : std::filesystem::path(text);
}

}  // namespace

std::optional<ScriptFile> ReadDevModeScript(const std::filesystem::path& dataDir, std::string_view dataDirText,
                                            std::string_view name) {
  const std::string relative = "CMN\\CMN\\" + std::string(name);
  const auto resolved = plat::ResolvePath(dataDir, relative);
  if (!resolved) return std::nullopt;
  std::ifstream in(*resolved, std::ios::binary);
  if (!in) return std::nullopt;
  ScriptFile file;
  file.path = std::string(dataDirText) + relative;
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return file;
}

std::optional<ScriptFile> ReadScriptFile(CFileManager& files, bool devMode, std::string_view name) {
  if (devMode) return ReadDevModeScript(FolderOf(files.GetDataDir()), files.GetDataDir(), name);
  const std::string fileName(name);
  int handle = -1;
  const bool opened = files.Open(handle, fileName.c_str(), "rb");
  ScriptFile file;
  file.path = fileName;
  if (opened) {
    char buffer[65536];
    for (int count; (count = files.Read(handle, buffer, sizeof buffer)) > 0;) {
      file.bytes.append(buffer, static_cast<size_t>(count));
    }
  }
  files.Close(handle);  // the manager gave out a handle even for a failed open
  if (!opened) return std::nullopt;
  return file;
}
