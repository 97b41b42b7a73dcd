/*
 * Carries the frame loop that puzzle screens share, leaving the rules to virtual hooks. Create
 * builds the background, sprites and sounds from the layout, borrows the main interface's bar and
 * then calls Start. Each Update reads the mouse once, blinks the indicator, lets Play act on the
 * mouse and asks IsWon whether to start the win sequence, which leads to a timed stop. End undoes
 * the set-up in the order the layout chooses and reports EndValue to the scene's script.
 */
#include "game/PuzzleInterface.h"

#include <algorithm>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "game/GameModule.h"
#include "game/MainInterfaceWidgets.h"
#include "panorama/WarpItem.h"
#include "platform/system/Time.h"
#include "scene/JpegItem.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

constexpr int kRootItemAlignment = 16;
constexpr int kEffectsChannel = 0;
constexpr int kModuleTransition = 25;
// Where the bonus counter stands while a won puzzle shows it: (888, 11) of
// a 1024 x 768 screen.
constexpr float kBonusX = 0.8671875f;
constexpr float kBonusY = 0.014322917f;
constexpr int kBonusShownMs = 2000;

}  // namespace

// The layout is kept by reference and read again during End, so it must outlive the interface.
CPuzzleInterface::CPuzzleInterface(int width, int height, CMainInterface* main, const PuzzleScreenLayout& layout)
    : CModuleInterface(width, height, main), m_layout(layout) {}

CPuzzleInterface::~CPuzzleInterface() { CPuzzleInterface::End(); }

uint32_t CPuzzleInterface::Now() const { return plat::TimeMilliseconds(); }

bool CPuzzleInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  BuildItems();
  if (m_pMainInterface != nullptr) {
    BorrowBar();
    m_pMainInterface->DisplayBackToGame(false);
    m_pMainInterface->DisplayBackToGame(true);
    if (CWidget* back = m_pMainInterface->FindWidget("BackToGame"); back != nullptr && m_layout.showsBackButton) {
      back->SetVisible(true);
    }
    if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
  }
  m_bSolved = false;
  m_bInputLock = true;
  m_bBlinking = true;
  m_bIndicatorVisible = true;
  m_uBlinkStart = m_uLastToggle = Now();
  m_nMoves = 0;
  m_built = true;
  // Runs after the shared state is set, so a derived screen can override that state here.
  Start();
  CWarpItem::SuspendMouseScroll();
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CPuzzleInterface::BuildItems() {
  CCore* core = GetCore();
  if (std::unique_ptr<CJpegItem> background =
          MakeItem<CJpegItem>("JpgJournal", m_layout.background, core->GetWindow(), 0, 0)) {
    background->SetVisible(true);
    GetRoot()->SetItem(std::move(background));
    GetRoot()->SetAlignment(kRootItemAlignment);
  }
  for (const PuzzleScreenLayout::Sprite& entry : m_layout.sprites) {
    std::unique_ptr<CSprItem> sprite =
        MakeItem<CSprItem>(entry.itemName, entry.file, 0, 0, 0, GetWidth(), GetHeight(), false, true);
    if (sprite != nullptr) {
      sprite->SetVisible(true);
      // The core's item list owns it from here on.
      core->AddItem(sprite.get());
    }
    // A sprite that could not be made still takes its entry, as null, so that an index into
    // m_sprites stays an index into the layout.
    m_sprites.push_back(sprite.release());
  }
  for (const PuzzleScreenLayout::Sound& sound : m_layout.sounds) {
    m_soundManager->CreateSound(sound.name, sound.file, kEffectsChannel, false, true);
  }
}

void CPuzzleInterface::UpdateShared(int gameTimeMs) {
  CInterface::Update(gameTimeMs);
  if (m_pMainInterface != nullptr) {
    m_pMainInterface->AnimateBackToGame();
    m_pMainInterface->UpdateBonusCounter();
  }
  UpdatePlaceSounds(gameTimeMs);
}

