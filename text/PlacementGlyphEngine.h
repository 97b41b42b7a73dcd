#pragma once

#include "platform/text/TextContext.h"
#include "text/GlyphEngine.h"

// Places characters by the device's character placement (order and advance
// per output position), for scripts whose characters may merge or reorder.
class CPlacementGlyphEngine final : public CGlyphEngine {
 public:
  using CGlyphEngine::CGlyphEngine;

  int Prepare(plat::CTextContext* hdc) override;
  int Measure(plat::CTextContext* hdc, const char* text, int byteLength, TextSize* extent, int extra,
              int startByte, int charCount) override;
  int MeasurePrefixes(plat::CTextContext* hdc, const char* text, int byteLength,
                      int* widths) override;
  int Draw(plat::CTextContext* hdc, const char* text, int byteLength, int x, int y, bool rightToLeft,
           int extra) override;

 private:
  void ComputeAdvances(plat::CTextContext* hdc, const char* text, int byteLength, int extra);

  plat::CharacterPlacement m_placement;
  std::vector<int> m_byteAdvances;
};
