/*
 * Builds buttons from a sprite, a caption and an optional tooltip, and turns the cursor's place
 * and the left mouse button into frames, colours and script events. The Create methods make the
 * parts through MakeSprite and MakeCaption, place them, and give the button its own box through
 * InitBase. From then on Update decides the state and stores it in the parts, and OnPaint draws
 * what Update left there. Places and sizes are fractions of the screen, so a sprite that keeps its
 * pixel size needs a new box when the screen size changes; CButtonItem2 works that out in Refresh.
 */
#include "scene/ButtonItem.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "text/TextManager.h"

namespace {

// These numbers also serve as the test for whether a sprite can show a state: Update sets a frame
// above 0 only if the frame count is greater than its number. A sprite with 2 frames has a normal
// and a hovered look but no disabled or pressed one.
constexpr int kFrameNormal = 0;
constexpr int kFrameHovered = 1;
constexpr int kFrameDisabled = 2;
constexpr int kFramePressed = 3;
// The tooltip measures are fractions of the screen. The lift applies only while painting; the left
// and top values bound the tooltip's near edges, the right value its far edge.
constexpr float kTooltipLift = 0.01f;
constexpr float kTooltipLeft = 0.0078125f;
constexpr float kTooltipRight = 0.95f;
constexpr float kTooltipTop = 0.001f;
// Buttons made by the message box and scripts draw their sprites for this
// screen.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

// Filled by position, so the texts must stay in the field order of Messages. A button keeps a
// reference to its table, not a copy, so the table must outlive the button.
const CButtonBase::Messages kButtonMessages = {
    "Erreur( CButtonItem \\ Create ) : Erreur vous ne pouvez pas créer de bouton sans texte ni sprite !\n",
    "Erreur( CButtonItem \\ Create ) : Erreur appel fonction de base !\n",
    "Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !\n",
    "Erreur( CButtonItem \\ AddTips ) : Erreur creations tips !\n",
    "Erreur( CButtonItem \\ AddTips ) : Erreur allocation tips !\n",
};

const CButtonBase::Messages kButton2Messages = {
    "Erreur( CButtonItem2 \\ Create ) : Erreur, vous ne pouvez pas créer de bouton sans texte et sans sprite.\n",
    "Erreur( CButtonItem2 \\ Create ) : Erreur appel fonction de base.\n",
    "Erreur( CButtonItem2 \\ Create ) : Erreur creation du bouton.\n",
    "Erreur( CButtonItem2 \\ AddTips ) : Erreur creations tooltip.\n",
    "Erreur( CButtonItem2 \\ AddTips ) : Erreur allocation tips !\n",
};

bool HasText(const char* text) { return text != nullptr && *text != '\0'; }

// The caption's alignments inside the button by its placement code.
bool CaptionAlignment(int code, int& hAlign, int& vAlign) {
  // Codes 7 and 8 have no case here or in SpriteCorner and fail like any unknown code; the outputs
  // then keep the caller's values.
  switch (code) {
    case 0: hAlign = HA_CENTER, vAlign = VA_TOP; return true;
    case 1: hAlign = HA_CENTER, vAlign = VA_BOTTOM; return true;
    case 2: hAlign = HA_LEFT, vAlign = VA_CENTER; return true;
    case 3: hAlign = HA_RIGHT, vAlign = VA_CENTER; return true;
    case 4: hAlign = HA_CENTER, vAlign = VA_CENTER; return true;
    case 5: hAlign = HA_RIGHT, vAlign = VA_TOP; return true;
    case 6: hAlign = HA_LEFT, vAlign = VA_TOP; return true;
    case 9: hAlign = HA_LEFT, vAlign = VA_BOTTOM; return true;
    case 10: hAlign = HA_RIGHT, vAlign = VA_BOTTOM; return true;
    default: return false;
  }
}

// The sprite's top-left corner inside the rectangle (x, y, w, h) by its
// placement code, for a sprite of size (sw, sh).
bool SpriteCorner(int code, float x, float y, float w, float h, float sw, float sh, float& left, float& top) {
  switch (code) {
    case 0: left = x + w / 2 - sw / 2, top = y; return true;
    case 1: left = x + w / 2 - sw / 2, top = y + h - sh; return true;
    case 2: left = x, top = y + h / 2 - sh; return true;
    case 3: left = x + w / 2 - sw / 2, top = y + h / 2 - sh; return true;
    // With x = 0.2, w = 0.4 and sw = 0.1 the centred left edge is 0.2 + 0.2 - 0.05 = 0.35, and the
    // right-hand one of codes 5 and 10 is 0.2 + 0.4 - 0.1 = 0.5.
    case 4: left = x + w / 2 - sw / 2, top = y + h / 2 - sh / 2; return true;
    case 5: left = x + w - sw, top = y; return true;
    case 6: left = x, top = y; return true;
    case 9: left = x, top = y + h - sh; return true;
    case 10: left = x + w - sw, top = y + h - sh; return true;
    default: return false;
  }
}

}  // namespace

