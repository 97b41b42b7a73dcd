/*
 * Makes fonts from FreeType faces, measures their characters and draws runs of bytes. Creation
 * chooses a file, opens the face and sets its size once, before any width or glyph is cached.
 * Measuring and drawing both turn a code into Unicode and then into a glyph index, and keep their
 * results by that index. Both load into the face's one glyph slot, which the next load overwrites,
 * so what is needed is copied out at once.
 */
#include "platform/text/FreeTypeFont.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

#include "platform/text/FontFiles.h"

namespace plat {
namespace {

// Light hinting moves outlines vertically only: widths stay those of the
// design, so measurements do not jump between sizes.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
// Weights from 600 up ask for bold; 400 and 500 both get the regular style.
constexpr int kBoldWeight = 600;
constexpr int kDefaultEmHeight = 12;

// The library lives as long as the process: fonts may be held by objects that
// are destroyed after any static owner of the library would be.
FT_Library Library() {
  // A failed start is remembered as null and not tried again.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

// Positions are in 64ths of a pixel; adding 32 rounds to nearest, so 95 gives 1 and 96 gives 2.
int RoundPixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

// The shift rounds down for negative values too: -10 gives -1, where a division would give 0.
int FloorPixels(FT_Pos value26_6) { return static_cast<int>(value26_6 >> 6); }

int CeilPixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 63) >> 6); }

}  // namespace

std::unique_ptr<CFont> CreateFont(const FontRequest& request) {
  return CFreeTypeFont::Create(request);
}

std::unique_ptr<CFreeTypeFont> CFreeTypeFont::Create(const FontRequest& request) {
  FT_Library library = Library();
  if (library == nullptr) return nullptr;
  const FontFileChoice choice = ChooseFontFile(request.faceName, request.charSet,
                                               request.weight >= kBoldWeight, request.italic);
  auto file = LoadFontFile(choice.path);
  if (!file) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, file->data(), static_cast<FT_Long>(file->size()), 0, &face) != 0) {
    return nullptr;
  }
  const CCodePage& codePage = CCodePage::Get(CCodePage::ForCharSet(request.charSet));
  // From here the font owns the face and a share of the bytes, so a failing SetSize below releases
  // both through the destructor.
  std::unique_ptr<CFreeTypeFont> font(new CFreeTypeFont(face, std::move(file), codePage,
                                                        choice.syntheticBold,
                                                        choice.syntheticItalic));
  if (!font->SetSize(request)) return nullptr;
  font->m_metrics.charSet = request.charSet;
  return font;
}

bool CFreeTypeFont::IsFontFace(const std::vector<uint8_t>& bytes) {
  FT_Library library = Library();
  FT_Face face = nullptr;
  if (library == nullptr ||
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
    return false;
  }
  FT_Done_Face(face);
  return true;
}

CFreeTypeFont::CFreeTypeFont(FT_Face face, std::shared_ptr<const std::vector<uint8_t>> file,
                             const CCodePage& codePage, bool syntheticBold, bool syntheticItalic)
    : m_face(face), m_file(std::move(file)), m_codePage(codePage),
      m_syntheticBold(syntheticBold), m_syntheticItalic(syntheticItalic),
      m_glyphAbc(static_cast<size_t>(face->num_glyphs)),
      m_glyphAbcKnown(static_cast<size_t>(face->num_glyphs), false) {}

// The destructor body runs before the members are destroyed, so m_file still holds the bytes while
// FreeType closes the face.
CFreeTypeFont::~CFreeTypeFont() { FT_Done_Face(m_face); }

