/*
 * Shows one frame of a sprite at a screen position and turns time and the mouse into frame steps
 * and script calls. Update advances the frame, fits the item's box to it and then, for an item
 * with a script to notify, tests the cursor; OnPaint only draws the result. Positions are kept as
 * fractions of the screen and turned into pixels when needed, while frame sizes are divided by the
 * design size. The item deletes its sprite unless m_shared is set; PreRefresh and Refresh drop and
 * reload it.
 */
#include "scene/SprItem.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "display/Surface.h"
#include "script/ScriptManager.h"

namespace {

int ScreenWidth() { return GetCore()->GetScreenWidth(); }
int ScreenHeight() { return GetCore()->GetScreenHeight(); }

// The added half makes the cut to int round to the nearest pixel: 800 * 0.3333 is 266.64 and gives
// 267.
int ToPixels(int screenSize, float fraction) { return int(float(screenSize) * fraction + 0.5f); }

float Fraction(int pixels, int size) { return size > 0 ? float(pixels) / float(size) : 0.0f; }

}  // namespace

CSprItem::~CSprItem() { CSprItem::Release(); }

void CSprItem::DropSprite() {
  if (!m_shared) delete m_sprite;
  m_sprite = nullptr;
}

void CSprItem::Release() {
  DropSprite();
  CItem::Release();
}

int CSprItem::PixelX() const { return ToPixels(ScreenWidth(), m_x); }
int CSprItem::PixelY() const { return ToPixels(ScreenHeight(), m_y); }

bool CSprItem::Create(const std::string& name, const std::string& spriteFile, int framePeriod, float x, float y,
                      int designWidth, int designHeight, bool, bool exportCoordinates) {
  // Release reads m_shared to decide whether to delete the sprite, so the flag is cleared only
  // afterwards; the other order would make a clone delete its owner's sprite.
  Release();
  m_shared = false;
  m_sprite = new (std::nothrow) CSprite;
  if (m_sprite == nullptr) return false;
  if (!m_sprite->Load(spriteFile.c_str())) {
    LogMessage("Erreur( CSprItem \\ Create ) : Erreur creation sprite !");
    return false;
  }
  m_fileName = spriteFile;
  m_designWidth = designWidth;
  m_designHeight = designHeight;
  const SprSize first = FrameSize(0);
  m_frame = 0;
  m_frameCount = m_sprite->GetFrameCount();
  m_exportCoordinates = exportCoordinates;
  const bool animates = framePeriod >= 1 && m_frameCount >= 2;
  m_framePeriod = animates ? framePeriod : 0;
  // -1 marks a timer not yet started: the first StepFrames call loads the whole period, however
  // much time has passed.
  m_frameTimer = animates ? -1 : 0;
  m_animating = animates;
  if (!CItem::Init(name, x, y, Fraction(first.width, designWidth), Fraction(first.height, designHeight))) {
    LogMessage("Erreur( CSprItem \\ Create ) : Erreur appel createur de base !");
    return false;
  }
  if (m_exportCoordinates) FitBoxToFrame();
  return true;
}

CSprItem* CSprItem::Clone(const std::string& name, float x, float y) const {
  auto* copy = new (std::nothrow) CSprItem;
  if (copy == nullptr) {
    LogMessage("Erreur( CSprItem \\ Create ) : Erreur allocation sprite !");
    return nullptr;
  }
  copy->m_x = x;
  copy->m_y = y;
  copy->m_width = m_width;
  copy->m_height = m_height;
  copy->m_frameTimer = m_frameTimer;
  copy->m_animating = m_animating;
  copy->m_frame = m_frame;
  copy->m_framePeriod = m_framePeriod;
  copy->m_name = name;
  copy->m_frameCount = m_frameCount;
  copy->m_lastUpdateTime = m_lastUpdateTime;
  copy->m_sprite = m_sprite;
  copy->m_shared = true;
  copy->m_left = m_left;
  copy->m_right = m_right;
  copy->m_top = m_top;
  copy->m_bottom = m_bottom;
  copy->m_visible = m_visible;
  copy->m_notify = m_notify;
  copy->m_scriptHandle = m_scriptHandle;
  copy->m_notifyData = m_notifyData;
  copy->m_updateDelta = m_updateDelta;
  copy->m_designWidth = m_designWidth;
  copy->m_designHeight = m_designHeight;
  copy->m_fileName = m_fileName;
  copy->hovered = hovered;
  copy->m_exportCoordinates = m_exportCoordinates;
  copy->m_drawSurface = m_drawSurface;
  copy->reversed = reversed;
  copy->SetPosition(x, y);
  return copy;
}

