/*
 * Shows a text block in which markup such as `@12[Hall]` becomes a clickable link to a card
 * number. The parser splits the markup into shown text and links; BuildTextLink measures the text,
 * makes an off-screen surface and turns the links into segments with pixel rectangles on it.
 * Update compares the mouse with those rectangles, sets segment states and sends "Goto" on a
 * click. OnPaint draws the plain text onto the surface once, repaints the links by state and
 * copies the scrolled slice to the draw surface, so nothing appears until a build has succeeded.
 */
#include "scene/LinkTextItem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/Log.h"
#include "core/Core.h"
#include "display/Blit.h"
#include "display/Draw.h"
#include "display/InputDispatch.h"
#include "text/FontSet.h"
#include "text/MultiByte.h"

namespace {

// Fifteen digits fit a long long with room to spare, so strtoll in CardNumber cannot overflow.
constexpr size_t kMaxCardDigits = 15;
// Shadow offsets are fractions of the screen: about one pixel each way at 800 by 600.
constexpr float kShadowOffsetX = 0.00125f;
constexpr float kShadowOffsetY = 0.0017f;

int ScreenWidth() { return GetCore()->GetScreenWidth(); }
int ScreenHeight() { return GetCore()->GetScreenHeight(); }
// Rounds to the nearest pixel for values of zero or more: 0.25 of 1023 is 255.75 and gives 256.
int Pixels(int size, float f) { return int(float(size) * f + 0.5f); }

// The card number of up to 15 digits, kept inside the int range.
int CardNumber(const std::string& digits) {
  // Larger numbers are clamped: "3000000000" gives 2147483647.
  const long long value = std::strtoll(digits.c_str(), nullptr, 10);
  return int(std::min<long long>(value, INT_MAX));
}

// One-pass parser with three states: outside a link, after `@` collecting digits, and inside the
// brackets. "See @12[Hall]" gives the text "See Hall" and a link with card 12, byte offset 4 and 4
// characters. It holds references, so the caller's strings and vector must outlive it.
class MarkupParser {
 public:
  MarkupParser(const std::string& marked, std::string& shown, std::vector<MarkedLink>& links)
      : m_marked(marked), m_shown(shown), m_links(links) {}

  bool Run() {
    const char* start = m_marked.c_str();
    const char* end = start + m_marked.size();
    for (const char* p = start; p < end;) {
      const char* next = NextChar(p, end);
      // Only single-byte characters can be markup. A longer one is copied whole, so a trailing
      // byte that equals `[` or `@` is not mistaken for it, and it counts as one character.
      if (next - p == 1) {
        if (!Single(*p, size_t(p - start))) return false;
      } else {
        m_shown.append(p, next);
        if (m_inBrackets) ++m_chars;
      }
      p = next;
    }
    // A link left open at the end shows its markup as written.
    if (m_inLink) ShowMarkupAsText(m_marked.size());
    return true;
  }

 private:
  bool Single(char c, size_t at) {
    if (c >= '0' && c <= '9' && m_inLink && !m_inBrackets) {
      m_digits += c;
      // The sixteenth digit fails the whole parse, not just this link.
      return m_digits.size() <= kMaxCardDigits;
    }
    // Markup characters that do not fit the state are dropped from the shown text, such as a `]`
    // outside a link.
    if (c == '@') {
      if (!m_inLink) StartLink(at);
    } else if (c == '[') {
      if (m_inLink && !m_inBrackets) OpenBrackets(at);
    } else if (c == ']') {
      if (m_inBrackets) CloseLink();
    } else {
      m_shown += c;
      if (m_inBrackets) ++m_chars;
    }
    return true;
  }

  void StartLink(size_t at) {
    m_inLink = true;
    m_digits.clear();
    // Remembers both places, in the source and in the shown text, so ShowMarkupAsText can undo the
    // link.
    m_markStart = at;
    m_shownAtMark = m_shown.size();
  }

  void OpenBrackets(size_t at) {
    // "@[" names no card: not a link at all.
    if (m_digits.empty()) {
      ShowMarkupAsText(at);
      return;
    }
    m_inBrackets = true;
    // The offset is in bytes of the shown text, while the length, filled in by CloseLink, is in
    // characters.
    m_link = {CardNumber(m_digits), m_shown.size(), 0};
    m_chars = 0;
  }

