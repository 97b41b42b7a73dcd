/*
 * Draws and times the main interface's widgets: text areas over a band, and a frame around an
 * object. CObjectFrameWidget::Show starts a four-second count, Update runs it down for a taken
 * object and sets the fade level, and Draw lends the object that level, paints it and puts it back
 * as it was. The object is borrowed, so Detach has to release it before the widget dies or takes
 * another. A choice text item also sizes itself to its text.
 */
#include "game/MainInterfaceWidgets.h"

#include "core/Core.h"
#include "game/MainInterface.h"
#include "scene/SprItem.h"

// ---- Text area ----

void CTextAreaWidget::Draw() {
  if (!m_visible) return;
  if (CMainInterface* main = GameMainInterface()) main->DrawTextBackground();
  CWidget::Draw();
}

void CTextAreaWidget::Update(unsigned gameTimeMs) {
  if (m_item != nullptr) m_item->Update(int(gameTimeMs));
}

// ---- Object frame ----

namespace {

constexpr int kReferenceWidth = 1024;
constexpr int kReferenceHeight = 768;
constexpr int kParticlePeriodMs = 66;
constexpr int kNoPeriod = -1;
// Taken objects of more than two frames show their third in the frame.
constexpr int kTakenFrame = 2;

// Null when the sprite cannot be created; the frame then goes on without it, which is why its
// users test the pointers.
std::unique_ptr<CSprItem> FrameSprite(const std::string& name, const char* file, int period) {
  std::unique_ptr<CSprItem> sprite(CSprItem::Make());
  if (!sprite->Create(name, file, period, 0, 0, kReferenceWidth, kReferenceHeight, false, false)) return nullptr;
  return sprite;
}

int OpacityOf(const CItem* item) {
  const auto* sprite = dynamic_cast<const CSprItem*>(item);
  return sprite != nullptr && sprite->GetSprite() != nullptr ? int(sprite->GetSprite()->GetTransparency())
                                                              : CObjectFrameWidget::kOpaque;
}

}  // namespace

CObjectFrameWidget::CObjectFrameWidget(const std::string& name, float x, float y, float width, float height,
                                       int layoutMode, int textId, bool resizable, bool drawFrame)
    : CWidget(name, x, y, width, height, layoutMode, textId, resizable, drawFrame),
      m_particles(FrameSprite(name + "Particules", "spr\\I_Part.spr", kParticlePeriodMs)),
      m_holdFrame(FrameSprite(name + "FondHold", "spr\\A_Cadre_objet_tenu.SPR", kNoPeriod)),
      m_takeFrame(FrameSprite(name + "FondTake", "spr\\A_prise_objet.SPR", kNoPeriod)) {}

// The base class would otherwise still hold an object that is not the frame's own.
CObjectFrameWidget::~CObjectFrameWidget() { Detach(); }

void CObjectFrameWidget::Detach() {
  TakeItem();
  m_alignment = kDefaultAlignment;
}

void CObjectFrameWidget::Show(CItem* object, bool held) {
  Detach();
  if (object != nullptr) SetItem(object);
  m_alignment = kDefaultAlignment;
  m_particlesOn = true;
  m_remaining = kShowMs;
  m_finished = false;
  m_heldMode = held;
  SetVisible(true);
}

void CObjectFrameWidget::Update(unsigned gameTimeMs) {
  const int now = int(gameTimeMs);
  // Without this the first step would be the whole game time: at 60000 ms it would use up the 4000
  // at once.
  if (m_lastTime == 0) m_lastTime = now;
  if (m_remaining > 0) {
    // A held object's count does not run down, so it stays until Show or Detach is called.
    if (m_heldMode) {
      m_fadeLevel = kOpaque;
      if (!m_particlesOn && m_item != nullptr) m_item->Update(m_lastTime);
    } else {
      FadeTaken(now);
    }
  } else if (!m_finished) {
    m_finished = true;
    Detach();
    m_particlesOn = false;
    m_remaining = m_lastTime = m_fadeLevel = 0;
  }
  if (m_item != nullptr) m_item->Update(now);
  m_lastTime = now;
}