void CSprItem::OnPaint() {
  if (!m_visible || m_sprite == nullptr || m_drawSurface == nullptr) return;
  m_sprite->Draw(*m_drawSurface, PixelX(), PixelY(), m_frame, false);
}

int CSprItem::Update(int gameTimeMs) {
  const int previous = CItem::Update(gameTimeMs);
  // The frame steps first, so that the box and the hover test below go by the frame that will be
  // painted.
  if (m_animating) StepFrames();
  FitBoxToFrame();
  if (m_scriptHandle != -1 && m_notify) NotifyHover();
  return previous;
}

// Counts the frames that pass in one go, so that a long pause costs no more
// than a short one.
void CSprItem::StepFrames() {
  if (m_framePeriod <= 0 || m_frameCount <= 0) return;
  m_frameTimer = m_frameTimer == -1 ? m_framePeriod : m_frameTimer - m_updateDelta;
  if (m_frameTimer > 0) return;
  // With a period of 100, 30 left and 250 ms passed, the timer stands at -220: 3 steps are due and
  // 80 remain. It ends between 1 and the period, so counting never leaves the -1 that means not
  // started.
  const int64_t steps = (-int64_t(m_frameTimer)) / m_framePeriod + 1;
  m_frameTimer = int(m_frameTimer + steps * m_framePeriod);
  const int64_t last = m_frameCount - 1;
  int64_t frame = m_frame;
  if (looping) {
    // The second remainder brings backward steps into range: frame 1 of 4 going back 6 gives -5,
    // then -1, then 3.
    frame = ((frame + (reversed ? -steps : steps)) % m_frameCount + m_frameCount) % m_frameCount;
  } else {
    frame = reversed ? std::max<int64_t>(frame - steps, 0) : std::min(frame + steps, last);
  }
  m_frame = int(frame);
}

bool CSprItem::GetFrameRect(SprZone& zone) const {
  return m_sprite != nullptr && m_drawSurface != nullptr &&
         m_sprite->GetZone(*m_drawSurface, PixelX(), PixelY(), m_frame, zone);
}

// The zone comes in design pixels from the hardware path; it is scaled to
// the screen before it becomes fractions of the screen.
void CSprItem::FitBoxToFrame() {
  SprZone zone{};
  // Without a zone the box keeps its last values.
  if (!GetFrameRect(zone)) return;
  zone = m_sprite->ToScreenPixels(zone);
  m_left = Fraction(zone.x, ScreenWidth());
  m_right = m_left + Fraction(zone.width, ScreenWidth());
  m_top = Fraction(zone.y, ScreenHeight());
  m_bottom = m_top + Fraction(zone.height, ScreenHeight());
}

// Hovering is reported at every update, leaving only once, while hovered is still set from before.
// A click is the update in which the button goes down, not the time it is held.
void CSprItem::NotifyHover() {
  CCore* core = GetCore();
  CScriptManager* scripts = core->GetScriptManager();
  const float x = Fraction(MousePosition.x, ScreenWidth());
  const float y = Fraction(MousePosition.y, ScreenHeight());
  if (HitTest(x, y)) {
    hovered = true;
    const bool click = core->m_leftButton && !core->m_previousLeftButton;
    if (scripts != nullptr) scripts->SpriteNotifyScript(m_scriptHandle, m_name.c_str(), true, click);
    // One click acts once: no other item sees it.
    core->m_leftButton = false;
  } else if (hovered) {
    if (scripts != nullptr) scripts->SpriteNotifyScript(m_scriptHandle, m_name.c_str(), false, false);
    hovered = false;
  }
}