CButtonBase::~CButtonBase() { CButtonBase::Release(); }

// The destructor runs this again after an explicit Release, so each part pointer has to be null
// once its part is gone.
void CButtonBase::Release() {
  DeleteItemPart(m_sprite);
  DeleteItemPart(m_text);
  DeleteItemPart(m_tooltip);
  m_tooltipShown = false;
  CItem::Release();
}

bool CButtonBase::MakeSprite(const std::string& name, const char* file, float x, float y, int designWidth,
                             int designHeight, bool exportCoordinates, bool pixelHitTest) {
  // The old pointer is overwritten, not deleted, so the button must have no sprite yet. The result
  // is false only when the allocation fails.
  m_sprite = new (std::nothrow) CSprItem;
  if (m_sprite == nullptr) return false;
  // A sprite that cannot be read stays empty: the button shows its caption.
  m_sprite->Create(name, file, 0, x, y, designWidth, designHeight, false, exportCoordinates);
  m_sprite->pixelHitTest = pixelHitTest;
  return true;
}

bool CButtonBase::MakeCaption(const std::string& name, const char* caption, int font, float x, float y, int hAlign,
                              int vAlign, float width) {
  // A caption whose Create fails stays in m_text, and Release deletes it with the other parts.
  m_text = new (std::nothrow) CTxtItem;
  return m_text != nullptr && m_text->Create(name, caption, font, &m_normalColour, x, y, hAlign, vAlign, width, -1);
}

bool CButtonBase::InitBase(const std::string& name, float x, float y, float width, float height) {
  if (CItem::Init(name, x, y, width, height)) return true;
  LogMessage("%s", m_messages.baseCall);
  return false;
}

void CButtonBase::SetTextColors(const uint32_t& normal, const uint32_t& focus, const uint32_t& disabled) {
  m_normalColour = normal;
  m_focusColour = focus;
  m_disabledColour = disabled;
}

// The states are tested in order: invisible, disabled, cursor hidden, cursor outside, cursor
// inside. The first that holds ends the update, so a disabled button never looks at the mouse and
// never uses up a click.
int CButtonBase::Update(int gameTimeMs) {
  if (!m_visible) return gameTimeMs;
  CCore* core = GetCore();
  const int frames = m_sprite != nullptr ? m_sprite->GetFrameCount() : 0;
  // Neither this branch nor the hidden-cursor one touches m_hovered, so no Focus event goes out
  // here. A change is reported by the next update that reaches the hit test.
  if (!m_enabled) {
    m_tooltipShown = false;
    if (frames > kFrameDisabled) m_sprite->SetFrame(kFrameDisabled);
    if (m_text != nullptr) m_text->colour = m_disabledColour;
    return gameTimeMs;
  }
  if (!core->GetCursorState().IsVisible()) {
    m_tooltipShown = false;
    return gameTimeMs;
  }
  // The mouse is in pixels and the items are in fractions: pixel 400 on a screen 800 wide gives
  // 0.5. The casts keep the division from being done in integers.
  const float x = float(MousePosition.x) / float(core->GetScreenWidth());
  const float y = float(MousePosition.y) / float(core->GetScreenHeight());
  if (!HitTest(x, y)) {
    m_tooltipShown = false;
    // The flag is cleared with the event, so leaving is reported once and not on each update spent
    // outside.
    if (m_hovered) {
      m_hovered = false;
      NotifyEvent("Focus", m_notifyData, 0);
    }
    if (frames > 0) m_sprite->SetFrame(kFrameNormal);
    if (m_text != nullptr) m_text->colour = m_normalColour;
    return gameTimeMs;
  }
  const bool entered = !m_hovered;
  m_hovered = true;
  // A click is the change from up to down: a button already held when the cursor arrives shows the
  // pressed frame but sends no Clic. Held is read before the click is used up below, or the
  // click's own update would miss the pressed frame.
  const bool held = core->m_leftButton;
  const bool clicked = core->m_leftButton && !core->m_previousLeftButton;
  if (clicked) core->m_leftButton = false;  // one click acts once
  m_tooltipShown = !clicked;
  if (held && frames > kFramePressed) {
    m_sprite->SetFrame(kFramePressed);
  } else if (frames > kFrameHovered) {
    m_sprite->SetFrame(kFrameHovered);
  }
  if (m_text != nullptr) m_text->colour = m_focusColour;
  // If the cursor arrives and clicks within one update, Clic goes out before Focus 1.
  if (clicked) NotifyEvent("Clic", m_notifyData, 0);
  if (entered) NotifyEvent("Focus", m_notifyData, 1);
  return gameTimeMs;
}