  void CloseLink() {
    m_link.chars = m_chars;
    // Empty brackets make no link: "@5[]" leaves nothing in the text.
    if (m_chars > 0) m_links.push_back(m_link);
    m_inLink = m_inBrackets = false;
  }

  // Replaces what the link has shown so far by its source text up to `to`.
  void ShowMarkupAsText(size_t to) {
    // Brings back what was held back while parsing. For "ab@12" the shown text is cut to "ab",
    // then "@12" is appended from the source.
    m_shown.resize(m_shownAtMark);
    m_shown.append(m_marked, m_markStart, to - m_markStart);
    m_inLink = m_inBrackets = false;
  }

  const std::string& m_marked;
  std::string& m_shown;
  std::vector<MarkedLink>& m_links;
  bool m_inLink = false;
  // True only while m_inLink is true as well; the two are cleared together.
  bool m_inBrackets = false;
  std::string m_digits;
  size_t m_markStart = 0;
  size_t m_shownAtMark = 0;
  MarkedLink m_link;
  int m_chars = 0;
};

}  // namespace

// `shown` must not be the same string as `marked`, because it is cleared before parsing. On false
// the outputs hold only what was parsed up to the error.
bool ParseLinkMarkup(const std::string& marked, std::string& shown, std::vector<MarkedLink>& links) {
  shown.clear();
  links.clear();
  return MarkupParser(marked, shown, links).Run();
}

bool CLinkTextItem::Create(const std::string& name, const std::string& markedText, int font, float x, float y,
                           float width, float height) {
  // Also clears the segments, so a remembered selection does not carry over into the new item.
  Release();
  if (!CItem::Init(name, x, y, width, height)) return false;
  m_font = font;
  return BuildTextLink(markedText, HA_JUSTIFY, VA_TOP);
}

// Rebuilds everything that depends on the text. If the markup fails to parse, the old surface and
// segments stay; if the surface cannot be made, m_surfaceMade stays false and OnPaint draws
// nothing.
bool CLinkTextItem::BuildTextLink(const std::string& markedText, int hAlign, int vAlign) {
  m_markedText = markedText;
  int selected = -1;
  // The selection is remembered by position, not by card, and has to be found before the segments
  // are replaced.
  for (size_t i = 0; m_memoSelection && selected < 0 && i < m_segments.size(); ++i) {
    if (m_segments[i].state == kSelected) selected = int(i);
  }
  std::string shown;
  std::vector<MarkedLink> links;
  if (!ParseLinkMarkup(markedText, shown, links)) {
    LogMessage("Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche > 16 chiffres !");
    return false;
  }
  CFontSet* fonts = GetCore()->GetFontSet();
  const int W = ScreenWidth();
  const int H = ScreenHeight();
  const int pixelWidth = Pixels(W, m_width);
  const unsigned char font = static_cast<unsigned char>(m_font);
  m_textHeight = fonts != nullptr ? fonts->GetTextHeight(pixelWidth, m_drawSurface, shown.c_str(), font, hAlign,
                                                         vAlign, false, nullptr)
                                  : 0;
  // The surface is at least as tall as the item. With a height of -1 the product is negative and
  // the measured height wins.
  m_textHeight = std::max(m_textHeight, int(float(H) * m_height));
  if (!m_text.Create("Txt", shown.c_str(), m_font, &m_textColour, 0, 0, hAlign, vAlign, m_width,
                     float(m_textHeight) / float(H))) {
    LogMessage("Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur objet texte !");
    return false;
  }
  // Snaps the width to whole pixels so the item matches its surface.
  m_width = float(pixelWidth) / float(W);
  UpdateBox();
  m_surface.Release();
  m_surfaceMade = false;
  const CPixelFormat format = m_drawSurface != nullptr ? m_drawSurface->format : CPixelFormat();
  if (pixelWidth <= 0 || m_textHeight <= 0 || !m_surface.Create(uint32_t(pixelWidth), uint32_t(m_textHeight), format)) {
    LogMessage("Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur surface !");
    return false;
  }
  m_surfaceMade = true;
  m_surfaceWidth = pixelWidth;
  m_surfaceHeight = m_textHeight;
  m_text.SetDrawSurface(&m_surface);
  const unsigned transparent = kTransparent;
  // Fills the surface with the key colour, which the final copy skips, so the background shows
  // around the letters.
  ClearSurface(m_surface, &transparent);
  m_redraw = true;

  std::vector<LinkSegment> pieces;
  for (const MarkedLink& link : links) {
    LinkSegment piece;
    piece.value = link.card;
    // Points into `shown`, which must stay unchanged until the segments have copied their text.
    piece.text = shown.c_str() + link.offset;
    piece.length = link.chars;
    pieces.push_back(std::move(piece));
  }
  int box[4] = {0, 0, pixelWidth, m_textHeight};
  // Links with no character between them cannot be told apart: the text is
  // then shown without links rather than not at all.
  if (fonts != nullptr && !fonts->DrawLinkText(box, &m_surface, shown.c_str(), pieces, font, hAlign, vAlign, false)) {
    pieces.clear();
  }
  m_segments.clear();
  for (const LinkSegment& piece : pieces) {
    m_segments.push_back({std::string(piece.text, size_t(piece.length)), piece.value, piece.left, piece.top,
                          piece.right, piece.bottom, kNormal});
  }
  CFontSet::ClearLinks(pieces);
  // The new text may have fewer segments than the old one.
  if (m_memoSelection && selected >= 0 && size_t(selected) < m_segments.size()) {
    m_segments[size_t(selected)].state = kSelected;
    SpreadState(size_t(selected));
  }
  return true;
}