PuzzleLatch CPuzzleInterface::ReadLatch() const {
  const CCore* core = GetCore();
  PuzzleLatch latch;
  latch.px = MousePosition.x;
  latch.py = MousePosition.y;
  latch.x = static_cast<float>(latch.px) / static_cast<float>(core->GetScreenWidth());
  latch.y = static_cast<float>(latch.py) / static_cast<float>(core->GetScreenHeight());
  latch.down = core->m_leftButton;
  latch.wasDown = core->m_previousLeftButton;
  return latch;
}

// The unsigned differences stay right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 0x20, or 32
// ms. The opening blink ends with the indicator shown; a solved puzzle goes on blinking.
void CPuzzleInterface::Blink(uint32_t now) {
  if (!m_bBlinking) return;
  if (now - m_uLastToggle > kBlinkPeriodMs) {
    m_uLastToggle = now;
    m_bIndicatorVisible = !m_bIndicatorVisible;
  }
  if (now - m_uBlinkStart > kOpeningBlinkMs && !m_bSolved) {
    m_bBlinking = false;
    m_bIndicatorVisible = true;
  }
}

void CPuzzleInterface::Update(int gameTimeMs) {
  if (!m_built) return;
  UpdateShared(gameTimeMs);
  const PuzzleLatch latch = ReadLatch();
  const uint32_t now = Now();
  Blink(now);
  // Must stay ahead of Win, which reads the clock again: m_uBlinkStart can then be later than
  // `now`, and the unsigned difference would wrap to a huge value and stop the puzzle at once.
  if (m_bSolved && now - m_uBlinkStart > kStopAfterWinMs) StopOnce();
  int cursor = kArrowCursor;
  if (!m_bSolved && !m_bInputLock) cursor = Play(latch);
  // Tested after Play, so a winning move counts in its own frame. Bonus is worked out before Win
  // takes the minimum off the move count.
  if (!m_bSolved && IsWon()) Win(Bonus());
  // Unlocks for the next frame, not this one. If the screen opens with the button held, the
  // release frame still has wasDown set and stays locked, so Play never sees that release as a
  // click.
  if (!latch.wasDown) m_bInputLock = false;
  GetCore()->SetCursor(cursor);
}

void CPuzzleInterface::Win(int bonus) {
  const uint32_t now = Now();
  m_bSolved = true;
  m_bBlinking = true;
  m_uLastToggle = now;
  m_nMoves -= MinimumMoves();
  if (m_pMainInterface != nullptr) {
    if (CWidget* counter = m_pMainInterface->FindWidget("Bonus")) counter->SetPosition(kBonusX, kBonusY);
    m_pMainInterface->AddBonus(bonus, kBonusShownMs);
  }
  m_uBlinkStart = now;
  PlaySound("Gagne");
}

void CPuzzleInterface::StopOnce() {
  // The flag is not cleared again, so the stop is asked for once although the time test in Update
  // stays true.
  if (m_stopAsked) return;
  m_stopAsked = true;
  GetCore()->StopPuzzle();
}

void CPuzzleInterface::PlaySound(const char* name) {
  if (m_soundManager != nullptr) m_soundManager->PlaySound(name, 1, false);
}

void CPuzzleInterface::PlayRandomSound(const char* const (&names)[3]) {
  // The generator's largest value gives 3: it plays the last sound.
  PlaySound(names[std::min(RandomInt(3), 2)]);
}

// The stored pointer is compared with the core's list before it is handed out, as its sprite may
// be gone. Ask again on each use instead of keeping the result.
CSprItem* CPuzzleInterface::Sprite(size_t index) const {
  if (index >= m_sprites.size() || m_sprites[index] == nullptr) return nullptr;
  const std::vector<CItem*>& items = GetCore()->GetItems();
  return std::find(items.begin(), items.end(), m_sprites[index]) != items.end() ? m_sprites[index] : nullptr;
}

