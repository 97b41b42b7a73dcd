// Profile (ini) files from outside: read keys from them, then write one key
// and read it back, whatever else the file holds.
#include <cstdlib>

#include "platform/system/Profile.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("Profile");
  const auto file = folder.Write("config.ini", Bytes(data, size));
  for (const char* section : {"Options", "Game", ""}) {
    for (const char* key : {"Language", "Volume", ""}) {
      if (plat::GetProfileString(section, key, "default", file).size() > plat::kProfileValueMax) std::abort();
    }
  }
  if (!plat::WriteProfileString("Options", "Language", "fr", file)) std::abort();
  if (plat::GetProfileString("Options", "Language", "?", file) != "fr") std::abort();
  return 0;
}