bool CLinkTextItem::ChangeText(const std::string& markedText, int hAlign, int vAlign) {
  return BuildTextLink(markedText, hAlign, vAlign);
}

bool CLinkTextItem::SetText(const std::string& markedText) {
  if (!BuildTextLink(markedText, HA_JUSTIFY, VA_TOP)) return false;
  // A height of -1 asks for the measured text height, known only after the build.
  if (m_height == -1.0f) SetSize(m_width, float(m_textHeight) / float(ScreenHeight()));
  return true;
}

void CLinkTextItem::SetColors(const uint32_t& text, const uint32_t& link, const uint32_t& hovered) {
  m_textColour = text;
  m_linkColour = link;
  m_hoveredColour = hovered;
}

void CLinkTextItem::SetLevel(float level) {
  m_level = level;
  // The part of the text that does not fit. With 900 pixels of text, a 600-pixel screen and height
  // 0.5 it is 600, so level 50 scrolls by 300.
  const float extent = float(m_textHeight) - float(ScreenHeight()) * m_height;
  m_scrollOffset = int(level * extent * 0.01f);
}

// Gives neighbours with the same card the state of segment `index`, in both directions, so they
// act as one link. Returns the last index of the run: for cards 7, 7, 9 and index 0 it returns 1.
size_t CLinkTextItem::SpreadState(size_t index) {
  const Segment& source = m_segments[index];
  for (size_t i = index; i > 0 && m_segments[i - 1].card == source.card; --i) m_segments[i - 1].state = source.state;
  size_t last = index;
  while (last + 1 < m_segments.size() && m_segments[last + 1].card == source.card) {
    m_segments[++last].state = source.state;
  }
  return last;
}

