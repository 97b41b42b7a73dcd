#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/Core.h"
#include "platform/system/MessageBox.h"

// The fuzz targets' own folder under the system's temporary folder: named
// after the target and the process (fuzzers and replays may run side by
// side), emptied at the start and removed when the process ends.
class FuzzFolder {
 public:
  explicit FuzzFolder(const std::string& target)
      : m_path(std::filesystem::temp_directory_path() / ("fuzz-" + target + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~FuzzFolder() {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  // Writes the input to `relative`, creating its folders; the written path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path m_path;
};

// An archive of another format version asks the player; nobody answers a
// fuzzer, so every box is answered at once. Always true.
inline bool AnswerMessageBoxes() {
  plat::SetMessageBoxResponder([](std::string_view, std::string_view, plat::MessageButtons) {
    return plat::MessageAnswer::Ok;
  });
  return true;
}

// The current core of the targets that need one, made once (making it
// installs the screen converters): the fuzz folder's loose files as
// development mode reads them, and the item kinds of level streams
// registered.
inline CCore& FuzzCore(const FuzzFolder& folder) {
  static CCore* core = [&] {
    auto* made = new CCore;
    CCore::SetInstance(made);
    made->GetFileManager().SetDataDir((folder.Path().string() + "/").c_str());
    made->GetFileManager().LoadList("none", true);
    made->InitialisalizeLoader();
    return made;
  }();
  return *core;
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
