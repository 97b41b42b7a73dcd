#include "text/TextManager.h"

#include <algorithm>
#include <cstdio>

#include "display/ZoneList.h"
#include "platform/system/MessageBox.h"
#include "text/MultiByte.h"
#include "text/TextErrors.h"

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

}  // namespace

bool CTextManager::CheckVersion(int headerVersion) {
  ResetError();
  if (headerVersion != TEXT_LIBRARY_VERSION) {
    char message[256];
    std::snprintf(message, sizeof(message),
                  "VESKTD.H reports to be at version %d\nand LIBRARY indicates version %d.\n"
                  "Check out for updated library\nat technical direction offices.\n",
                  headerVersion, TEXT_LIBRARY_VERSION);
    plat::ShowMessageBox(message, "WARNING...", plat::MessageButtons::Ok);
  }
  versionText = TEXT_LIBRARY_VERSION_TEXT;
  // Every system this engine runs on measures Hebrew by ABC widths, as NT did.
  CTextFont::windowsNT = true;
  return true;
}

const char* CTextManager::GetLastErrorText() const { return GetErrorText(lastError, lastErrorDetail); }

int CTextManager::NextTabStop(int x) const {
  for (int stop : tabStops) {
    if (stop > x) return stop;
  }
  return x + defaultTabSpacing;
}

bool CTextManager::Fail(int code, int detail) {
  lastError = code;
  lastErrorDetail = detail;
  return false;
}

bool CTextManager::Render(plat::CTextContext* dc, CZoneList* lineZones, CTextLinkSet* links) {
  ResetError();
  hdc = dc;
  paragraphs.clear();
  if (hdc == nullptr) return Fail(TEXT_ERR_LINE_SIZE);
  SavedState saved;
  if (saveDcState) {
    SaveState(saved);
    saved.font = hdc->SelectFont(font.hfont);
  }
  hdc->SetMapMode(plat::MapMode::Text);
  hdc->SetTextAlign(plat::kTextAlignLeftTop);
  hdc->SelectFont(font.hfont);
  // Callers select the font record for their font before laying out; a
  // record never selected has no engine or breaker yet and is selected here.
  if (!font.engine || !font.breaker) font.Select(hdc, font.hfont);
  if (!SplitParagraphs()) return false;
  if (links != nullptr) links->ClearRects();
  std::vector<TextLine> lines;
  if (!WrapParagraphs(lines)) return false;
  AlignHorizontally(lines);
  AlignVertically(lines);
  DrawAndReport(lines, lineZones, links);
  if (saveDcState) RestoreState(saved);
  return true;
}

void CTextManager::SaveState(SavedState& saved) const {
  saved.mapMode = hdc->GetMapMode();
  saved.textAlign = hdc->GetTextAlign();
  saved.textColor = hdc->GetTextColor();
  saved.backColor = hdc->GetBackColor();
  saved.backMode = hdc->GetBackMode();
}

void CTextManager::RestoreState(const SavedState& saved) const {
  hdc->SetBackMode(saved.backMode);
  hdc->SetBackColor(saved.backColor);
  hdc->SetTextColor(saved.textColor);
  hdc->SetTextAlign(saved.textAlign);
  hdc->SetMapMode(saved.mapMode);
  hdc->SelectFont(saved.font);
}

bool CTextManager::IsLineBreak(const char* p, const char* end) const {
  switch (font.lineBreakMode) {
    case 0: return *p == kCarriageReturn;
    case 1: return *p == kLineFeed;
    case 2: return *p == kCarriageReturn && p + 1 < end && p[1] == kLineFeed;
    default: return false;
  }
}

bool CTextManager::SplitParagraphs() {
  if (text == nullptr || textLength <= 0) return Fail(TEXT_ERR_NO_TEXT);
  const char* end = text + textLength;
  const char* start = text;
  for (;;) {
    const char* cursor = start;
    while (cursor < end && *cursor != font.endChar && !IsLineBreak(cursor, end)) {
      cursor = NextChar(cursor, end);
    }
    paragraphs.push_back({start, std::string(start, cursor)});
    // The walk ends at the end character, or at the text's length: nothing
    // past `textLength` is read, whatever follows it.
    if (cursor >= end || *cursor == font.endChar) return true;
    start = cursor + (font.lineBreakMode == 2 ? 2 : 1);
  }
}

std::string CTextManager::Drawable(const char* from, const char* to) const {
  std::string run(from, to);
  // In Thai the break character only marks word boundaries; it is never drawn.
  if (font.thai) std::erase(run, font.breakChar);
  return run;
}

