/*
 * Draws, measures and finds spans of text through one shared layout. A call writes its box, text
 * and alignment into the layout, then WithDevice selects the font on the surface and runs Render,
 * which fills a zone list or a link set when one is passed. Measuring calls hold drawing off until
 * they return. Because box, text and colour stay in the layout, a call sets what it depends on
 * before Render. Create has to run first, since a font index is checked against the count it sets.
 */
#include "text/FontSet.h"

#include <algorithm>
#include <cstring>

#include "display/Surface.h"
#include "display/SurfaceTextContext.h"
#include "display/ZoneList.h"
#include "text/MultiByte.h"
#include "text/TextErrors.h"

namespace {

// Bottom of the box when only the width is to bound the text.
constexpr int kMeasureBoxHeight = 0xFFFFFF;

// Swaps red and blue and drops alpha: 0xFF102030 becomes 0x00302010.
uint32_t ToColorRef(uint32_t argb) {
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// Measuring services lay out without drawing and always switch drawing back on.
class CDrawingOff {
 public:
  explicit CDrawingOff(CTextManager& layout) : m_layout(layout) { m_layout.drawEnabled = false; }
  // Writes true instead of the earlier value, so two of these must not be nested on one layout.
  // Being a destructor, it also covers early returns.
  ~CDrawingOff() { m_layout.drawEnabled = true; }
  CDrawingOff(const CDrawingOff&) = delete;
  CDrawingOff& operator=(const CDrawingOff&) = delete;

 private:
  CTextManager& m_layout;
};

}  // namespace

CFontSet::~CFontSet() { DeleteFonts(); }

// A version mismatch returns before the fonts are touched. Past that check the old fonts are gone
// even when the result is false.
bool CFontSet::Create(unsigned char fontCount, const FontDescription* descriptions, int set) {
  if (!layout.CheckVersion(TEXT_LIBRARY_VERSION)) return false;
  layout.marginLeft = layout.marginRight = layout.marginTop = layout.marginBottom = 0;
  layout.hAlign = HA_DEFAULT;
  layout.vAlign = VA_TOP;
  layout.lineSpacing = 100;
  layout.leading = 1;
  layout.breakLongWords = true;
  layout.transparent = true;
  layout.font.lineBreakMode = 2;
  // Also sets the count to 0, so it has to come before the new count is stored.
  DeleteFonts();
  fonts.resize(fontCount);
  count = fontCount;
  charSet = set;
  // Zero fonts with no descriptions is a valid, empty set.
  if (fontCount > 0 && descriptions == nullptr) return false;
  for (unsigned i = 0; i < fontCount; ++i) {
    const FontDescription& description = descriptions[i];
    // The layout's own font record serves as the form for each font in turn; after the loop it
    // still describes the last one.
    CTextFont& record = layout.font;
    record.height = description.height;
    record.width = 0;
    record.escapement = 0;
    record.orientation = 0;
    record.weight = description.weight;
    record.italic = description.italic;
    record.underline = 0;
    record.strikeOut = 0;
    record.charSet = static_cast<uint32_t>(set);
    record.outPrecision = 0;
    record.clipPrecision = 0;
    record.quality = 4;
    record.pitchAndFamily = 2;
    record.faceName = description.faceName ? description.faceName : "";
    fonts[i] = record.CreateFont();
    if (!fonts[i]) return false;
  }
  return true;
}

void CFontSet::DeleteFonts() {
  // The layout must not keep a font's engine past the font: a font made
  // later at the same address would be taken for it.
  layout.font.Forget();
  fonts.clear();
  count = 0;
}

plat::CFont* CFontSet::GetFont(unsigned char index) const {
  return ValidFont(index) ? fonts[index].get() : nullptr;
}

void CFontSet::SetScreenSize(int width, int height) {
  m_screenWidth = width;
  m_screenHeight = height;
}

// The length is in bytes up to the terminator, so a double-byte character counts as 2. Callers
// rule out null first.
void CFontSet::SetText(const char* text, int hAlign, int vAlign) {
  layout.text = text;
  layout.textLength = static_cast<int>(std::strlen(text));
  layout.hAlign = hAlign;
  layout.vAlign = vAlign;
}

// Does not check the font index; callers do that with ValidFont. With a null surface `layOut`
// never runs, so a measuring caller is left with an empty result.
template <typename LayOut>
void CFontSet::WithDevice(CSurface* surface, unsigned char font, bool locked, bool measuring,
                          LayOut layOut) {
  if (surface == nullptr) return;
  if (locked) {
    surface->flags &= SURFACE_UNLOCK_KEEP;
    surface->Unlock();
  }
  {
    // The inner block ends the device's life before the surface is locked again below.
    CSurfaceTextContext device(*surface);
    layout.font.Select(device.Get(), fonts[font].get());
    // Measuring uses the mode that Create sets; drawing takes whatever mode the record holds. The
    // change outlasts the call.
    if (measuring) layout.font.lineBreakMode = 2;
    layOut(device.Get());
  }
  if (locked) {
    surface->flags |= SURFACE_LOCK_WRITE;
    surface->Lock(0);
  }
}

bool CFontSet::DrawText(CSurface* surface, const char* text, unsigned char font,
                        const uint32_t* colour, int x, int y, int w, int h, int hAlign, int vAlign,
                        bool locked) {
  if (!ValidFont(font) || text == nullptr) return false;
  layout.left = x;
  layout.top = y;
  layout.right = x + w;
  layout.bottom = y + h;
  // Without a colour the layout keeps the one it has.
  if (colour != nullptr) layout.textColor = ToColorRef(*colour);
  SetText(text, hAlign, vAlign);
  intptr_t start = 0;
  // A line's zone holds its place in the text it was measured from; a zone
  // list of another text would point elsewhere, so its value is used only
  // when it lies inside this text.
  if (firstLine != 0 && lineZones != nullptr && firstLine < lineZones->Count() &&
      lineZones->GetValue(static_cast<unsigned>(firstLine), &start)) {
    const auto begin = reinterpret_cast<uintptr_t>(text);
    const auto position = static_cast<uintptr_t>(start);
    // The end is exclusive: with 10 bytes of text, offsets 0 to 9 pass. textLength comes from the
    // SetText above, which therefore has to run first. The comparison is on integers because the
    // position may belong to another text.
    if (position >= begin && position < begin + static_cast<uintptr_t>(layout.textLength)) {
      // Measures the length again from the line's start, so the rest of the text is laid out from
      // the top of the box.
      SetText(reinterpret_cast<const char*>(position), hAlign, vAlign);
    }
  }
  WithDevice(surface, font, locked, false,
             [&](plat::CTextContext* device) { layout.Render(device, nullptr, nullptr); });
  return true;
}

bool CFontSet::ComputeTextRect(int* box, CSurface* surface, const char* text, unsigned char font,
                               int hAlign, int vAlign, bool locked) {
  if (!ValidFont(font) || text == nullptr || box == nullptr) return false;
  CDrawingOff drawingOff(layout);
  SetText(text, hAlign, vAlign);
  CTextLinkSet whole;
  // One link over the whole text makes the layout report a rectangle per piece; their union is the
  // wanted box. The link's length is in characters, not bytes.
  whole.Add(text, CountChars(text, text + layout.textLength), 0);
  const int x = box[0], y = box[1], w = box[2], h = box[3];
  layout.left = x;
  layout.top = y;
  // On a 1024 wide screen, x 100 with w 200 gives 300, while w -1 gives 1024.
  layout.right = (w == -1 || w > m_screenWidth) ? m_screenWidth : x + w;
  layout.bottom = (h == -1 || h > m_screenHeight) ? m_screenHeight : y + h;
  WithDevice(surface, font, locked, true,
             [&](plat::CTextContext* device) { layout.Render(device, nullptr, &whole); });
  int left = x, top = y, right = w, bottom = h;
  for (const TextLinkRect* rect = whole.FirstRect(); rect != nullptr; rect = whole.NextRect()) {
    left = std::min(left, rect->left);
    top = std::min(top, rect->top);
    right = std::max(right, rect->right);
    bottom = std::max(bottom, rect->bottom);
  }
  box[0] = left;
  box[1] = top;
  // Edges are inclusive, hence the added 1: for box {10, 20, -1, -1} and one piece from (10, 20)
  // to (59, 35) the result is {10, 20, 50, 16}.
  box[2] = right - left + 1;
  box[3] = bottom + 1 - top;
  return true;
}

int CFontSet::GetTextHeight(int width, CSurface* surface, const char* text, unsigned char font,
                            int hAlign, int vAlign, bool locked, CZoneList* zones) {
  if (!ValidFont(font) || text == nullptr) return 0;
  CDrawingOff drawingOff(layout);
  CZoneList local;
  // The height is read from the zones, so a list is needed even when the caller wants none.
  CZoneList& list = zones != nullptr ? *zones : local;
  layout.left = 0;
  layout.top = 0;
  layout.right = width;
  layout.bottom = kMeasureBoxHeight;
  SetText(text, hAlign, vAlign);
  WithDevice(surface, font, locked, true,
             [&](plat::CTextContext* device) { layout.Render(device, &list, nullptr); });
  CZoneRect first, last;
  list.GetRect(0, &first);
  // Guarded because Count() - 1 of an empty list would turn into a huge unsigned index.
  if (list.Count() > 0) list.GetRect(static_cast<unsigned>(list.Count() - 1), &last);
  lineCount = list.Count();
  // Spans zone 0 to the last zone in the list, so pass an empty list to measure one text alone.
  // Zones from 0 to 16 and 16 to 32 give 32.
  return last.bottom - first.top;
}

// Only finds the spans; nothing is drawn. The resulting pieces cannot serve as input again, since
// their text points into their own copies and their length is in bytes.
bool CFontSet::DrawLinkText(int* box, CSurface* surface, const char* text,
                            std::vector<LinkSegment>& segments, unsigned char font, int hAlign,
                            int vAlign, bool locked) {
  if (!ValidFont(font) || text == nullptr || box == nullptr) return false;
  CDrawingOff drawingOff(layout);
  CTextLinkSet links;
  for (const LinkSegment& segment : segments) {
    if (!links.Add(segment.text, segment.length, segment.value)) return false;
  }
  layout.left = box[0];
  layout.top = box[1];
  layout.right = box[0] + box[2];
  layout.bottom = box[1] + box[3];
  SetText(text, hAlign, vAlign);
  WithDevice(surface, font, locked, true,
             [&](plat::CTextContext* device) { layout.Render(device, nullptr, &links); });
  // Waits until here because the loop above reads the spans and a failed Add must leave them in
  // place.
  ClearLinks(segments);
  for (const TextLinkRect* rect = links.FirstRect(); rect != nullptr; rect = links.NextRect()) {
    // The rectangle counts characters but the copy needs bytes: 3 characters take 3 to 6 bytes in
    // a double-byte code page.
    const char* end = AdvanceCharsInString(rect->first, rect->chars);
    const int bytes = static_cast<int>(end - rect->first);
    LinkSegment piece;
    piece.value = rect->link->value;
    piece.copy = std::make_unique<char[]>(static_cast<size_t>(bytes) + 1);
    std::memcpy(piece.copy.get(), rect->first, static_cast<size_t>(bytes));
    piece.copy[bytes] = 0;
    // Moving the piece into the vector moves only the owner of the array, so this pointer stays
    // valid.
    piece.text = piece.copy.get();
    piece.length = bytes;
    piece.left = rect->left;
    piece.top = rect->top;
    piece.right = rect->right;
    piece.bottom = rect->bottom;
    segments.push_back(std::move(piece));
  }
  return true;
}

void CFontSet::ClearLinks(std::vector<LinkSegment>& segments) { segments.clear(); }
