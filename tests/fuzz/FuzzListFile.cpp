// List files from outside: load, then open the names they registered.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/FileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path root = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("fuzz_list_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "CMN/CMN/INS");
    return dir;
  }();
  std::ofstream(root / "CMN/CMN/INS/Install.ins", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CFileManager files;
  files.SetDataDir(root.c_str());
  files.SetDiscCallback([](int) { return false; });
  files.LoadList("INS\\Install.ins", false);
  for (const char* name : {"A", "SCP\\GLOBAL.SCP", "INS\\INSTALL.INS"}) {
    int handle = 0;
    files.Open(handle, name, "rb");
    std::string text;
    files.ReadString(handle, text);
    files.Close(handle);
  }
  return 0;
}
