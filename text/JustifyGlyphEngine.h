#pragma once

#include "text/GlyphEngine.h"

// Measures by text extents and justifies through the device's own spreading
// of extra space over break characters.
class CJustifyGlyphEngine final : public CGlyphEngine {
 public:
  using CGlyphEngine::CGlyphEngine;

  int Prepare(plat::CTextContext*) override { return 1; }
  int Measure(plat::CTextContext* hdc, const char* text, int byteLength, TextSize* extent, int extra,
              int startByte, int charCount) override;
  int Draw(plat::CTextContext* hdc, const char* text, int byteLength, int x, int y, bool rightToLeft,
           int extra) override;
};