void CButtonBase::OnPaint() {
  if (!m_visible) return;
  if (m_sprite != nullptr) m_sprite->OnPaint();
  if (m_text != nullptr) m_text->OnPaint();
  if (!m_tooltipShown || m_tooltip == nullptr) return;
  const float x = m_tooltip->GetX();
  const float y = m_tooltip->GetY();
  // The lift is undone after painting; otherwise the tooltip would climb by 0.01 with each frame
  // drawn.
  m_tooltip->SetPosition(x, y - kTooltipLift);
  m_tooltip->OnPaint();
  m_tooltip->SetPosition(x, y);
}

bool CButtonBase::HitTest(float x, float y) {
  // The button's box is a first filter, and the point must then hit a part as well, so an empty
  // space between sprite and caption does not count. A box that is too small cuts off clicks on
  // its parts. The caption is tested with the plain CItem test, whatever CTxtItem does in its own.
  if (!CItem::HitTest(x, y)) return false;
  return (m_sprite != nullptr && m_sprite->HitTest(x, y)) || (m_text != nullptr && m_text->CItem::HitTest(x, y));
}

void CButtonBase::SetPosition(float x, float y) {
  // The parts move by the same distance as the button and so keep their layout: from x = 0.2 to
  // 0.5, a caption at 0.25 goes to 0.55. The distance must be taken before the base call changes
  // m_x and m_y.
  const float dx = x - m_x;
  const float dy = y - m_y;
  CItem::SetPosition(x, y);
  if (m_sprite != nullptr) m_sprite->SetPosition(m_sprite->GetX() + dx, m_sprite->GetY() + dy);
  if (m_text != nullptr) m_text->SetPosition(m_text->GetX() + dx, m_text->GetY() + dy);
  if (m_tooltipShown) PlaceTooltip();
}

void CButtonBase::PreRefresh() {
  if (m_sprite != nullptr) m_sprite->PreRefresh();
  if (m_text != nullptr) m_text->PreRefresh();
}

void CButtonBase::Refresh() {
  if (m_sprite != nullptr) m_sprite->Refresh();
  if (m_text != nullptr) m_text->Refresh();
}

bool CButtonBase::AddTips(const char* text) {
  if (text == nullptr) {
    DeleteItemPart(m_tooltip);
    return true;
  }
  if (m_tooltip != nullptr) {
    m_tooltip->SetText(text);
  } else {
    m_tooltip = new (std::nothrow) CTxtItem;
    if (m_tooltip == nullptr) {
      LogMessage("%s", m_messages.tipsAllocation);
      return false;
    }
    const uint32_t white = 0xFFFFFFFF;
    if (!m_tooltip->Create("ToolTips", text, 0, &white, 0, 0, HA_DEFAULT, VA_TOP, -1, -1)) {
      LogMessage("%s", m_messages.tipsFailed);
      // A tooltip that failed is removed, so that the next call makes a new one instead of setting
      // a text on a half-made item.
      DeleteItemPart(m_tooltip);
      return false;
    }
  }
  PlaceTooltip();
  return true;
}

// Centred over the button's top edge, kept inside the screen's safe area.
void CButtonBase::PlaceTooltip() {
  if (m_tooltip == nullptr) return;
  // The layout is brought up to date first, because the size read next decides the place.
  m_tooltip->ReCalcLayout(false);
  const float tw = m_tooltip->GetWidth();
  const float th = m_tooltip->GetHeight();
  // For a button at x = 0.9, 0.1 wide, with a tooltip 0.2 wide, the centred left edge is 0.95 -
  // 0.1 = 0.85; the right edge would be 1.05, so it moves to 0.95 - 0.2 = 0.75. The right bound is
  // applied last and wins over the left one if the tooltip is too wide for both.
  float tx = std::max(m_x + m_width / 2 - tw / 2, kTooltipLeft);
  if (tx + tw > kTooltipRight) tx = kTooltipRight - tw;
  float ty = std::max(m_y - th / 2, kTooltipTop);
  if (ty + th > 1.0f) ty = 1.0f - th;
  m_tooltip->SetPosition(tx, ty);
  m_tooltip->ReCalcLayout(false);
}

CButtonItem::CButtonItem() : CButtonBase(kItemButton, kButtonMessages) {}

