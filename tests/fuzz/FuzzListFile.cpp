// List files from outside: load, then open the names they registered.
#include <string>

#include "files/FileManager.h"
#include "tests/fuzz/FuzzFolder.h"

// Each input gets a fresh CFileManager, so names registered by one list do not carry over, while
// the static folder is kept and its list file overwritten.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("ListFile");
  folder.Write("CMN/CMN/INS/Install.ins", Bytes(data, size));
  CFileManager files;
  files.SetDataDir(folder.Path().c_str());
  files.SetDiscCallback([](int) { return false; });
  files.LoadList("INS\\Install.ins", false);
  for (const char* name : {"A", "SCP\\GLOBAL.SCP", "INS\\INSTALL.INS"}) {
    int handle = 0;
    // The result is ignored, so ReadString and Close run after a failed open too.
    files.Open(handle, name, "rb");
    std::string text;
    files.ReadString(handle, text);
    files.Close(handle);
  }
  return 0;
}
