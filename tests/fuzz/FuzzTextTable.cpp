// Text tables from outside, loaded through the file manager.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/FileManager.h"
#include "files/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFileManager files;
  static const bool ready = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("fuzz_text_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "CMN/CMN/Txt");
    files.SetDataDir(dir.c_str());
    return files.LoadList("INS\\Install.ins", true);
  }();
  if (!ready) return 0;
  std::ofstream((files.GetDataDir().substr(0, files.GetDataDir().size() - 1)) + "/CMN/CMN/Txt/TW9.bin",
                std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CTextTable table;
  if (table.Load(files, "Txt\\TW9.bin")) {
    std::string text, voice;
    table.GetTextAndVoice(1, text, voice);
    (void)table.GetString(1);
  }
  return 0;
}