void CObjectFrameWidget::FadeTaken(int now) {
  if (m_particlesOn && m_particles != nullptr) m_particles->Update(now);
  // At 0.031 a millisecond, 1000 ms make 31: 500 ms in, the level is 15, and with 250 ms left it
  // is 7. The count drops only afterwards, so the first step has level 0.
  const int elapsed = kShowMs - m_remaining;
  if (elapsed < kFadeMs) {
    m_fadeLevel = int(float(elapsed) * 0.031f);
  } else if (m_remaining < kFadeMs) {
    m_fadeLevel = int(float(m_remaining) * 0.031f);
  } else {
    m_fadeLevel = kOpaque;
  }
  m_remaining -= now - m_lastTime;
}

void CObjectFrameWidget::PlaceSprites() {
  const CCore* core = GetCore();
  const float W = float(core->GetScreenWidth()), H = float(core->GetScreenHeight());
  if (W <= 0 || H <= 0) return;
  // Positions are fractions of the screen, so the offset of 44.5 pixels (60.5 - 16 and 64.5 - 20)
  // is divided by the screen's size; a size of 0 has returned above.
  const float frameX = m_x + 60.5f / W - 16 / W, frameY = m_y + 64.5f / H - 20 / H;
  for (CSprItem* frame : {m_holdFrame.get(), m_takeFrame.get()}) {
    if (frame != nullptr) frame->SetPosition(frameX, frameY);
  }
  if (m_particles != nullptr) m_particles->SetPosition(m_x + m_width * 0.5f, m_y + m_height * 0.5f);
}

void CObjectFrameWidget::Draw() {
  if (!m_visible || m_item == nullptr) return;
  auto* sprite = dynamic_cast<CSprItem*>(m_item.get());
  const int frame = sprite != nullptr ? sprite->GetFrame() : 0;
  const int opacity = OpacityOf(m_item.get());
  // The object may be a script item that its room hides once taken: the
  // frame shows it all the same, and leaves it where and as it was.
  const float x = m_item->GetX(), y = m_item->GetY();
  const bool visible = m_item->IsVisible();
  m_item->SetVisible(true);
  if (sprite != nullptr) {
    // Index 2 is the third frame, so an object with one or two frames keeps the frame it has.
    if (!m_heldMode && sprite->GetFrameCount() > kTakenFrame) sprite->SetFrame(kTakenFrame);
    sprite->SetOpacity(m_heldMode ? kOpaque : m_fadeLevel);
  }
  if (m_particlesOn && m_particles != nullptr) m_particles->SetOpacity(m_fadeLevel);
  PlaceSprites();
  // The background goes first so that the object is painted over it.
  CSprItem* background = m_heldMode ? m_holdFrame.get() : m_takeFrame.get();
  if (background != nullptr) background->OnPaint();
  CWidget::Draw();
  m_item->SetPosition(x, y);
  m_item->SetVisible(visible);
  if (sprite != nullptr) {
    if (frame < sprite->GetFrameCount()) sprite->SetFrame(frame);
    sprite->SetOpacity(opacity);
  }
}

void CObjectFrameWidget::PreRefresh() {
  if (m_item != nullptr) m_item->PreRefresh();
  for (CSprItem* sprite : {m_particles.get(), m_holdFrame.get(), m_takeFrame.get()}) {
    if (sprite != nullptr) sprite->PreRefresh();
  }
}

void CObjectFrameWidget::Refresh() {
  if (m_item != nullptr) m_item->Refresh();
  for (CSprItem* sprite : {m_particles.get(), m_holdFrame.get(), m_takeFrame.get()}) {
    if (sprite != nullptr) sprite->Refresh();
  }
}

// ---- Choice text ----

bool CChoiceTextItem::SetChoiceText(const std::string& markedText) {
  const bool built = BuildTextLink(markedText, 3, 0);
  // A height of -1 means none was given. The text has to be laid out before it can be measured:
  // 192 pixels on a screen 768 high give 0.25.
  if (m_height == -1.0f && GetCore()->GetScreenHeight() > 0) {
    SetSize(m_width, float(GetTextHeight()) / float(GetCore()->GetScreenHeight()));
  }
  return built;
}
