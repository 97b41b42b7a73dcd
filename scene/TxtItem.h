#pragma once

#include <cstdint>
#include <string>

#include "display/ZoneList.h"
#include "scene/Item.h"

class CFontSet;

// A text in one of the game's fonts inside a rectangle of the screen,
// word-wrapped and aligned by the font set, optionally over a half-
// transparent box and with a one-pixel shadow. Captions, tooltips, hints
// and script texts. It reports no events.
class CTxtItem : public CItem {
 public:
  CTxtItem() : CItem(kItemText) {}
  ~CTxtItem() override { CTxtItem::Release(); }

  // A width or height of 0 or less is fitted to the text (exactly 0 stays 0
  // as the item's size). Alignments are the text library's codes.
  virtual bool Create(const std::string& name, const char* text, int font, const uint32_t* colour, float x, float y,
                      int hAlign, int vAlign, float width, float height);
  void Release() override;
  void OnPaint() override;
  // A width or height fitted to the text is fitted again on the new screen.
  void Refresh() override;
  // A size set from outside is kept on every screen.
  void SetSize(float width, float height) override;

  // Copies the text; a null or empty text becomes a single blank.
  bool SetText(const char* text);
  // Shows the caller's text without copying it: it must outlive its use.
  void SetTextRef(const char* text);
  const char* GetText() const { return m_text; }
  // Takes the laid-out text's size, the width and height left open.
  bool ReCalcLayout(bool locked);
  // Sets the height to the text's at the item's width; the height in pixels.
  int FitHeight(bool locked);
  // Lays the text out at the item's width into the zone list (one zone per
  // line); the number of lines.
  int CountLines();
  int GetLineCount() const { return m_lineCount; }
  const CZoneList& GetZones() const { return m_zones; }
  int GetFont() const { return m_font; }
  int GetHAlign() const { return m_hAlign; }
  int GetVAlign() const { return m_vAlign; }
  void SetAlignment(int hAlign, int vAlign) {
    m_hAlign = hAlign;
    m_vAlign = vAlign;
  }

  // Set directly by their users: buttons recolour their captions, hints and
  // subtitles turn the box and the shadow on.
  uint32_t colour = 0;
  bool background = false;
  uint32_t backgroundColour = 0;
  bool shadow = false;
  uint32_t shadowColour = 0xFF000000;
  int shownZone = 0;

 private:
  // The fraction as screen pixels: the integer part of (size x f + 0.5).
  static int PixelsX(float f);
  static int PixelsY(float f);
  bool ComputeSize(int width, int height, bool locked, int& outWidth, int& outHeight);

  CFontSet* m_fontSet = nullptr;
  const char* m_text = nullptr;
  std::string m_ownedText;
  bool m_ownsText = false;
  int m_font = 0;
  int m_hAlign = 0;
  int m_vAlign = 0;
  int m_lineCount = -1;
  bool m_fittedWidth = false;
  bool m_fittedHeight = false;
  CZoneList m_zones;
};