void CPuzzleInterface::Place(CSprItem* sprite, int frame, int px, int py) const {
  if (sprite == nullptr) return;
  sprite->SetFrame(frame);
  sprite->SetPosition(static_cast<float>(px) / static_cast<float>(GetCore()->GetScreenWidth()),
                      static_cast<float>(py) / static_cast<float>(GetCore()->GetScreenHeight()));
}

void CPuzzleInterface::Paint(CSprItem* sprite, int frame, int px, int py) const {
  if (sprite == nullptr) return;
  Place(sprite, frame, px, py);
  sprite->OnPaint();
}

// Leaves the sprite moved and its frame changed. One sprite can thus stand for many places, but it
// must be placed again before it is painted.
bool CPuzzleInterface::HitAt(CSprItem* sprite, int frame, int px, int py, const PuzzleLatch& latch) const {
  if (sprite == nullptr) return false;
  Place(sprite, frame, px, py);
  return sprite->HitTest(latch.x, latch.y);
}

void CPuzzleInterface::Draw() {
  CInterface::Draw();
  if (m_built) DrawPuzzle();
}

void CPuzzleInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  const bool back = m_pMainInterface != nullptr && widget == m_pMainInterface->FindWidget("BackToGame");
  if (kind == kWidgetPress && back && m_pMainInterface != nullptr) m_pMainInterface->PlayBackSound();
  if (kind == kWidgetRelease && value == 1 && widget != nullptr && m_scriptManager != nullptr) {
    m_scriptManager->AddEvent(m_scriptHandle, widget->GetName().c_str(), m_bSolved ? "Clic_Win" : "Clic", nullptr, 0);
  }
}

void CPuzzleInterface::End() {
  if (m_tornDown || !m_built) {
    CModuleInterface::End();
    return;
  }
  // Set before the work starts, so a nested or later End takes the short path above and nothing is
  // given back or reported twice.
  m_tornDown = true;
  // In all three orders the bar goes back before the script is told and before the base End.
  switch (m_layout.teardown) {
    case PuzzleScreenLayout::Teardown::kSoundsFirst:
      DestroySounds();
      GiveBarBack();
      NotifyEnd();
      CModuleInterface::End();
      break;
    case PuzzleScreenLayout::Teardown::kNotifyAfterDetach:
      GiveBarBack();
      NotifyEnd();
      DestroySounds();
      CModuleInterface::End();
      break;
    case PuzzleScreenLayout::Teardown::kNotifyAfterEnd:
      GiveBarBack();
      DestroySounds();
      CModuleInterface::End();
      NotifyEnd();
      break;
  }
  DeleteSprites();
  CCore* core = GetCore();
  core->CenterMouse();
  CWarpItem::ResumeMouseScroll();
  core->StartTransition(kModuleTransition);
}

void CPuzzleInterface::DestroySounds() {
  if (m_soundManager == nullptr) return;
  for (const PuzzleScreenLayout::Sound& sound : m_layout.sounds) m_soundManager->DestroySound(sound.name);
}

// EndValue is virtual: when End first runs from this class's destructor, the version here answers,
// not a derived one.
void CPuzzleInterface::NotifyEnd() {
  CCore* core = GetCore();
  const CScene* scene = core->GetCurScenePtr();
  if (scene == nullptr || core->GetScriptManager() == nullptr) return;
  core->GetScriptManager()->ActionNotifyScript(scene->GetScriptHandle(), m_layout.moduleName, "EndPuzzle", nullptr,
                                               EndValue());
}

void CPuzzleInterface::DeleteSprites() {
  for (CSprItem*& sprite : m_sprites) {
    // The core owns the items it lists; one it no longer lists is gone already.
    if (sprite != nullptr) GetCore()->DeleteItem(sprite);
    sprite = nullptr;
  }
}
