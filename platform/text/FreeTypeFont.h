#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/text/CodePage.h"
#include "platform/text/Font.h"

namespace plat {

// A font drawn by FreeType: sized so that its cell (the face's Windows ascent
// plus descent) is the asked height, hinted lightly (vertical only, so the
// design's widths stay), and rendered as 8-bit grey coverage.
class CFreeTypeFont final : public CFont {
 public:
  static std::unique_ptr<CFreeTypeFont> Create(const FontRequest& request);
  // Whether FreeType reads the bytes as a font face.
  static bool IsFontFace(const std::vector<uint8_t>& bytes);
  ~CFreeTypeFont() override;

  const TextMetrics& Metrics() const override { return m_metrics; }
  const AbcWidth* AbcTable(int entries) override;
  void DrawRun(const PixelBuffer& target, int x, int y, const uint8_t* bytes, int length,
               const int* advances, uint32_t colorRef) override;

  // Widths of one code of the font's code page.
  AbcWidth CharAbc(uint32_t code);

 private:
  // A rendered glyph: coverage with its offset from the pen and the cell top.
  struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int pitch = 0;  // bytes from one row of coverage to the next
    int height = 0;
    std::vector<uint8_t> coverage;
  };

  CFreeTypeFont(FT_Face face, std::shared_ptr<const std::vector<uint8_t>> file,
                const CCodePage& codePage, bool syntheticBold, bool syntheticItalic);
  bool SetSize(const FontRequest& request);
  bool LoadGlyph(FT_UInt index);
  FT_UInt GlyphIndex(uint32_t code) const;
  const AbcWidth& GlyphAbc(FT_UInt index);
  const Glyph& RenderedGlyph(FT_UInt index);

  FT_Face m_face;
  std::shared_ptr<const std::vector<uint8_t>> m_file;  // FreeType reads from it
  const CCodePage& m_codePage;
  bool m_syntheticBold;
  bool m_syntheticItalic;
  TextMetrics m_metrics;
  std::vector<AbcWidth> m_glyphAbc;  // by glyph index
  std::vector<bool> m_glyphAbcKnown;
  std::vector<AbcWidth> m_singleByteTable;
  std::vector<AbcWidth> m_doubleByteTable;
  std::unordered_map<FT_UInt, Glyph> m_glyphs;
};

}  // namespace plat
