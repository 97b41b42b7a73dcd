/*
 * Breaks texts into lines and places them, leaving the measuring and drawing of a single run to
 * the backend. MeasureText and the wrapped form of DrawText both go through WrapText, so their
 * line counts agree for the same width and font. The font height doubles as the line step, so
 * SelectFont has to come before either.
 */
#include "platform/print/PrintDevice.h"

namespace plat {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void PrintDevice::SelectFont(int height) {
  m_fontHeight = height;
  OnSelectFont(height);
}

int PrintDevice::MeasureText(std::string_view text, int width) {
  return int(WrapText(text, width).size()) * m_fontHeight;
}

void PrintDevice::DrawText(std::string_view text, const PrintRect& rect, TextPlacement placement) {
  if (placement == TextPlacement::Wrapped) {
    int y = rect.top;
    for (const std::string_view line : WrapText(text, rect.Width())) {
      if (!line.empty()) DrawTextRun(rect.left, y, line);
      y += m_fontHeight;
    }
    return;
  }
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  // A 40-pixel line in a 100-pixel rectangle starts 30 pixels below its top.
  const int y = rect.top + (rect.Height() - m_fontHeight) / 2;
  const int x = placement == TextPlacement::CentredLine ? rect.left + (rect.Width() - TextWidth(line)) / 2 : rect.left;
  DrawTextRun(x, y, line);
}

// The lines are views into the caller's text, which must outlive them. "a\n\nb" gives three lines,
// the middle one empty, while a final line break adds none.
std::vector<std::string_view> PrintDevice::WrapText(std::string_view text, int width) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view paragraph = text.substr(0, end);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    WrapParagraph(paragraph, width, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Greedy: each line takes words while the line with the next word still fits.
void PrintDevice::WrapParagraph(std::string_view paragraph, int width, std::vector<std::string_view>& lines) {
  paragraph = TrimBlanks(paragraph);
  if (paragraph.empty()) {
    lines.push_back(paragraph);
    return;
  }
  while (!paragraph.empty()) {
    size_t fitting = 0;  // the length of the line so far
    size_t end = 0;
    while (end < paragraph.size()) {
      size_t wordEnd = end;
      while (wordEnd < paragraph.size() && IsBlank(paragraph[wordEnd])) ++wordEnd;
      while (wordEnd < paragraph.size() && !IsBlank(paragraph[wordEnd])) ++wordEnd;
      // The first word is taken without measuring, so each pass uses up some text and the outer
      // loop ends.
      if (fitting != 0 && TextWidth(paragraph.substr(0, wordEnd)) > width) break;
      fitting = end = wordEnd;
    }
    lines.push_back(paragraph.substr(0, fitting));
    paragraph = TrimBlanks(paragraph.substr(fitting));
  }
}

}  // namespace plat
