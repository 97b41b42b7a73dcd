#pragma once

#include <cstdint>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/PixelBuffer.h"

namespace plat {

// Drawing state the text layout saves and restores around its work.
enum class MapMode { Text = 1, Other };
enum class BackMode { Transparent = 1, Opaque = 2 };
constexpr int kTextAlignLeftTop = 0;      // the only alignment the layout uses
constexpr uint32_t kDrawRightToLeft = 0x80;

// Where each byte of a run went: the output position of its character and
// the advance of each position.
struct CharacterPlacement {
  std::vector<int> order;     // by byte
  std::vector<int> advances;  // by position
  int count = 0;              // number of positions
};

// A text device: the selected font, colours and modes, and the pixels that
// text lands in. It stands where a Windows device context stands for the text
// library; a context without pixels measures but draws nothing.
class CTextContext {
 public:
  CTextContext() = default;
  explicit CTextContext(const PixelBuffer& target) : m_target(target) {}

  const PixelBuffer& Target() const { return m_target; }

  CFont* SelectFont(CFont* font);  // returns the font selected before
  CFont* SelectedFont() const { return m_font; }

  MapMode GetMapMode() const { return m_mapMode; }
  MapMode SetMapMode(MapMode mode);
  int GetTextAlign() const { return m_textAlign; }
  int SetTextAlign(int align);
  uint32_t GetTextColor() const { return m_textColor; }
  uint32_t SetTextColor(uint32_t colorRef);
  uint32_t GetBackColor() const { return m_backColor; }
  uint32_t SetBackColor(uint32_t colorRef);
  BackMode GetBackMode() const { return m_backMode; }
  BackMode SetBackMode(BackMode mode);

  // False when no font is selected.
  bool GetTextMetrics(TextMetrics* metrics) const;
  bool GetCharAbcWidths(uint32_t first, uint32_t last, AbcWidth* widths) const;
  bool GetTextExtent(const char* text, int length, int* width, int* height) const;
  bool GetCharacterPlacement(const char* text, int length, CharacterPlacement* placement) const;

  // Space that runs drawn without an advance array spread over their break
  // characters; (0, 0) turns it off.
  void SetTextJustification(int extra, int breakCount);

  // Draws `length` bytes with the cell's top-left at (x, y) in the text
  // colour, over a box of the back colour when the back mode is opaque.
  // `advances` holds one pen step per byte (a double-byte character's in its
  // trail byte); null means the font's own advances. The pen starts at
  // x + `penOffset` (a run whose first character's left bearing was trimmed
  // starts its pen that much to the left, so that its ink begins at x); the
  // opaque box always starts at x and ends where the pen ends.
  bool ExtTextOut(int x, int y, uint32_t flags, const char* text, int length,
                  const int* advances, int penOffset = 0);

 private:
  std::vector<int> NaturalAdvances(const uint8_t* bytes, int length) const;

  PixelBuffer m_target;
  CFont* m_font = nullptr;
  MapMode m_mapMode = MapMode::Text;
  int m_textAlign = kTextAlignLeftTop;
  uint32_t m_textColor = 0;
  uint32_t m_backColor = 0x00FFFFFF;
  BackMode m_backMode = BackMode::Opaque;
  int m_justifyExtra = 0;
  int m_justifyCount = 0;
};

}  // namespace plat