// With 1000 units per em, ascent 900 and descent 300, height 24 gives an em of 24 * 1000 / 1200 =
// 20 pixels, ascent 18 and descent 6; height -20 gives the same em and a cell of 24.
bool CFreeTypeFont::SetSize(const FontRequest& request) {
  // Windows sizes a font by its cell: a positive height is the face's
  // Windows ascent + descent, a negative one the em.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
  const double units = m_face->units_per_EM;
  const double winAscent = os2 ? os2->usWinAscent : m_face->ascender;
  // FreeType's descender is negative below the baseline while the Windows one is positive, hence
  // the sign change.
  const double winDescent = os2 ? os2->usWinDescent : -m_face->descender;
  // Both values are divisors below.
  if (units <= 0 || winAscent + winDescent <= 0) return false;
  double ppem = request.height > 0 ? request.height * units / (winAscent + winDescent)
                : request.height < 0 ? -request.height
                                     : kDefaultEmHeight;
  const int cell = request.height > 0 ? request.height
                                      : static_cast<int>(std::lround((winAscent + winDescent) * ppem / units));
  const double averageUnits = (os2 && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : units / 2;
  // A width stretches the font horizontally only: with an average of 500 units in a 1000-unit em,
  // width 12 gives a horizontal em of 24 pixels.
  const double xppem = request.width > 0 ? request.width * units / averageUnits : ppem;
  // At 72 dpi a point is a pixel, so the sizes are pixels in 64ths.
  if (FT_Set_Char_Size(m_face, std::lround(xppem * 64), std::lround(ppem * 64), 72, 72) != 0) {
    return false;
  }
  m_metrics.height = cell;
  m_metrics.ascent = static_cast<int>(std::lround(winAscent * ppem / units));
  // Taken as the remainder, not rounded by itself, so that ascent + descent is exactly the cell
  // height.
  m_metrics.descent = cell - m_metrics.ascent;
  m_metrics.aveCharWidth = static_cast<int>(std::lround(averageUnits * xppem / units));
  return true;
}

// Measuring and rendering both load through here, so the widths include the same made-up slant and
// weight as the drawn glyph.
bool CFreeTypeFont::LoadGlyph(FT_UInt index) {
  if (FT_Load_Glyph(m_face, index, kLoadFlags) != 0) return false;
  if (m_syntheticItalic) FT_GlyphSlot_Oblique(m_face->glyph);
  if (m_syntheticBold) FT_GlyphSlot_Embolden(m_face->glyph);
  return true;
}

// Index 0 is the face's missing glyph; a code without a Unicode value and a character the face
// lacks both end there.
FT_UInt CFreeTypeFont::GlyphIndex(uint32_t code) const {
  const char32_t unicode = m_codePage.Decode(code);
  return unicode == 0 ? 0 : FT_Get_Char_Index(m_face, unicode);
}

const AbcWidth& CFreeTypeFont::GlyphAbc(FT_UInt index) {
  if (index >= m_glyphAbc.size()) index = 0;
  if (m_glyphAbcKnown[index]) return m_glyphAbc[index];
  // Marked before loading, so a glyph that fails to load keeps zero widths and is not tried again.
  m_glyphAbcKnown[index] = true;
  AbcWidth& abc = m_glyphAbc[index];
  if (!LoadGlyph(index)) return abc;
  const FT_GlyphSlot slot = m_face->glyph;
  const int advance = RoundPixels(slot->advance.x);
  // A blank glyph such as the space has no points: a and b stay 0 and c takes the whole advance.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
    // The same pixel box the renderer fills: the outline's box rounded outwards.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    abc.a = FloorPixels(box.xMin);
    abc.b = CeilPixels(box.xMax) - abc.a;
  }
  // Keeps a + b + c equal to the advance: a box from -10 to 500 and an advance of 576 give a = -1,
  // b = 9, c = 1. It is negative when the ink reaches past the advance.
  abc.c = advance - abc.a - abc.b;
  return abc;
}

AbcWidth CFreeTypeFont::CharAbc(uint32_t code) { return GlyphAbc(GlyphIndex(code)); }

const AbcWidth* CFreeTypeFont::AbcTable(int entries) {
  // Each size has its own table, filled once and not resized after, so the pointer handed out
  // stays valid as long as the font.
  std::vector<AbcWidth>& table = entries > 256 ? m_doubleByteTable : m_singleByteTable;
  if (table.empty()) {
    table.resize(entries > 256 ? 65536 : 256);
    for (uint32_t code = 0; code < table.size(); ++code) table[code] = CharAbc(code);
  }
  return table.data();
}

const CFreeTypeFont::Glyph& CFreeTypeFont::RenderedGlyph(FT_UInt index) {
  const auto found = m_glyphs.find(index);
  if (found != m_glyphs.end()) return found->second;
  // The empty entry goes in first: a glyph that fails to render keeps width 0, which DrawRun
  // skips. References to map entries survive later insertions.
  Glyph& glyph = m_glyphs[index];
  if (!LoadGlyph(index) || FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = m_face->glyph->bitmap;
  glyph.left = m_face->glyph->bitmap_left;
  // bitmap_top counts up from the baseline, top counts down from the cell's top: ascent 18 and
  // bitmap_top 14 give 4.
  glyph.top = m_metrics.ascent - m_face->glyph->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  // Rows padded with empty coverage to whole blocks of 16, so that the blend
  // takes each row in whole vectors.
  glyph.pitch = (glyph.width + 15) / 16 * 16;
  glyph.coverage.assign(static_cast<size_t>(glyph.pitch) * glyph.height, 0);
  for (int row = 0; row < glyph.height; ++row) {
    // The source row step is FreeType's own and can differ from the padded one, so rows are copied
    // singly.
    const uint8_t* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::copy(src, src + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.pitch);
  }
  return glyph;
}

void CFreeTypeFont::DrawRun(const PixelBuffer& target, int x, int y, const uint8_t* bytes,
                            int length, const int* advances, uint32_t colorRef) {
  int pen = x;
  for (int i = 0; i < length; ++i) {
    uint32_t code = bytes[i];
    // Bytes 0x82 0xA0 in code page 932 become code 0x82A0. The lead byte's advance is applied
    // before the glyph is drawn, and i moves on to the trail byte.
    if (m_codePage.IsLeadByte(bytes[i]) && i + 1 < length) {
      pen += advances[i];
      code = code * 256 + bytes[++i];
    }
    const Glyph& glyph = RenderedGlyph(GlyphIndex(code));
    if (glyph.width > 0) {
      BlendCoverage(target, pen + glyph.left, y + glyph.top,
                    {glyph.coverage.data(), glyph.width, glyph.height, glyph.pitch}, colorRef);
    }
    // After a pair, i stands on the trail byte, so this adds the character's own advance.
    pen += advances[i];
  }
}

}  // namespace plat