bool CTextManager::MeasureRun(const char* run, int bytes, TextSize* size) {
  if (bytes < 0) return Fail(TEXT_ERR_CAP, bytes);
  *size = {0, font.cellHeight};
  int result;
  if (font.thai) {
    const std::string drawn = Drawable(run, run + bytes);
    result = font.engine->Measure(hdc, drawn.data(), static_cast<int>(drawn.size()), size, 0, 0, -1);
  } else {
    result = font.engine->Measure(hdc, run, bytes, size, 0, 0, -1);
  }
  return result == 1 || Fail(TEXT_ERR_LINE_SIZE);
}

bool CTextManager::WrapParagraphs(std::vector<TextLine>& lines) {
  for (const TextParagraph& paragraph : paragraphs) {
    if (!WrapParagraph(paragraph, lines)) return false;
  }
  return true;
}

bool CTextManager::MeasureRunsFrom(const char* from, const char* to) {
  const int bytes = static_cast<int>(to - from);
  m_runWidths.assign(static_cast<size_t>(bytes) + 1, 0);
  if (!font.thai) {
    return font.engine->MeasurePrefixes(hdc, from, bytes, m_runWidths.data()) == 1 ||
           Fail(TEXT_ERR_LINE_SIZE);
  }
  // Thai runs are measured as drawn, without their break characters.
  const std::string drawn = Drawable(from, to);
  m_drawnWidths.assign(drawn.size() + 1, 0);
  if (font.engine->MeasurePrefixes(hdc, drawn.data(), static_cast<int>(drawn.size()),
                                   m_drawnWidths.data()) != 1) {
    return Fail(TEXT_ERR_LINE_SIZE);
  }
  int dropped = 0;
  for (int i = 0; i <= bytes; ++i) {
    m_runWidths[i] = m_drawnWidths[i - dropped];
    dropped += i < bytes && from[i] == font.breakChar;
  }
  return true;
}

bool CTextManager::FindLineEnd(const char* lineStart, const char* end, const char** overflow,
                               bool* restFits) {
  const int x0 = left + marginLeft;
  const int limit = right - marginRight;
  *restFits = false;
  if (lineStart >= end) {
    *restFits = true;
    return true;
  }
  // Runs are measured ahead in one pass, by a quarter more each time the line
  // grows past what was measured, so that stepping a character costs a look-up.
  const char* measuredTo = nullptr;
  int width = 0;
  const auto fits = [&](const char* e) {
    if (measuredTo == nullptr || e > measuredTo) {
      const int ahead = std::max(16, static_cast<int>(e - lineStart) / 4);
      measuredTo = AdvanceChars(e, end, ahead);
      if (!MeasureRunsFrom(lineStart, measuredTo)) return false;
    }
    width = m_runWidths[e - lineStart];
    return x0 + width <= limit;
  };
  const int estimate = font.averageCharWidth > 0 ? (limit - x0) / font.averageCharWidth : 0;
  const char* e = estimate > 0 ? AdvanceChars(lineStart, end, estimate) : lineStart;
  if (fits(e)) {
    while (e < end) {
      e = NextChar(e, end);
      if (!fits(e)) break;
    }
    if (lastError != 0) return false;
    *restFits = e >= end && x0 + width <= limit;
  } else {
    if (lastError != 0) return false;
    // Shorten to the longest run that fits, then take back the character
    // that broke it. Even in a box too narrow for anything, the overflowing
    // run holds one character, so that every line moves on.
    const char* removed = NextChar(lineStart, end);
    while (e > lineStart) {
      removed = e;
      e = PrevChar(lineStart, e);
      if (fits(e)) break;
      if (lastError != 0) return false;
    }
    e = removed;
  }
  *overflow = e;
  return true;
}

bool CTextManager::WrapParagraph(const TextParagraph& paragraph, std::vector<TextLine>& lines) {
  const char* start = paragraph.text.data();
  const char* end = start + paragraph.text.size();
  const char* p = start;
  for (;;) {
    const char* overflow = end;
    bool restFits = false;
    if (!FindLineEnd(p, end, &overflow, &restFits)) return false;
    if (restFits) return AddLine(paragraph, p, {end, end, true, false}, lines);
    LineCut cut;
    if (!BreakLine(start, p, overflow, end, &cut)) return false;
    if (!AddLine(paragraph, p, cut, lines)) return false;
    if (cut.last) return true;
    p = cut.next;
  }
}

const char* CTextManager::SkipBreakChars(const char* p, const char* end) const {
  while (p < end && *p == font.breakChar) ++p;
  return p;
}

const char* CTextManager::NextBreakPoint(const char* start, const char* lineStart,
                                         const char* overflow, const char* end, int* skip) const {
  for (const char* e = overflow; e < end;) {
    e = NextChar(e, end);
    const char* breakAt = font.breaker->FindBreak(start, e, end, skip);
    if (breakAt > lineStart) return breakAt;
  }
  return lineStart;
}

