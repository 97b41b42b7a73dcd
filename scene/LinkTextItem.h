#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/Surface.h"
#include "scene/Item.h"
#include "scene/TxtItem.h"

// One link of a marked text: the card it leads to, where its shown text
// starts in the shown text (bytes) and its length in characters.
struct MarkedLink {
  int card = 0;
  size_t offset = 0;
  int chars = 0;
};

// Splits a marked text ("@12[link] and text") into the text shown and its
// links. False when a card number has more than 15 digits. A link whose
// markup is not closed, or that names no card, is shown as plain text.
bool ParseLinkMarkup(const std::string& marked, std::string& shown, std::vector<MarkedLink>& links);

// A hyper-text: a text whose marked passages link to encyclopedia cards. The
// text is laid out once into a surface of its own; the links are drawn over
// it in the colour of their state as the cursor moves, and a click on one
// queues "Goto" with its card for the item's script. A scroll offset shows a
// window of a text taller than the item.
class CLinkTextItem : public CItem {
 public:
  enum SegmentState { kNormal = 1, kHovered = 2, kSelected = 3 };
  // Cleared to and copied with as colour key.
  static constexpr uint32_t kTransparent = 0x0000FFFF;

  struct Segment {
    std::string text;
    int card = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int state = kNormal;
  };

  CLinkTextItem() : CItem(kItemLinkText) {}
  ~CLinkTextItem() override { CLinkTextItem::Release(); }

  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  void PreRefresh() override;
  void Refresh() override;

  virtual bool Create(const std::string& name, const std::string& markedText, int font, float x, float y,
                      float width, float height);
  virtual bool BuildTextLink(const std::string& markedText, int hAlign, int vAlign);
  bool ChangeText(const std::string& markedText, int hAlign, int vAlign);
  bool SetText(const std::string& markedText);
  void SetColors(const uint32_t& text, const uint32_t& link, const uint32_t& hovered);
  void SetMemoSelection(bool on) { m_memoSelection = on; }
  // The scroll level in percent of the scrollable extent.
  void SetLevel(float level);

  const std::vector<Segment>& GetSegments() const { return m_segments; }
  int GetTextHeight() const { return m_textHeight; }
  int GetScrollOffset() const { return m_scrollOffset; }
  void SetScrollOffset(int offset) { m_scrollOffset = offset; }
  float GetLevel() const { return m_level; }
  const CSurface& GetTextSurface() const { return m_surface; }

  bool shadow = false;
  uint32_t shadowColour = 0xFF000000;

 private:
  // Gives the state of segment `index` to its neighbours of the same card;
  // the index of the last of them.
  size_t SpreadState(size_t index);
  void PaintText(uint32_t colour);
  void PaintSegment(const Segment& segment);

  std::vector<Segment> m_segments;
  CMemorySurface m_surface;
  uint32_t m_textColour = 0xFFFFFFFF;
  uint32_t m_linkColour = 0xFF00FF00;
  uint32_t m_hoveredColour = 0xFF63CCDF;
  int m_font = 0;
  int m_textHeight = 0;
  float m_level = 0;
  int m_scrollOffset = 0;
  CTxtItem m_text;
  bool m_surfaceMade = false;
  bool m_memoSelection = false;
  bool m_redraw = false;
  int m_surfaceWidth = 0, m_surfaceHeight = 0;
  std::string m_markedText;
};
