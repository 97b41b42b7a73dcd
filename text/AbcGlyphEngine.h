#pragma once

#include <vector>

#include "platform/text/Font.h"
#include "text/GlyphEngine.h"

// Places each character by its A, B and C widths, trimming the overhang of
// the run's first and last characters (a run measures from its first ink),
// and draws with a per-byte advance array. The width table is the font's own, shared for the font's lifetime.
class CAbcGlyphEngine final : public CGlyphEngine {
 public:
  using CGlyphEngine::CGlyphEngine;

  int Prepare(plat::CTextContext* hdc) override;
  int Measure(plat::CTextContext* hdc, const char* text, int byteLength, TextSize* extent, int extra,
              int startByte, int charCount) override;
  int MeasurePrefixes(plat::CTextContext* hdc, const char* text, int byteLength,
                      int* widths) override;
  int Draw(plat::CTextContext* hdc, const char* text, int byteLength, int x, int y, bool rightToLeft,
           int extra) override;

  int TableEntries() const { return m_entries; }

 private:
  // One pen step per byte into m_advances: a double-byte character's in its
  // trail slot, 0 in its lead slot.
  void ComputeAdvances(const char* text, int byteLength, int extra, bool rightToLeft);
  plat::AbcWidth Widths(uint32_t code) const;

  const plat::AbcWidth* m_table = nullptr;
  int m_entries = 0;
  std::vector<int> m_advances;  // reused from run to run
  int m_leadTrim = 0;           // left bearing taken off the first advance
};