bool CTextManager::BreakLine(const char* start, const char* lineStart, const char* overflow,
                             const char* end, LineCut* cut) {
  int skip = 0;
  const char* breakAt = font.breaker->FindBreak(start, overflow, end, &skip);
  // Only a mark the breaker lets hang keeps the whole overflowing run.
  const bool hangs = breakAt == overflow;
  if (breakAt <= lineStart && !breakLongWords) {
    // Words are kept whole: the line runs past the box to the first break
    // point that a longer run has, or to the end of the paragraph.
    breakAt = NextBreakPoint(start, lineStart, overflow, end, &skip);
    if (breakAt <= lineStart) {
      *cut = {end, end, true, false};
      return true;
    }
  }
  // A break point always starts another line, an empty one when only
  // blanks follow it; the fallbacks below end the paragraph with their line.
  if (breakAt > lineStart) {
    // A break past the paragraph would leave the rest of it a run of
    // negative length, and a negative skip would start the next line inside
    // this one: neither may reach the copies and measurements.
    if (breakAt > end) return Fail(TEXT_ERR_CAP, static_cast<int>(end - breakAt));
    if (skip < 0) return Fail(TEXT_ERR_HLINE, skip);
    *cut = {breakAt, SkipBreakChars(AdvanceChars(breakAt, end, skip), end), false, hangs};
    return true;
  }
  const char* overflowing = PrevChar(lineStart, overflow);
  if (overflowing > lineStart) {
    // No break point: the word is cut before the character that overflows.
    *cut = {overflowing, overflowing, false, false};
    return true;
  }
  // The line's first character alone is wider than the box: it takes the
  // line by itself rather than leave an empty line forever; blanks after it
  // would only make empty lines.
  const char* next = SkipBreakChars(overflow, end);
  *cut = {overflow, next, next >= end, false};
  return true;
}

bool CTextManager::AddLine(const TextParagraph& paragraph, const char* from, const LineCut& cut,
                           std::vector<TextLine>& lines) {
  const char* to = cut.end;
  if (to < from) return Fail(TEXT_ERR_HLINE, static_cast<int>(to - from));
  TextSegment segment;
  segment.text = Drawable(from, to);
  TextSize size;
  if (!MeasureRun(segment.text.data(), static_cast<int>(segment.text.size()), &size)) return false;
  TextLine line;
  if (cut.hangs) {
    const char* copy = segment.text.data();
    const char* mark = PrevChar(copy, copy + segment.text.size());
    TextSize before;
    if (!MeasureRun(copy, static_cast<int>(mark - copy), &before)) return false;
    line.hangingWidth = std::max(0, size.cx - before.cx);
  }
  segment.x = left + marginLeft;
  segment.width = size.cx;
  segment.height = size.cy;
  segment.textColor = textColor;
  segment.backColor = backColor;
  segment.transparent = transparent;
  segment.source = paragraph.source + (from - paragraph.text.data());
  line.totalWidth = segment.width;
  line.height = segment.height;
  line.source = segment.source;
  line.lastOfParagraph = cut.last;
  line.segments.push_back(std::move(segment));
  lines.push_back(std::move(line));
  return true;
}

void CTextManager::AlignHorizontally(std::vector<TextLine>& lines) const {
  const int width = right - marginRight - (left + marginLeft);
  const int natural = font.rightToLeft ? HA_RIGHT : HA_LEFT;
  int mode = hAlign == HA_DEFAULT ? natural : hAlign;
  if (mode == HA_JUSTIFY && font.thai) mode = HA_LEFT;
  for (TextLine& line : lines) {
    int lineMode = mode;
    if (hAlign == HA_JUSTIFY && !justifyLastLine && line.lastOfParagraph) lineMode = natural;
    // A hanging mark stands past the edge the line is aligned to.
    const int room = width - (line.totalWidth - line.hangingWidth);
    line.xOffset = 0;
    line.extraWidth = 0;
    switch (lineMode) {
      case HA_RIGHT: line.xOffset = room; break;
      case HA_CENTER: line.xOffset = room / 2; break;
      case HA_JUSTIFY: line.extraWidth = room; break;
      default: break;
    }
  }
}

void CTextManager::AlignVertically(std::vector<TextLine>& lines) const {
  if (lines.empty()) return;
  const int height = bottom - marginBottom - marginTop - top;
  int scaledSum = 0;
  int advanceSum = 0;
  for (const TextLine& line : lines) {
    const int advance = line.height + leading;
    scaledSum += advance * lineSpacing / 100;
    advanceSum += advance;
  }
  const int total = advanceSum * lineSpacing / 100;
  const int room = height - total;
  const int count = static_cast<int>(lines.size());
  for (TextLine& line : lines) {
    line.remainder = total - scaledSum;
    line.yOffset = 0;
    line.extraSpacing = 0;
    switch (vAlign) {
      case VA_BOTTOM: line.yOffset = room; break;
      case VA_CENTER: line.yOffset = room / 2; break;
      case VA_JUSTIFY:
        if (count > 1) {
          line.extraSpacing = room / (count - 1);
          line.remainder += room % (count - 1);
        }
        break;
      default: break;
    }
  }
}

