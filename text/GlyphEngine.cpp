/*
 * Measures each leading run of a text from its start, one Measure call per character, and stops at
 * the first result other than 1.
 */
#include "text/GlyphEngine.h"

#include "text/MultiByte.h"

int CGlyphEngine::MeasurePrefixes(plat::CTextContext* hdc, const char* text, int byteLength,
                                  int* widths) {
  widths[0] = 0;
  const char* end = text + byteLength;
  for (const char* p = text; p < end;) {
    p = NextChar(p, end);
    TextSize size;
    const int result = Measure(hdc, text, static_cast<int>(p - text), &size, 0, 0, -1);
    if (result != 1) return result;
    widths[p - text] = size.cx;
  }
  return 1;
}
