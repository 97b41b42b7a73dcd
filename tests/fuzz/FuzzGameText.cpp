// Game text from outside (text tables, scripts) through each code page the
// languages use: decoding every character, and stepping forwards and
// backwards over characters, never leave the text.
#include <cstdlib>

#include "platform/text/CodePage.h"
#include "text/MultiByte.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* const start = reinterpret_cast<const char*>(data);
  const char* const end = start + size;
  for (const int number : {1250, 1251, 1252, 932}) {
    plat::SetProcessCodePage(number);
    const plat::CCodePage& page = plat::ProcessCodePage();
    int steps = 0;
    for (const char* p = start; p < end; ++steps) {
      const char* const next = NextChar(p, end);
      if (next <= p || next > end) std::abort();
      const uint32_t code = next - p == 2 ? uint32_t(uint8_t(p[0])) << 8 | uint8_t(p[1]) : uint8_t(p[0]);
      (void)page.Decode(code);
      const char* const back = PrevChar(start, next);
      if (back < start || back >= next) std::abort();
      p = next;
    }
    if (CountChars(start, end) != steps || AdvanceChars(start, end, steps) != end) std::abort();
  }
  plat::SetProcessCodePage(1252);
  return 0;
}