bool CSprItem::HitTest(float x, float y) {
  if (!CItem::HitTest(x, y) || m_sprite == nullptr) return false;
  if (!pixelHitTest) return true;
  // The point has passed the box test; its fractions go back to pixels to test the frame itself at
  // the position where OnPaint draws it.
  return m_sprite->HitTest(m_drawSurface, ToPixels(ScreenWidth(), x), ToPixels(ScreenHeight(), y), PixelX(), PixelY(),
                           m_frame);
}

void CSprItem::SetPosition(float x, float y) {
  CItem::SetPosition(x, y);
  if (m_exportCoordinates) FitBoxToFrame();
}

SprSize CSprItem::FrameSize(int frame) const {
  SprSize size{};
  if (m_sprite != nullptr) m_sprite->GetFrameSize(frame, size.width, size.height);
  return size;
}

// Width and height are found separately and can come from different frames: 40 x 10 and 20 x 30
// give 40 x 30.
SprSize CSprItem::LargestFrameSize() const {
  SprSize largest{};
  for (int frame = 0; m_sprite != nullptr && frame < m_sprite->GetFrameCount(); ++frame) {
    const SprSize size = FrameSize(frame);
    largest.width = std::max(largest.width, size.width);
    largest.height = std::max(largest.height, size.height);
  }
  return largest;
}

float CSprItem::GetWidth() const { return Fraction(FrameSize(m_frame).width, m_designWidth); }
float CSprItem::GetHeight() const { return Fraction(FrameSize(m_frame).height, m_designHeight); }
float CSprItem::GetMaxWidth() const { return Fraction(LargestFrameSize().width, m_designWidth); }
float CSprItem::GetMaxHeight() const { return Fraction(LargestFrameSize().height, m_designHeight); }

// Once an owner has run this, its clones still point to the deleted sprite, so all items sharing
// it must run it before one of them is used again.
void CSprItem::PreRefresh() { DropSprite(); }

// Sprite data prepared for textures depends on the screen depth, so every
// item loads its own copy again; a clone no longer shares its owner's.
void CSprItem::Refresh() {
  if (m_sprite != nullptr) return;
  if (m_shared) {
    LogMessage("Une instance n'a pas pu être refreshed correctement : recreation...");
    m_shared = false;
  }
  m_sprite = new (std::nothrow) CSprite;
  if (m_sprite == nullptr) {
    LogMessage("Erreur( CSprItem \\ Refresh ) : Erreur allocation sprite !");
    return;
  }
  // After a failed load the sprite object stays in place but has no frames, so drawing and zone
  // requests do nothing.
  if (!m_sprite->Load(m_fileName.c_str())) LogMessage("Erreur( CSprItem \\ Refresh ) : Erreur creation sprite !");
}

void CSprItem::Animate(bool on) {
  // Frame and timer are kept, so a paused animation goes on where it stopped.
  if (m_framePeriod != 0) m_animating = on;
}

void CSprItem::SetOpacity(int level) {
  // The level is stored in the sprite, so it changes for every item sharing it.
  if (m_sprite != nullptr) m_sprite->SetTransparency(level);
}

void CSprItem::UseExportCoordinate(bool use) {
  if (m_sprite == nullptr) {
    LogMessage("Erreur( CSprItem \\ UseExportCoordinate ) : Erreur pointeur sprite invalide !");
    return;
  }
  if (!use) m_sprite->ClearExportOffsets();
}

void CSprItem::SetFrame(int frame) {
  // The timer is left alone: in a running animation the new frame shows only for what remains of
  // the current period.
  if (frame >= 0 && frame < m_frameCount) m_frame = frame;
}