bool CButtonItem::Create(const std::string& name, const char* spriteFile, int spriteCode, const char* caption,
                         int font, int captionCode, float x, float y, float width, float height, bool pixelHitTest) {
  // The caller gives the rectangle, so the box can be set before the parts exist; their sizes do
  // not change it.
  if (!InitBase(name, x, y, width, height)) return false;
  if (spriteFile == nullptr && caption == nullptr) {
    LogMessage("%s", m_messages.noParts);
    return false;
  }
  if (spriteFile != nullptr && !MakeSprite(name, spriteFile, x, y, kDesignWidth, kDesignHeight, false, pixelHitTest)) {
    LogMessage("%s", m_messages.partFailed);
    return false;
  }
  if (caption != nullptr && !MakeCaption(name, caption, font, x, y, HA_DEFAULT, VA_TOP, -1)) {
    LogMessage("%s", m_messages.partFailed);
    return false;
  }
  bool placed = true;
  if (m_sprite != nullptr) {
    float left = 0, top = 0;
    placed = SpriteCorner(spriteCode, x, y, width, height, m_sprite->GetWidth(), m_sprite->GetHeight(), left, top);
    if (placed) m_sprite->SetPosition(left, top);
  }
  // A sprite code that failed skips the caption's placement, so its code is not examined. Either
  // failure is logged once below and makes Create return false.
  if (m_text != nullptr && placed) {
    int hAlign = 0, vAlign = 0;
    placed = CaptionAlignment(captionCode, hAlign, vAlign);
    m_text->SetAlignment(hAlign, vAlign);
    // The caption takes the whole rectangle as its box, and the alignment places the text within
    // it.
    m_text->SetSize(width, height);
  }
  if (!placed) LogMessage("%s", m_messages.partFailed);
  return placed;
}

bool CButtonItem::Create(const std::string& name, const char* spriteFile, const char* caption, int font, float gap,
                         float x, float y, int designWidth, int designHeight, float captionOffset, int layoutMode) {
  if (spriteFile == nullptr && caption == nullptr) {
    LogMessage("%s", m_messages.noParts);
    return false;
  }
  float width = 0, height = 0;
  // Empty strings pass the null check above but make no part here; with both empty the button is
  // created with a size of 0 by 0.
  if (HasText(spriteFile)) {
    if (!MakeSprite(name, spriteFile, x, y, designWidth, designHeight, false, false)) {
      LogMessage("%s", m_messages.partFailed);
      return false;
    }
    width = m_sprite->GetWidth();
    height = m_sprite->GetHeight();
  }
  if (HasText(caption)) {
    if (!MakeCaption(name, caption, font, x, y + captionOffset, HA_DEFAULT, VA_TOP, -1)) {
      LogMessage("%s", m_messages.partFailed);
      return false;
    }
    // The gap counts towards the width: a sprite 0.1 wide, a gap of 0.02 and a caption 0.2 wide
    // give 0.32. The height is that of the taller part.
    width += m_text->GetWidth() + gap;
    height = std::max(height, m_text->GetHeight());
  }
  if (m_sprite != nullptr) {
    const float sw = m_sprite->GetWidth();
    const float sh = m_sprite->GetHeight();
    m_sprite->SetPosition(x, y + height / 2 - sh / 2);
    if (m_text != nullptr) {
      const float cw = m_text->GetWidth();
      const float ch = m_text->GetHeight();
      if (layoutMode == 3) {
        m_text->SetPosition(x + sw + gap, y + captionOffset);
      } else if (layoutMode == 4) {
        m_text->SetPosition(x + gap + (sw - cw) / 2, y + captionOffset - (sh - ch) / 2);
      } else {
        m_text->SetPosition(x + gap, y + captionOffset);
      }
    }
  } else if (m_text != nullptr) {
    // A caption alone goes exactly to (x, y); the gap and captionOffset do not shift it.
    m_text->SetPosition(x, y);
  }
  // The box comes last here because its size is known only after the parts are made.
  return InitBase(name, x, y, width, height);
}

CButtonItem2::CButtonItem2() : CButtonBase(kItemButton2, kButton2Messages) {}

