#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/Font.h"
#include "platform/text/TextContext.h"
#include "text/GlyphEngine.h"
#include "text/LineBreaker.h"

// Script classes read from the selected font's character set.
enum TextScriptClass : uint8_t {
  SCRIPT_OTHER = 0,
  SCRIPT_SHIFTJIS = 1,
  SCRIPT_GB2312 = 2,
  SCRIPT_BIG5 = 3,
  SCRIPT_HANGUL = 4,
  SCRIPT_HEBREW = 5,
  SCRIPT_ARABIC = 6,
  SCRIPT_THAI = 7,
  SCRIPT_ANSI = 8,
  SCRIPT_JOHAB = 9,
  SCRIPT_GREEK = 10,
  SCRIPT_TURKISH = 11,
  SCRIPT_VIETNAMESE = 12,
  SCRIPT_EASTEUROPE = 13,
  SCRIPT_RUSSIAN = 14,
  SCRIPT_BALTIC = 15,
};

// The font record of the text layout: the creation parameters of a font,
// what the selected font reports, and the character roles the layout works
// with. It owns the line breaker and glyph engine chosen for the font's script.
class CTextFont {
 public:
  CTextFont() = default;
  ~CTextFont() = default;
  CTextFont(const CTextFont&) = delete;
  // Copies the fourteen creation parameters only.
  CTextFont& operator=(const CTextFont& other);

  std::unique_ptr<plat::CFont> CreateFont() const;

  // Makes `hfont` the layout's font on `hdc`: reads its metrics, builds the
  // breaker and (for a new font) the engine of its script. Returns the font
  // the device had before.
  plat::CFont* Select(plat::CTextContext* hdc, plat::CFont* hfont);

  // Forgets the selected font with its engine: called when fonts are deleted,
  // so that a font made later at the same address is never taken for it.
  void Forget();

  // Replaces the glyph engine (tests measure through a fixed-width one).
  void SetEngine(std::unique_ptr<CGlyphEngine> newEngine) { engine = std::move(newEngine); }

  static TextScriptClass ScriptClassOf(int charSet);

  // Creation parameters.
  int height = 12;
  int width = 9;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  uint32_t italic = 0;
  uint32_t underline = 0;
  uint32_t strikeOut = 0;
  uint32_t charSet = 1;
  uint32_t outPrecision = 0;
  uint32_t clipPrecision = 0;
  uint32_t quality = 4;
  uint32_t pitchAndFamily = 2;
  std::string faceName = "Arial";

  // Character roles.
  char breakChar = 0x20;
  char blankChar = 9;
  char endChar = 0;
  int lineBreakMode = 1;  // 0 CR, 1 LF, 2 CR LF

  // From the selected font.
  uint8_t scriptClass = SCRIPT_OTHER;
  int cellHeight = 0;
  int averageCharWidth = 0;
  int forcedScript = 0;  // 0: by script class; 2..8 force a script
  bool rightToLeft = false;
  bool thai = false;
  bool doubleByte = false;
  plat::CFont* hfont = nullptr;  // not owned
  std::unique_ptr<CLineBreaker> breaker;
  std::unique_ptr<CGlyphEngine> engine;

  // Process-wide: set by CTextManager::CheckVersion. Hebrew text measures by
  // ABC widths on NT and by extents elsewhere.
  static bool windowsNT;

 private:
  void ChooseScript();
};
