/*
 * Keeps the request that fonts are made from, together with the state of the font now selected.
 * Select reads the font's metrics, turns its character set into a script class and lets
 * ChooseScript supply a line breaker and, where none is left, a glyph engine. The engine survives
 * selecting the same font again, while the breaker is made anew. Select has to run before either
 * is used, and Forget before the selected font is destroyed.
 */
#include "text/TextFont.h"

#include "text/AbcGlyphEngine.h"
#include "text/FarEastLineBreakers.h"
#include "text/JustifyGlyphEngine.h"
#include "text/PlacementGlyphEngine.h"
#include "text/WesternLineBreaker.h"

bool CTextFont::windowsNT = true;

// Copies only the request. Engine, breaker, selected font and metrics stay, since engine and
// breaker are built around their own record.
CTextFont& CTextFont::operator=(const CTextFont& other) {
  height = other.height;
  width = other.width;
  escapement = other.escapement;
  orientation = other.orientation;
  weight = other.weight;
  italic = other.italic;
  underline = other.underline;
  strikeOut = other.strikeOut;
  charSet = other.charSet;
  outPrecision = other.outPrecision;
  clipPrecision = other.clipPrecision;
  quality = other.quality;
  pitchAndFamily = other.pitchAndFamily;
  faceName = other.faceName;
  return *this;
}

// Escapement, orientation, underline, strike-out, precision, quality and pitch are stored but not
// passed on.
std::unique_ptr<plat::CFont> CTextFont::CreateFont() const {
  plat::FontRequest request;
  request.height = height;
  request.width = width;
  request.weight = weight;
  request.italic = italic != 0;
  request.charSet = static_cast<int>(charSet);
  request.faceName = faceName;
  return plat::CreateFont(request);
}

TextScriptClass CTextFont::ScriptClassOf(int charSet) {
  switch (charSet) {
    case 128: return SCRIPT_SHIFTJIS;
    case 134: return SCRIPT_GB2312;
    case 136: return SCRIPT_BIG5;
    case 129: return SCRIPT_HANGUL;
    case 177: return SCRIPT_HEBREW;
    case 178: return SCRIPT_ARABIC;
    case 222: return SCRIPT_THAI;
    case 0: return SCRIPT_ANSI;
    case 130: return SCRIPT_JOHAB;
    case 161: return SCRIPT_GREEK;
    case 162: return SCRIPT_TURKISH;
    case 163: return SCRIPT_VIETNAMESE;
    case 238: return SCRIPT_EASTEUROPE;
    case 204: return SCRIPT_RUSSIAN;
    case 186: return SCRIPT_BALTIC;
    default: return SCRIPT_OTHER;
  }
}

// Sets only the flags its script needs and relies on Select having cleared them. An existing
// engine is kept even if forcedScript has changed since; the breaker follows at once.
void CTextFont::ChooseScript() {
  // forcedScript n stands for script class n - 1.
  const int script = forcedScript == 0 ? scriptClass : forcedScript - 1;
  switch (script) {
    case SCRIPT_SHIFTJIS:
      breaker = std::make_unique<CJapaneseLineBreaker>(this);
      if (!engine) engine = std::make_unique<CAbcGlyphEngine>(this);
      doubleByte = true;
      return;
    case SCRIPT_GB2312:
    case SCRIPT_BIG5:
    case SCRIPT_HANGUL:
      if (script == SCRIPT_GB2312) breaker = std::make_unique<CSimplifiedChineseLineBreaker>(this);
      if (script == SCRIPT_BIG5) breaker = std::make_unique<CTraditionalChineseLineBreaker>(this);
      if (script == SCRIPT_HANGUL) breaker = std::make_unique<CKoreanLineBreaker>(this);
      if (!engine) engine = std::make_unique<CPlacementGlyphEngine>(this);
      doubleByte = true;
      return;
    case SCRIPT_HEBREW:
      breaker = std::make_unique<CWesternLineBreaker>(this);
      if (!engine && windowsNT) engine = std::make_unique<CAbcGlyphEngine>(this);
      // Reached without an engine only when windowsNT is false.
      if (!engine) engine = std::make_unique<CJustifyGlyphEngine>(this);
      rightToLeft = true;
      return;
    case SCRIPT_ARABIC:
    case SCRIPT_THAI:
      breaker = std::make_unique<CWesternLineBreaker>(this);
      if (!engine) engine = std::make_unique<CPlacementGlyphEngine>(this);
      rightToLeft = script == SCRIPT_ARABIC;
      thai = script == SCRIPT_THAI;
      return;
    default:
      breaker = std::make_unique<CWesternLineBreaker>(this);
      if (!engine) engine = std::make_unique<CAbcGlyphEngine>(this);
      return;
  }
}

plat::CFont* CTextFont::Select(plat::CTextContext* hdc, plat::CFont* newFont) {
  plat::CFont* previous = hdc ? hdc->SelectFont(newFont) : nullptr;
  doubleByte = false;
  // Compares addresses only, which is why Forget must clear hfont before a font goes away.
  const bool changed = newFont != hfont;
  if (changed) engine.reset();
  hfont = newFont;
  plat::TextMetrics metrics;
  // Without a device or metrics the defaults stand in, so a script is still chosen.
  if (hdc == nullptr || !hdc->GetTextMetrics(&metrics)) metrics = {};
  breakChar = static_cast<char>(metrics.breakChar);
  averageCharWidth = metrics.aveCharWidth;
  cellHeight = metrics.height;
  scriptClass = ScriptClassOf(metrics.charSet);
  rightToLeft = false;
  thai = false;
  breaker.reset();
  // Has to be read before ChooseScript, which fills a missing engine.
  const bool hadEngine = engine != nullptr;
  ChooseScript();
  // A new engine is prepared even for the same font (the first selection of
  // no font at all), so that it never measures from an empty table.
  if (changed || !hadEngine) engine->Prepare(hdc);
  return previous;
}

// Leaves no engine or breaker, so Select must run again before the next use.
void CTextFont::Forget() {
  engine.reset();
  breaker.reset();
  hfont = nullptr;
}