bool CButtonItem2::Create(const std::string& name, float x, float y, const char* spriteFile, const char* caption,
                          int font, float captionWidth, int side, int align, float gap, bool pixelHitTest) {
  if (spriteFile == nullptr && caption == nullptr) {
    LogMessage("%s", m_messages.noParts);
    return false;
  }
  CCore* core = GetCore();
  m_side = side;
  m_align = align;
  m_gap = gap;
  // The current screen size must be stored before the sprite is made: it is the sprite's design
  // size, and SpriteBox needs it to convert the sprite's fractions later.
  m_spriteScreenWidth = core->GetScreenWidth();
  m_spriteScreenHeight = core->GetScreenHeight();
  if (spriteFile != nullptr &&
      !MakeSprite(name, spriteFile, x, y, m_spriteScreenWidth, m_spriteScreenHeight, true, pixelHitTest)) {
    LogMessage("%s", m_messages.partFailed);
    return false;
  }
  const Box sprite = SpriteBox();
  if (caption != nullptr) {
    const float cx = m_sprite != nullptr ? sprite.x : x;
    const float cy = m_sprite != nullptr ? sprite.y : y;
    if (!MakeCaption(name, caption, font, cx, cy, HA_LEFT, VA_TOP, captionWidth)) {
      LogMessage("%s", m_messages.partFailed);
      return false;
    }
  }
  // With no sprite there must be a caption, as the check at the top refused a button with neither.
  if (m_sprite == nullptr) return InitBase(name, x, y, m_text->GetWidth(), m_text->GetHeight());
  if (m_text == nullptr) return InitBase(name, sprite.x, sprite.y, sprite.width, sprite.height);
  const Box whole = PlaceCaption(sprite);
  return InitBase(name, whole.x, whole.y, whole.width, whole.height);
}

// The sprite's box around its reference point, in fractions of the screen
// the game shows now: the sprite keeps its pixel size on every screen.
CButtonItem2::Box CButtonItem2::SpriteBox() const {
  if (m_sprite == nullptr) return {};
  CCore* core = GetCore();
  // A sprite read as 0.1 wide on a screen of 800 covers 80 pixels; on a screen of 1600 its box is
  // 0.1 * 800 / 1600 = 0.05 wide. While the screen is unchanged the factor is 1.
  const float width = m_sprite->GetWidth() * float(m_spriteScreenWidth) / float(core->GetScreenWidth());
  const float height = m_sprite->GetHeight() * float(m_spriteScreenHeight) / float(core->GetScreenHeight());
  return {m_sprite->GetX() - width / 2, m_sprite->GetY() - height / 2, width, height};
}

// Puts the caption on its side of the sprite; the box of both.
CButtonItem2::Box CButtonItem2::PlaceCaption(const Box& sprite) {
  const float sx = sprite.x, sy = sprite.y, sw = sprite.width, sh = sprite.height;
  const float cw = m_text->GetWidth();
  const float ch = m_text->GetHeight();
  // Aligns a size within a length: for a sprite from 0.4, 0.1 high, and a caption 0.04 high, align
  // 0 gives 0.43, align 2 gives 0.46 and any other value gives 0.4.
  const auto across = [&](float start, float length, float size) {
    return m_align == 0 ? start + (length - size) / 2 : m_align == 2 ? start + length - size : start;
  };
  float cx = m_text->GetX(), cy = m_text->GetY();
  float width = -1, height = -1;
  switch (m_side) {
    case 0:
    case 1:
      cx = m_side == 0 ? sx + sw + m_gap : sx - cw - m_gap;
      cy = across(sy, sh, ch);
      width = sw + cw, height = std::max(sh, ch);
      break;
    case 2:
    case 3:
      cy = m_side == 2 ? sy - ch - m_gap : sy + sh + m_gap;
      cx = across(sx, sw, cw);
      width = std::max(sw, cw), height = sh + ch;
      break;
    case 4:
      // Over the sprite the caption is centred both ways; the alignment and the gap play no part.
      cx = sx + (sw - cw) / 2, cy = sy + (sh - ch) / 2;
      width = std::max(sw, cw), height = std::max(sh, ch);
      break;
    default: break;
  }
  m_text->SetPosition(cx, cy);
  // A caption to the left or above starts before the sprite, so the smaller coordinate is the
  // corner: a sprite at 0.5 with a caption 0.2 wide and a gap of 0.01 gives 0.29.
  return {std::min(sx, cx), std::min(sy, cy), width, height};
}

// After a display reset the screen may have another size: the caption, fitted
// to its text again, goes back to its place beside the sprite, and the
// button's box follows, so that the whole caption shows and the whole sprite
// takes the clicks.
void CButtonItem2::Refresh() {
  // The parts refresh first, since PlaceCaption works from the caption's new size.
  CButtonBase::Refresh();
  if (m_sprite == nullptr || m_text == nullptr) return;
  const Box whole = PlaceCaption(SpriteBox());
  // Calls the CItem version on purpose: the button's own SetPosition would also shift the sprite
  // and the caption, which are already in place.
  CItem::SetPosition(whole.x, whole.y);
  CItem::SetSize(whole.width, whole.height);
}
