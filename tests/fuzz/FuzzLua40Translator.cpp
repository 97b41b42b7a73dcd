// Script texts from outside go through the Lua 4.0 translator before Lua
// sees them: any text translates without a fault, keeps its line count (so
// error messages name the right line), and translates the same way twice.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/Lua40Translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const std::string text = TranslateLua40(source);
  if (std::count(text.begin(), text.end(), '\n') != std::count(source.begin(), source.end(), '\n')) std::abort();
  if (TranslateLua40(source) != text) std::abort();
  return 0;
}
