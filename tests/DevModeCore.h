#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Core.h"
#include "tests/TestFolder.h"

// A plain core, the current one while it lives, whose file manager reads
// the loose files of a test folder as development mode does (from its
// common folder), for the tests of data-file readers.
class DevModeCore {
 public:
  DevModeCore() : m_core(new CCore) {
    CCore::SetInstance(m_core);
    m_core->GetFileManager().SetDataDir((m_folder.Path().string() + "/").c_str());
    m_core->GetFileManager().LoadList("none", true);
    std::filesystem::create_directories(Common());
  }
  ~DevModeCore() { CCore::SetInstance(nullptr); }
  DevModeCore(const DevModeCore&) = delete;
  DevModeCore& operator=(const DevModeCore&) = delete;

  CCore& Core() const { return *m_core; }
  CFileManager& Files() const { return m_core->GetFileManager(); }
  std::filesystem::path Common() const { return m_folder.Path() / "CMN" / "CMN"; }

  // Writes a file the file manager finds by `name` (any case).
  template <class Bytes>
  void Put(const std::string& name, const Bytes& bytes) const {
    std::ofstream(Common() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Writes the file and opens it; -1 when it cannot be opened.
  template <class Bytes>
  int PutAndOpen(const std::string& name, const Bytes& bytes) const {
    Put(name, bytes);
    int handle = -1;
    return Files().Open(handle, name.c_str(), "rb") ? handle : -1;
  }

 private:
  TestFolder m_folder;
  CCore* m_core;
};
