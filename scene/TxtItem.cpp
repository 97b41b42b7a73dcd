/*
 * Measures and draws a text item with the core's font set. The item keeps its place and size as
 * fractions of the screen while the font set works in pixels, so `PixelsX` and `PixelsY` convert
 * one way and a division by the screen size converts back. `m_fittedWidth` and `m_fittedHeight`
 * record which sides were measured from the text: `Refresh` measures those again for a new screen,
 * and `SetSize` clears both because the caller then decides the size.
 */
#include "scene/TxtItem.h"

#include <algorithm>

#include "base/Log.h"
#include "core/Core.h"
#include "display/TranslucentRect.h"
#include "display/DirectDrawWindow.h"
#include "text/FontSet.h"

namespace {

CSurface* ScreenSurface() { return &CDirectDrawWindow::BackSurface; }

}  // namespace

// The added half brings a pixel size back unchanged from its fraction: 213 pixels of 640 are
// stored as about 0.3328, and a product that falls just under 213 still gives 213.
int CTxtItem::PixelsX(float f) { return int(float(GetCore()->GetScreenWidth()) * f + 0.5f); }
int CTxtItem::PixelsY(float f) { return int(float(GetCore()->GetScreenHeight()) * f + 0.5f); }

bool CTxtItem::Create(const std::string& name, const char* text, int font, const uint32_t* textColour, float x, float y,
                      int hAlign, int vAlign, float width, float height) {
  if (text == nullptr) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !\n");
    return false;
  }
  m_fontSet = GetCore()->GetFontSet();
  if (!SetText(text)) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur initialisation chaine !\n");
    return false;
  }
  // Set ahead of the base's `Init`, because `ComputeSize` reads the font, the position and the
  // alignments from these fields.
  m_font = font;
  colour = textColour != nullptr ? *textColour : 0;
  m_x = x;
  m_y = y;
  m_hAlign = hAlign;
  m_vAlign = vAlign;
  int textWidth = 0, textHeight = 0;
  if (!ComputeSize(width > 0 ? PixelsX(width) : -1, height > 0 ? PixelsY(height) : -1, false, textWidth,
                   textHeight)) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur calcule dimension texte !\n");
    return false;
  }
  // Only a negative size is replaced by the measured one. A size of 0 is passed on as -1 as well,
  // but stays 0 and does not count as fitted.
  m_fittedWidth = width < 0;
  m_fittedHeight = height < 0;
  if (width < 0) width = float(textWidth) / float(GetCore()->GetScreenWidth());
  if (height < 0) height = float(textHeight) / float(GetCore()->GetScreenHeight());
  if (!CItem::Init(name, x, y, width, height)) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur appel createur de base !\n");
    return false;
  }
  return true;
}

bool CTxtItem::ComputeSize(int width, int height, bool locked, int& outWidth, int& outHeight) {
  if (m_fontSet == nullptr) return false;
  // Only the glyphs on the screen count in the bounds: a text placed above
  // or left of the screen (a button made at the origin and moved later) is
  // measured at the screen's edge, where all of it shows.
  int box[4] = {std::max(0, PixelsX(m_x)), std::max(0, PixelsY(m_y)), width, height};
  // The box goes in as left, top, width and height, with -1 for a side to be measured, and its
  // last two places are read back as the size.
  if (!m_fontSet->ComputeTextRect(box, ScreenSurface(), m_text, static_cast<unsigned char>(m_font), m_hAlign,
                                  m_vAlign, locked)) {
    return false;
  }
  outWidth = box[2];
  outHeight = box[3];
  return true;
}

bool CTxtItem::SetText(const char* text) {
  // Null and empty texts become one blank, so `m_text` always has a character to measure, and
  // `OnPaint` gives such a text no box.
  m_ownedText = text != nullptr && *text != '\0' ? text : " ";
  m_ownsText = true;
  // Taken again after every assignment, since the string may have moved its characters.
  m_text = m_ownedText.c_str();
  return true;
}

// Keeps the caller's pointer without a copy: the text must stay alive while the item uses it, and
// a change made to it shows at the next paint. Null is allowed and draws no text.
void CTxtItem::SetTextRef(const char* text) {
  m_ownedText.clear();
  m_ownsText = false;
  m_text = text;
}

void CTxtItem::Release() {
  CItem::Release();
  // A text set by `SetTextRef` belongs to the caller, so its pointer is left as it is.
  if (m_ownsText) {
    m_ownedText.clear();
    m_ownsText = false;
    m_text = nullptr;
  }
}

