#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/TextContext.h"
#include "text/TextFont.h"
#include "text/TextLinkSet.h"

class CZoneList;

// Horizontal alignment of the layout's lines.
enum : int { HA_LEFT = 0, HA_RIGHT = 1, HA_CENTER = 2, HA_JUSTIFY = 3, HA_DEFAULT = 4 };
// Vertical alignment of the layout's block of lines.
enum : int { VA_TOP = 0, VA_DEFAULT = 0, VA_BOTTOM = 1, VA_CENTER = 2, VA_JUSTIFY = 3 };

// One paragraph of the text: where it starts in the caller's text and a copy
// of its bytes.
struct TextParagraph {
  const char* source = nullptr;
  std::string text;
};

// A run of one line, drawn in one call of the glyph engine.
struct TextSegment {
  int x = 0;
  int height = 0;
  int width = 0;
  std::string text;
  uint32_t textColor = 0;
  uint32_t backColor = 0;
  bool transparent = true;
  const char* source = nullptr;  // its first character in the caller's text
};

// A laid-out line; it lives only during a layout.
struct TextLine {
  int totalWidth = 0;
  int xOffset = 0;
  int yOffset = 0;
  int extraWidth = 0;    // justification space for the glyph engine
  int extraSpacing = 0;  // space added below the line by VA_JUSTIFY
  int remainder = 0;     // pixels of rounding to spread over the gaps (negative: to take)
  int height = 0;
  int hangingWidth = 0;  // of a mark left hanging past the box: alignment leaves it out
  const char* source = nullptr;
  bool lastOfParagraph = false;
  std::vector<TextSegment> segments;
};

// Lays one text out in one font and colour inside a box of a text device:
// paragraphs at line breaks, lines wrapped by measuring glyphs and breaking
// by the script's rules, then aligned, spaced, drawn and reported as line
// zones and link rectangles. Settings are plain fields, written directly.
class CTextManager {
 public:
  CTextManager() = default;
  CTextManager(const CTextManager&) = delete;
  CTextManager& operator=(const CTextManager&) = delete;

  // Shows a warning when the caller was built against another version of
  // the library, then carries on; always true here (the system is known).
  bool CheckVersion(int headerVersion);
  const char* GetLastErrorText() const;
  // The first tab stop right of x, or x plus the default spacing.
  int NextTabStop(int x) const;

  // Lays the text out on `hdc` in the font that `font` was selected for
  // (CTextFont::Select); `lineZones` and `links` may be null. False on the
  // first failing step, with `lastError` set.
  bool Render(plat::CTextContext* hdc, CZoneList* lineZones, CTextLinkSet* links);

  const char* versionText = nullptr;
  int lastError = 0;
  int lastErrorDetail = 0;
  CTextFont font;
  int left = 0, top = 0, right = 0, bottom = 0;
  int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  std::vector<int> tabStops;
  int defaultTabSpacing = 40;
  int textLength = 0;
  const char* text = "";
  uint32_t textColor = 0x00FFFFFF;
  uint32_t backColor = 0;
  bool transparent = true;
  int lineSpacing = 100;
  int leading = 0;
  int hAlign = HA_LEFT;
  int vAlign = VA_TOP;
  bool justifyLastLine = false;
  std::vector<TextParagraph> paragraphs;
  bool saveDcState = true;
  bool breakLongWords = false;  // cut a word wider than the box; false: it overflows whole
  bool wholeLinesOnly = false;
  bool clipRuns = false;
  bool drawEnabled = true;
  plat::CTextContext* hdc = nullptr;

 private:
  // The device state a layout saves and puts back.
  struct SavedState {
    plat::MapMode mapMode = plat::MapMode::Text;
    int textAlign = 0;
    uint32_t textColor = 0;
    uint32_t backColor = 0;
    plat::BackMode backMode = plat::BackMode::Transparent;
    plat::CFont* font = nullptr;
  };

  void ResetError() { lastError = lastErrorDetail = 0; }
  bool Fail(int code, int detail = 0);
  bool SplitParagraphs();
  bool IsLineBreak(const char* p, const char* end) const;
  bool WrapParagraphs(std::vector<TextLine>& lines);
  bool WrapParagraph(const TextParagraph& paragraph, std::vector<TextLine>& lines);
  // The end of the shortest run from `lineStart` that overflows the box, or
  // `restFits` when the rest of the paragraph fits.
  bool FindLineEnd(const char* lineStart, const char* end, const char** overflow, bool* restFits);
  bool MeasureRun(const char* run, int bytes, TextSize* size);
  // Fills m_runWidths with the widths of the runs from `from` that end
  // before each character of [from, to), and of [from, to) itself.
  bool MeasureRunsFrom(const char* from, const char* to);
  // Where a line ends, where the next line begins, whether this line is its
  // paragraph's last and whether it keeps its overflowing mark hanging.
  struct LineCut {
    const char* end = nullptr;
    const char* next = nullptr;
    bool last = false;
    bool hangs = false;
  };
  // The cut of a line from `lineStart` whose run up to `overflow` is too
  // wide; false for a breaker's answer that lies outside the paragraph.
  bool BreakLine(const char* start, const char* lineStart, const char* overflow, const char* end,
                 LineCut* cut);
  // The first break point after `lineStart` found as the run grows past
  // `overflow`; `lineStart` when the paragraph has none.
  const char* NextBreakPoint(const char* start, const char* lineStart, const char* overflow,
                             const char* end, int* skip) const;
  const char* SkipBreakChars(const char* p, const char* end) const;
  bool AddLine(const TextParagraph& paragraph, const char* from, const LineCut& cut,
               std::vector<TextLine>& lines);
  void AlignHorizontally(std::vector<TextLine>& lines) const;
  void AlignVertically(std::vector<TextLine>& lines) const;
  void DrawAndReport(std::vector<TextLine>& lines, CZoneList* lineZones, CTextLinkSet* links);
  bool SegmentVisible(const TextLine& line, const TextSegment& segment, int x, int y) const;
  void CollectLinkRects(CTextLinkSet& links, int lineIndex, const TextLine& line,
                        const TextSegment& segment, int x, int y);
  std::string Drawable(const char* from, const char* to) const;
  // Characters of [from, to) in the caller's text that a segment's copy
  // holds: in Thai its break characters are left out.
  int DrawnChars(const char* from, const char* to) const;
  // Where a segment's last drawn character ends in the caller's text.
  const char* SourceEnd(const TextSegment& segment) const;
  void SaveState(SavedState& saved) const;
  void RestoreState(const SavedState& saved) const;

  std::vector<int> m_runWidths;  // by byte offset from a line's start
  std::vector<int> m_drawnWidths;
};