bool CTextManager::SegmentVisible(const TextLine& line, const TextSegment& segment, int x,
                                  int y) const {
  const int bottomLimit = bottom - marginBottom;
  if (wholeLinesOnly ? y + segment.height > bottomLimit : y >= bottomLimit) return false;
  if (!clipRuns) return true;
  const int width = line.extraWidth + line.totalWidth;
  return x >= left + marginLeft && y >= top + marginTop &&
         x + width - 1 <= right - marginRight && y + line.height - 1 <= bottomLimit;
}

void CTextManager::DrawAndReport(std::vector<TextLine>& lines, CZoneList* lineZones,
                                 CTextLinkSet* links) {
  if (lines.empty()) return;
  int y = top + marginTop + lines.front().yOffset;
  int remainder = lines.front().remainder;
  for (size_t index = 0; index < lines.size(); ++index) {
    const TextLine& line = lines[index];
    bool zoneAdded = false;
    for (const TextSegment& segment : line.segments) {
      const int x = line.xOffset + segment.x;
      if (!SegmentVisible(line, segment, x, y)) continue;
      if (drawEnabled) {
        hdc->SetTextColor(segment.textColor);
        hdc->SetBackColor(segment.backColor);
        hdc->SetBackMode(segment.transparent ? plat::BackMode::Transparent : plat::BackMode::Opaque);
        font.engine->Draw(hdc, segment.text.data(), static_cast<int>(segment.text.size()), x, y,
                          font.rightToLeft, line.extraWidth);
      }
      if (lineZones != nullptr && !zoneAdded) {
        lineZones->Add(x, y, line.extraWidth + line.totalWidth, line.height,
                       reinterpret_cast<intptr_t>(line.source));
        zoneAdded = true;
      }
      if (links != nullptr) {
        const int origin = font.rightToLeft ? x + segment.width + line.extraWidth : x;
        CollectLinkRects(*links, static_cast<int>(index), line, segment, origin, y);
      }
    }
    y += (line.height + leading) * lineSpacing / 100 + line.extraSpacing;
    // A box too short for VA_JUSTIFY leaves a negative remainder: the first
    // gaps each give back a pixel, so the last line still ends at the bottom.
    if (remainder != 0) {
      const int step = remainder > 0 ? 1 : -1;
      y += step;
      remainder -= step;
    }
  }
}

int CTextManager::DrawnChars(const char* from, const char* to) const {
  int count = 0;
  for (const char* p = from; p < to; p = NextChar(p, to)) {
    count += !(font.thai && *p == font.breakChar);
  }
  return count;
}

const char* CTextManager::SourceEnd(const TextSegment& segment) const {
  const char* copy = segment.text.data();
  if (!font.thai) return segment.source + segment.text.size();
  const char* textEnd = text + textLength;
  const char* p = segment.source;
  for (int left = CountChars(copy, copy + segment.text.size()); left > 0 && p < textEnd;
       p = NextChar(p, textEnd)) {
    left -= *p != font.breakChar;
  }
  return p;
}

void CTextManager::CollectLinkRects(CTextLinkSet& links, int lineIndex, const TextLine& line,
                                    const TextSegment& segment, int x, int y) {
  const char* copy = segment.text.data();
  const int bytes = static_cast<int>(segment.text.size());
  const char* sourceEnd = SourceEnd(segment);
  for (const TextLink& link : links.Links()) {
    // The piece is found in the caller's text, where a Thai link also holds
    // the break characters that the segment's copy leaves out; only the
    // characters drawn are counted into the copy.
    const char* from = std::max(link.first, segment.source);
    const char* to = std::min(AdvanceChars(link.first, text + textLength, link.chars), sourceEnd);
    if (from >= to) continue;
    const int firstChar = DrawnChars(segment.source, from);
    const int ownChars = DrawnChars(from, to);
    if (ownChars == 0) continue;
    const int firstByte = static_cast<int>(AdvanceChars(copy, copy + bytes, firstChar) - copy);
    TextSize before;
    TextSize own;
    font.engine->Measure(hdc, copy, bytes, &before, line.extraWidth, 0, firstChar);
    font.engine->Measure(hdc, copy, bytes, &own, line.extraWidth, firstByte, ownChars);
    TextLinkRect rect;
    rect.left = font.rightToLeft ? x - before.cx - own.cx : x + before.cx;
    rect.right = rect.left + own.cx;
    rect.top = y;
    rect.bottom = y + segment.height;
    rect.line = lineIndex;
    rect.first = from;
    rect.chars = CharsBetween(from, to);
    rect.link = &link;
    links.AddRect(rect);
  }
}
