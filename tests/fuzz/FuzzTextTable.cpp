// Text tables from outside, loaded through the file manager.
#include <string>

#include "files/FileManager.h"
#include "files/TextTable.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("TextTable");
  static CFileManager files;
  // The data folder and the file list are set up once, at the first input; later inputs only
  // rewrite the table file. If the list does not load, every input ends without a table being
  // read.
  static const bool ready = [] {
    files.SetDataDir(folder.Path().c_str());
    return files.LoadList("INS\\Install.ins", true);
  }();
  if (!ready) return 0;
  folder.Write("CMN/CMN/Txt/TW9.bin", Bytes(data, size));
  CTextTable table;
  if (table.Load(files, "Txt\\TW9.bin")) {
    std::string text, voice;
    table.GetTextAndVoice(1, text, voice);
    (void)table.GetString(1);
  }
  return 0;
}
