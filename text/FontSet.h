#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text/Font.h"
#include "text/TextManager.h"

class CSurface;
class CZoneList;

// One font of the game's table: the face, the cell height, weight and slant.
struct FontDescription {
  const char* faceName = nullptr;
  int height = 0;
  int weight = 400;
  uint8_t italic = 0;
};

// One piece of a marked span. On input to DrawLinkText: the span's value, its
// first character inside the text and its length in characters. On output:
// one element per piece of a span on one line, with the span's value, a
// copy of the piece's characters (text points into it), their byte length
// and the piece's rectangle.
struct LinkSegment {
  int value = 0;
  const char* text = nullptr;
  int length = 0;  // wide enough for a piece of any length
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  std::unique_ptr<char[]> copy;
};

// The game's proportional text: the fonts made once from the game's table,
// and one layout through which every text item draws, measures and finds
// its links on a surface.
class CFontSet {
 public:
  CFontSet() = default;
  virtual ~CFontSet();
  CFontSet(const CFontSet&) = delete;
  CFontSet& operator=(const CFontSet&) = delete;

  // Makes `count` fonts from `descriptions` in the character set of the
  // chosen language; false when the library or a font cannot be had.
  bool Create(unsigned char count, const FontDescription* descriptions, int charSet);
  void DeleteFonts();
  // The font, or null when the index is not below the font count.
  plat::CFont* GetFont(unsigned char index) const;

  // The screen size that bounds ComputeTextRect's open boxes; the core sets
  // it with every display mode.
  void SetScreenSize(int width, int height);

  // Draws `text` in the box (x, y, w, h); `colour` is 0xAARRGGBB, alpha
  // unused. With `firstLine` set and `lineZones` holding the zones of this
  // text, drawing starts at that line.
  bool DrawText(CSurface* surface, const char* text, unsigned char font, const uint32_t* colour,
                int x, int y, int w, int h, int hAlign, int vAlign, bool locked);
  // box {x, y, w, h} in; out the box the text covers. w or h of -1 (or past
  // the screen) leaves that side open up to the screen's edge.
  bool ComputeTextRect(int* box, CSurface* surface, const char* text, unsigned char font,
                       int hAlign, int vAlign, bool locked);
  // Height of `text` wrapped at `width`; one zone per line is appended to
  // `zones` (when given) and `lineCount` holds the number of zones.
  int GetTextHeight(int width, CSurface* surface, const char* text, unsigned char font,
                    int hAlign, int vAlign, bool locked, CZoneList* zones);
  // Lays `text` out in box {x, y, w, h} and replaces `segments` (the spans to
  // find) by the pieces of those spans, line by line. False, with `segments`
  // untouched, when two spans have no character between them.
  bool DrawLinkText(int* box, CSurface* surface, const char* text,
                    std::vector<LinkSegment>& segments, unsigned char font, int hAlign,
                    int vAlign, bool locked);
  static void ClearLinks(std::vector<LinkSegment>& segments);

  unsigned char count = 0;
  std::vector<std::unique_ptr<plat::CFont>> fonts;
  CTextManager layout;
  int charSet = 0;
  int firstLine = 0;
  int lineCount = -1;
  CZoneList* lineZones = nullptr;  // null: no zones, DrawText starts at the top

 private:
  // Runs `layOut` on the surface's text device with the font selected,
  // following the lock protocol: a surface its caller holds locked is
  // unlocked around the device work and locked again for writing.
  template <typename LayOut>
  void WithDevice(CSurface* surface, unsigned char font, bool locked, bool measuring,
                  LayOut layOut);
  void SetText(const char* text, int hAlign, int vAlign);
  bool ValidFont(unsigned char font) const { return font < count; }

  int m_screenWidth = 1024;
  int m_screenHeight = 768;
};
