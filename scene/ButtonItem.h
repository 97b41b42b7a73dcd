#pragma once

#include <cstdint>
#include <string>

#include "scene/Item.h"

class CSprItem;
class CTxtItem;

// What both kinds of button share: a sprite whose frames show the states
// (0 normal, 1 hovered, 2 disabled, 3 pressed) and a caption whose colour
// shows them, with an optional tooltip. Every update follows the cursor and
// queues "Focus" (1 on entering, 0 on leaving) and "Clic" (a new left click,
// which it uses up) for the button's script. The parts are owned; the
// button never updates its sprite, so only these frames show.
class CButtonBase : public CItem {
 public:
  // The texts a class logs: its "\ Create" and "\ AddTips" failures.
  struct Messages {
    const char* noParts;
    const char* baseCall;
    const char* partFailed;
    const char* tipsFailed;
    const char* tipsAllocation;
  };

  ~CButtonBase() override;

  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  bool HitTest(float x, float y) override;
  void SetPosition(float x, float y) override;
  void PreRefresh() override;
  void Refresh() override;

  void SetTextColors(const uint32_t& normal, const uint32_t& focus, const uint32_t& disabled);
  // Creates, changes or (null) removes the tooltip.
  bool AddTips(const char* text);

  CSprItem* GetSprItem() const { return m_sprite; }
  CTxtItem* GetTxtItem() const { return m_text; }
  CTxtItem* GetTooltip() const { return m_tooltip; }
  bool IsHovered() const { return m_hovered; }
  bool IsTooltipShown() const { return m_tooltipShown; }

 protected:
  CButtonBase(int kind, const Messages& messages) : CItem(kind), m_messages(messages) {}

  bool MakeSprite(const std::string& name, const char* file, float x, float y, int designWidth, int designHeight,
                  bool exportCoordinates, bool pixelHitTest);
  bool MakeCaption(const std::string& name, const char* caption, int font, float x, float y, int hAlign,
                   int vAlign, float width);
  bool InitBase(const std::string& name, float x, float y, float width, float height);
  void PlaceTooltip();

  const Messages& m_messages;
  CSprItem* m_sprite = nullptr;
  CTxtItem* m_text = nullptr;
  uint32_t m_normalColour = 0xFFFFFFFF;
  uint32_t m_focusColour = 0xFFC4544B;
  uint32_t m_disabledColour = 0xFFC0C0C0;
  bool m_hovered = false;
  CTxtItem* m_tooltip = nullptr;
  bool m_tooltipShown = false;
};

// The button scripts make and the message box uses.
class CButtonItem : public CButtonBase {
 public:
  CButtonItem();

  // Sprite and caption side by side: the sprite at (x, y) centred on the
  // button's height, the caption after it by `gap` in layout mode 3, centred
  // on the sprite in mode 4, at x + gap in any other mode.
  virtual bool Create(const std::string& name, const char* spriteFile, const char* caption, int font, float gap,
                      float x, float y, int designWidth, int designHeight, float captionOffset, int layoutMode);
  // Sprite and caption aligned inside the rectangle by their placement codes
  // (0 top centre, 1 bottom centre, 2 left, 3 right / centre, 4 centre,
  // 5 top right, 6 top left, 9 bottom left, 10 bottom right).
  virtual bool Create(const std::string& name, const char* spriteFile, int spriteCode, const char* caption, int font,
                      int captionCode, float x, float y, float width, float height, bool pixelHitTest);
};

// A button placed by its sprite's reference point, with the caption on one
// side of the sprite; the game's screens make them.
class CButtonItem2 : public CButtonBase {
 public:
  CButtonItem2();

  // `captionWidth`: positive wraps the caption at that width, -1 fits it to
  // the text, 0 leaves it 0. `side`: 0 right, 1 left, 2 above, 3 below,
  // 4 over the sprite. `align` along that side: 0 centred, 2 bottom or
  // right, others top or left.
  virtual bool Create(const std::string& name, float x, float y, const char* spriteFile, const char* caption,
                      int font, float captionWidth, int side, int align, float gap, bool pixelHitTest);
  void Refresh() override;

 private:
  struct Box {
    float x = 0, y = 0, width = 0, height = 0;
  };
  Box SpriteBox() const;
  Box PlaceCaption(const Box& sprite);

  int m_side = 4;
  int m_align = 0;
  float m_gap = 0;
  // The screen the sprite's size was read on.
  int m_spriteScreenWidth = 0;
  int m_spriteScreenHeight = 0;
};