int CLinkTextItem::Update(int gameTimeMs) {
  CCore* core = GetCore();
  if (!core->GetCursorState().IsVisible() || !m_enabled) return gameTimeMs;
  const int px = MousePosition.x - Pixels(ScreenWidth(), m_x);
  // Adding the scroll offset turns the screen position into one on the surface: mouse at 250, item
  // at 100 and offset 300 give 450.
  const int py = MousePosition.y - Pixels(ScreenHeight(), m_y) + m_scrollOffset;
  for (size_t i = 0; i < m_segments.size(); ++i) {
    Segment& segment = m_segments[i];
    const bool kept = m_memoSelection && segment.state == kSelected;
    if (px < segment.left || px > segment.right || py < segment.top || py > segment.bottom) {
      if (!kept) segment.state = kNormal;
      continue;
    }
    // Only the moment of pressing counts; a button held since the previous state does not click
    // again.
    const bool clicked = core->m_leftButton && !core->m_previousLeftButton;
    if (clicked) {
      if (m_memoSelection && !kept) {
        // With a remembered selection only one link run may be selected, so the others are reset
        // first.
        for (Segment& other : m_segments) other.state = kNormal;
      }
      segment.state = kSelected;
      // Uses up the press, so later segments in this loop do not take it as well.
      core->m_leftButton = false;
    } else if (!kept) {
      segment.state = kHovered;
    }
    const int card = segment.card;
    // Skips the rest of the run; otherwise a part of the link not under the mouse would be set
    // back to normal.
    i = SpreadState(i);
    if (clicked) NotifyEvent("Goto", m_notifyData, card);
  }
  return gameTimeMs;
}

void CLinkTextItem::PaintText(uint32_t colour) {
  if (!shadow) {
    m_text.colour = colour;
    m_text.OnPaint();
    return;
  }
  const float x = m_text.GetX();
  const float y = m_text.GetY();
  // The shadow goes first so the text covers it, and the position is then restored for the caller.
  m_text.SetPosition(x + kShadowOffsetX, y + kShadowOffsetY);
  m_text.colour = shadowColour;
  m_text.OnPaint();
  m_text.SetPosition(x, y);
  m_text.colour = colour;
  m_text.OnPaint();
}

void CLinkTextItem::PaintSegment(const Segment& segment) {
  const unsigned transparent = kTransparent;
  // Erases the old letters first, so no pixels of the previous colour remain around the new ones.
  FillRect(m_surface, CRect(segment.left, segment.top, segment.right, segment.bottom), &transparent);
  uint32_t colour = 0;
  switch (segment.state) {
    case kNormal: colour = m_linkColour; break;
    case kHovered: colour = m_hoveredColour; break;
    case kSelected: colour = m_textColour; break;
    default: return;
  }
  const float W = float(ScreenWidth());
  const float H = float(ScreenHeight());
  m_text.SetText(segment.text.c_str());
  m_text.SetAlignment(HA_DEFAULT, VA_TOP);
  // The segment is in surface pixels, but the text item takes fractions of the screen.
  m_text.SetPosition(float(segment.left) / W, float(segment.top) / H);
  m_text.SetSize(float(segment.right - segment.left) / W, float(segment.bottom - segment.top) / H);
  PaintText(colour);
}

void CLinkTextItem::OnPaint() {
  if (!m_visible || !m_surfaceMade || m_drawSurface == nullptr) return;
  if (m_redraw) {
    m_redraw = false;
    PaintText(m_textColour);
  }
  // The plain text is drawn once; painting the links changes the embedded
  // item, which only they use from here on.
  for (const Segment& segment : m_segments) PaintSegment(segment);
  const int W = ScreenWidth();
  const int H = ScreenHeight();
  const int shownHeight = Pixels(H, m_height);
  // Takes the slice of the surface that starts at the scroll offset and is as tall as the item on
  // screen.
  const CRect source(0, m_scrollOffset, int(float(W) * m_width), m_scrollOffset + shownHeight);
  const CRect destination(Pixels(W, m_x), Pixels(H, m_y), Pixels(W, m_x + m_width), Pixels(H, m_y + m_height));
  CopyRectColorKey(*m_drawSurface, destination, m_surface, source, kTransparent);
}

void CLinkTextItem::Release() {
  m_surface.Release();
  m_surfaceMade = false;
  m_segments.clear();
  m_redraw = false;
  CItem::Release();
}

// The segments and the marked text are kept, so Refresh can rebuild the text and restore a
// remembered selection.
void CLinkTextItem::PreRefresh() {
  m_surface.Release();
  m_surfaceMade = false;
  m_text.PreRefresh();
}

void CLinkTextItem::Refresh() {
  BuildTextLink(m_markedText, HA_JUSTIFY, VA_TOP);
  m_redraw = true;
}