bool CTxtItem::ReCalcLayout(bool locked) {
  int textWidth = 0, textHeight = 0;
  if (!ComputeSize(-1, -1, locked, textWidth, textHeight)) {
    LogMessage("Erreur ( CTxtItem \\ ReCalcLayout ) : Erreur calcule dimension texte !\n");
    return false;
  }
  // The base's `SetSize` is called because this class's own would clear the fitted flags;
  // `Refresh` and `FitHeight` do the same.
  CItem::SetSize(float(textWidth) / float(GetCore()->GetScreenWidth()),
                 float(textHeight) / float(GetCore()->GetScreenHeight()));
  m_fittedWidth = m_fittedHeight = true;
  return true;
}

void CTxtItem::SetSize(float width, float height) {
  CItem::SetSize(width, height);
  m_fittedWidth = m_fittedHeight = false;
}

// The fonts keep their pixel sizes on every screen: a size fitted to the
// text is a fraction of the screen it was measured on, and is measured again
// on the new one.
void CTxtItem::Refresh() {
  if (!m_fittedWidth && !m_fittedHeight) return;
  int textWidth = 0, textHeight = 0;
  // A text 160 pixels wide is 0.25 of a 640-pixel screen; measured again at 800 pixels it becomes
  // 0.2. A side that is not fitted goes in at its present size, and a failed measure leaves the
  // item unchanged.
  if (!ComputeSize(m_fittedWidth ? -1 : PixelsX(m_width), m_fittedHeight ? -1 : PixelsY(m_height), false, textWidth,
                   textHeight)) {
    return;
  }
  CItem::SetSize(m_fittedWidth ? float(textWidth) / float(GetCore()->GetScreenWidth()) : m_width,
                 m_fittedHeight ? float(textHeight) / float(GetCore()->GetScreenHeight()) : m_height);
}

// Keeps the width and takes the height the text needs within it, returned in pixels. Without a
// font set or a text it returns 0 and the size stays.
int CTxtItem::FitHeight(bool locked) {
  if (m_fontSet == nullptr || m_text == nullptr) return 0;
  const int height = m_fontSet->GetTextHeight(PixelsX(m_width), ScreenSurface(), m_text,
                                              static_cast<unsigned char>(m_font), m_hAlign, m_vAlign, locked, nullptr);
  CItem::SetSize(m_width, float(height) / float(GetCore()->GetScreenHeight()));
  m_fittedWidth = false;
  m_fittedHeight = true;
  return height;
}

int CTxtItem::CountLines() {
  m_zones.Clear();
  if (m_fontSet == nullptr || m_text == nullptr) return m_lineCount;
  // Called for what it leaves behind, not for the height: it fills `m_zones` and sets the font
  // set's `lineCount`. That count is read at once, before another text can replace it in the
  // shared font set.
  m_fontSet->GetTextHeight(PixelsX(m_width), ScreenSurface(), m_text, static_cast<unsigned char>(m_font), m_hAlign,
                           m_vAlign, false, &m_zones);
  m_lineCount = m_fontSet->lineCount;
  return m_lineCount;
}

void CTxtItem::OnPaint() {
  if (!m_visible || m_drawSurface == nullptr) return;
  const int left = PixelsX(m_x);
  const int top = PixelsY(m_y);
  const int width = PixelsX(m_width);
  const int height = PixelsY(m_height);
  // A text that starts with a blank never gets its box: that is how an
  // empty text shows nothing at all.
  if (m_text != nullptr && m_text[0] != ' ' && background) {
    DrawTranslucentRect(*m_drawSurface, CRect(left, top, left + width, top + height), backgroundColour);
  }
  // A missing font set is fetched for the next paint; this one ends without text.
  if (m_fontSet == nullptr) {
    m_fontSet = GetCore()->GetFontSet();
    if (m_fontSet == nullptr) LogMessage("Erreur ( CTxtItem \\ OnPaint ) : Pointeur pFontManager invalide !\n");
    return;
  }
  if (m_text == nullptr) return;
  // The font set draws for every text item: the zone settings are this
  // item's only while it draws.
  const int previousFirstLine = m_fontSet->firstLine;
  CZoneList* previousZones = m_fontSet->lineZones;
  // From here to the two lines that restore them, no return may be added, or the next text drawn
  // would take this item's settings.
  m_fontSet->firstLine = shownZone;
  m_fontSet->lineZones = &m_zones;
  const unsigned char font = static_cast<unsigned char>(m_font);
  // Drawn first and one pixel to the right, so that the text covers all but the shadow's edge.
  if (shadow) {
    m_fontSet->DrawText(m_drawSurface, m_text, font, &shadowColour, left + 1, top, width, height, m_hAlign, m_vAlign,
                        false);
  }
  m_fontSet->DrawText(m_drawSurface, m_text, font, &colour, left, top, width, height, m_hAlign, m_vAlign, false);
  m_fontSet->firstLine = previousFirstLine;
  m_fontSet->lineZones = previousZones;
}
