/*
 * Runs the menu screen around the page that its script builds: intro movies, music, the opening of
 * the buttons, the volume drag, idle animations and the events sent to the script. Update works
 * through the movie count first, then calls UpdateOpening until m_ready is set and UpdateReady
 * from then on; Notify drops mouse events until that flag is up. The opening and the depth
 * button's animation share m_countdown, m_lastTime and m_openingPlayed, and m_ready keeps them
 * from running together. Create takes the sounds, cursor and volumes that End gives back.
 */
#include "game/Menus.h"

#include <algorithm>
#include <cstdio>

#include "base/Point.h"
#include "base/Rect.h"
#include "base/ScanCodes.h"
#include "core/Core.h"
#include "game/GameModule.h"
#include "display/DirectDrawWindow.h"
#include "display/Draw.h"
#include "display/InputDispatch.h"
#include "game/GameCore.h"
#include "platform/system/Time.h"
#include "scene/ButtonItem.h"
#include "scene/ListBoxItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundStartup.h"

namespace {

const ModuleRow kMenusRow{"Menus", "scp\\Menus.scp", "scp\\MenusInterface.scp",
                          /*designSized=*/false, /*currentBeforeCreate=*/false, /*clearsScreen=*/true,
                          /*forwardsDisplayHooks=*/true};

constexpr int kOpenTransition = 25;
constexpr int kCloseTransition = 15;
constexpr uint32_t kClosingWaitMs = 150;
constexpr int kLeftButton = 1;
constexpr uint32_t kVersionColour = 0xFF808080u;
// Indexed by the intro count less one, so they play from last to first: a count of 2 queues
// tac.zvf, then 1 queues ombrel.zvf.
const char* const kIntroMovies[] = {"vid\\ombrel.zvf", "vid\\tac.zvf"};
const char* const kAnimals[] = {"Papillon", "Spider", "Lezard"};
// {first frame, end frame} of each of the monkey's segments.
constexpr int kMonkeySegments[5][2] = {{0, 142}, {143, 228}, {229, 309}, {310, 434}, {435, 520}};
constexpr int kAnimalChance = 300;

// Null when the core is not a CGameCore, so callers test it before they touch profiles or movies.
CGameCore* Game() { return dynamic_cast<CGameCore*>(GetCore()); }

// Above 0 while movies are left to queue, 0 for one last pass, -1 when finished; a core that is no
// CGameCore counts as finished.
int IntroVideos() {
  const CGameCore* game = Game();
  return game != nullptr ? game->GetIntroVideos() : -1;
}

float ScriptNumber(const char* name) {
  float value = 0;
  if (CScriptManager* scripts = GetCore()->GetScriptManager()) GetScriptGlobalNumber(*scripts, name, value);
  return value;
}

void SetOutsideVolumes(float volume) {
  GetCore()->SetVolumeAmbient(volume);
  GetCore()->SetVolumeSfx3d(volume);
}

}  // namespace

CMenus::CMenus() : CScreenModule(kMenusRow) {}

// Places the item anew at each draw. An item larger than its widget starts at the widget's edge,
// not before it: in a width of 0.4, an item of 0.3 is offset by 0.05 and one of 0.5 by 0. The
// left-edge flag replaces x alone; the vertical offset still applies.
void CMenuItemWidget::Draw() {
  if (!m_visible || m_item == nullptr) return;
  const int kind = m_item->GetKind();
  const bool byMiddle = kind == kItemSprite || kind == kItemButton;
  const float dx = std::max(0.0f, byMiddle ? m_width / 2 : (m_width - m_item->GetWidth()) / 2);
  const float dy = std::max(0.0f, byMiddle ? m_height / 2 : (m_height - m_item->GetHeight()) / 2);
  const float x = leftEdge ? (m_name == "TVolume" ? 0.076f : 0.0f) : m_x + dx;
  m_item->SetPosition(x, m_y + dy);
  m_item->OnPaint();
}

CMenuInterface::~CMenuInterface() { CMenuInterface::End(); }

bool CMenuInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  // Set once the base Create has succeeded, because End reads it to know whether there are a
  // container, sounds and cursor state to undo.
  m_created = true;
  m_scriptManager->InitializeScript(m_scriptHandle);
  m_menu =
      GetRoot()->AddChild(std::make_unique<CWidgetContainer>("Wmenus", 0, 0, 1, 1, 0, CWidget::kNoText, true, false));
  m_menu->SetEnabled(false);
  CCore* core = GetCore();
  m_menuNumber = 1;
  m_ready = m_dragging = m_openingPlayed = false;
  m_countdown = kOpeningMs;
  m_lastTime = core->GetGameTimeMs();
  // A profile without a volume plays at full volume, as new profiles do.
  std::string volume = "100";
  // The profile holds a percentage, so "75" becomes 0.75; text that does not start with a number
  // becomes 0.
  if (CGameCore* game = Game()) game->GetProfileVar(game->GetProfileName(), "nVolume", volume);
  m_volume = static_cast<float>(std::atoi(volume.c_str())) * 0.01f;
  core->SetForcedCursor(true);
  core->ShowCursor(false);
  // The flag records that the ambient and 3D volumes were cut here, so that End raises them to 100
  // in that case alone.
  if (ScriptNumber("bInGame") == 0) {
    m_mutedOutsideGame = true;
    SetOutsideVolumes(0);
  }
  // The Escape that opened the menu is no press of the menu's own.
  m_escapeWasDown = KeyState[kScanEscape] != 0;
  m_soundManager->CreateSound("Ouverture", "WAV\\ouverturemenu.wav", 0, false, true);
  m_soundManager->CreateSound("Choix", "WAV\\choixmenu.wav", 0, false, true);
  m_soundManager->CreateSound("Retour", "WAV\\Clic_Retour.wav", 0, false, true);
  core->StartTransition(kOpenTransition);
  return true;
}

// The bar is fixed in pixels while widgets are placed in fractions of the screen: 400 pixels are
// 0.5 of a screen 800 wide, but about 0.39 of one 1024 wide.
float CMenuInterface::BarLeft() const { return float(kBarLeftPixel) / float(GetCore()->GetScreenWidth()); }

float CMenuInterface::BarLength() const { return float(kBarLengthPixels) / float(GetCore()->GetScreenWidth()); }

// Searches the direct children of the menu container and goes no deeper; gives null once End has
// cleared m_menu.
CWidget* CMenuInterface::FindMenuWidget(const std::string& name) const {
  if (m_menu == nullptr) return nullptr;
  for (CWidget* widget : m_menu->GetChildren()) {
    if (widget->GetName() == name) return widget;
  }
  return nullptr;
}

void CMenuInterface::Update(int gameTimeMs) {
  CCore* core = GetCore();
  // The pointer is held between x 400 and 595, on the line of the press, before DragVolume reads
  // it later in this update.
  if (m_dragging) {
    MousePosition.x = std::clamp(MousePosition.x, kBarLeftPixel, kBarLeftPixel + kBarLengthPixels);
    MousePosition.y = m_dragLine;
  }
  CInterface::Update(gameTimeMs);
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  if (ScriptNumber("bInGame") > 0) {
    UpdatePlaceSounds(gameTimeMs);
  }
  // Takes one step of the count per update. From 2, two updates queue a movie each, and a third,
  // at 0, queues nothing and sets -1, which lets the music, the opening and the drawing begin.
  if (CGameCore* game = Game(); game != nullptr && game->GetIntroVideos() >= 0) {
    const int count = game->GetIntroVideos();
    if (count > 0) core->QueuePlayVideo(kIntroMovies[count - 1], -1, -1, 640, 480, "");
    game->SetIntroVideos(count - 1);
    m_lastTime = core->GetGameTimeMs();
  }
  StartMusic();
  if (m_ready) {
    UpdateReady(gameTimeMs);
  } else {
    UpdateOpening(gameTimeMs);
  }
  NotifyEscape();
}

// Escape goes to the script ("Keyboard", "Esc") on its release, as the
// buttons act on theirs: the screen the menu goes back to does not take the
// key that closed it. A press during the opening counts, as the clicks do
// not, once the menu is ready.
void CMenuInterface::NotifyEscape() {
  const bool down = KeyState[kScanEscape] != 0;
  if (down && !m_escapeWasDown) m_escapePressed = true;
  m_escapeWasDown = down;
  // Returning here leaves m_escapePressed set, so a press released too early, or while another
  // interface is current, is sent at the first later update that passes this test.
  if (down || !m_escapePressed || !m_ready || GetCore()->GetCurInterface() != this) return;
  m_escapePressed = false;
  m_scriptManager->AddEvent(m_scriptHandle, "Keyboard", "Esc", nullptr, 0);
}

void CMenuInterface::StartMusic() {
  CScriptManager* scripts = GetCore()->GetScriptManager();
  CSoundManagerEx* sounds = GetCore()->GetSoundManager();
  if (IntroVideos() >= 0 || m_menuNumber != 1 || ScriptNumber("bMusiqueInterfacePlaying") != 0) return;
  if (sounds != nullptr && sounds->CreateStream("MusiqueInterface", "OGG\\M_Interface.ogg", 0, false)) {
    sounds->FadeInSound("MusiqueInterface", 2000, 0, 100, 0);
  }
  // Raised even when the stream could not be made, so that its creation is not tried again at each
  // update.
  if (scripts != nullptr) SetScriptGlobalNumber(*scripts, "bMusiqueInterfacePlaying", 1);
}

void CMenuInterface::PlayOpeningSound() {
  if (!m_openingPlayed) m_soundManager->PlaySound("Ouverture", 1, false);
  m_openingPlayed = true;
}

void CMenuInterface::UpdateOpening(int gameTimeMs) {
  // While a transition or the movies run, the countdown is put back to its full 500 ms and the
  // clock kept current, so that their duration is not taken off the buttons' opening.
  if (GetCore()->IsTransitionRunning() || IntroVideos() >= 0) {
    m_countdown = kOpeningMs;
    m_lastTime = gameTimeMs;
    return;
  }
  m_countdown -= gameTimeMs - m_lastTime;
  m_lastTime = gameTimeMs;
  PlayOpeningSound();
  // Strictly below zero: a countdown of exactly 0 still shows the last opening frame.
  const bool done = m_countdown < 0;
  if (done) {
    GetCore()->ShowCursor(true);
    m_ready = true;
  }
  for (CWidget* widget : m_menu->GetChildren()) {
    auto* button = dynamic_cast<CButtonBase*>(widget->GetItem());
    const bool twoPart = button != nullptr && button->GetKind() == kItemButton2;
    if (twoPart && !done) {
      AnimateButton(*button, false, m_countdown);
    } else if (twoPart) {
      // A disabled button keeps its disabled frame and shows its caption in
      // the disabled colour: a blank button would not say what it is for.
      CSprItem* sprite = button->GetSprItem();
      if (button->IsEnabled() && sprite != nullptr && sprite->GetFrameCount() > 0) sprite->SetFrame(0);
      if (CTxtItem* text = button->GetTxtItem()) text->SetVisible(true);
      button->Update(gameTimeMs);
    } else if (widget->GetName() == "VolumeBT" && widget->GetItem() != nullptr) {
      // The knob is not animated; it stays hidden until the captions appear.
      widget->GetItem()->SetVisible(done);
    }
  }
}

// Integer division turns the time left into a frame. At t = 250, opening gives (5500 - 2750) / 500
// = 5, hence frame 9; reversed gives -2750 / 500 + 10 = 5, hence frame 9 too. A disabled button
// still plays the reversed frames.
void CMenuInterface::AnimateButton(CButtonBase& button, bool reverse, int t) {
  CSprItem* sprite = button.GetSprItem();
  if (sprite != nullptr && (button.IsEnabled() || reverse)) {
    const int v = reverse ? (11 * t - 5500) / 500 + 10 : (5500 - 11 * t) / 500;
    // A sprite with too few frames keeps the one it has.
    if (v + 4 < sprite->GetFrameCount()) sprite->SetFrame(v + 4);
  } else if (sprite != nullptr && sprite->GetFrameCount() > 2) {
    sprite->SetFrame(2);
  }
  if (CTxtItem* text = button.GetTxtItem()) text->SetVisible(false);
}

void CMenuInterface::UpdateReady(int gameTimeMs) {
  if (m_depthState != 0) AnimateDepthButton(gameTimeMs);
  if (m_dragging) DragVolume();
  AnimateAnimals();
  AnimateMonkey();
}

// Plays the opening for the one button, reversed when m_depthState is 1 and forward when it is 2;
// 0 means idle. It relies on m_countdown and m_lastTime being set when the state is, and the sound
// is heard only if m_openingPlayed was cleared. The caption comes back after the forward run
// alone.
void CMenuInterface::AnimateDepthButton(int gameTimeMs) {
  m_countdown -= gameTimeMs - m_lastTime;
  m_lastTime = gameTimeMs;
  PlayOpeningSound();
  CWidget* widget = FindMenuWidget("B3DDepth");
  auto* button = widget != nullptr ? dynamic_cast<CButtonBase*>(widget->GetItem()) : nullptr;
  if (button == nullptr) {
    m_depthState = 0;
    return;
  }
  if (m_countdown < 0) {
    if (CTxtItem* text = button->GetTxtItem()) text->SetVisible(m_depthState == 2);
    m_depthState = 0;
  } else {
    AnimateButton(*button, m_depthState == 1, m_countdown);
  }
}

void CMenuInterface::PlaceKnob(CWidget& knob) const {
  knob.SetPosition(BarLeft() + BarLength() * m_volume, knob.GetY());
}

// The screen width cancels out, leaving (pointer x - 400) / 195: a pointer at 497 gives about
// 0.50. The clamp keeps the result from 0 to 1 whatever the pointer's place or the rounding.
void CMenuInterface::DragVolume() {
  CWidget* knob = FindMenuWidget("VolumeBT");
  const float x = static_cast<float>(MousePosition.x) / static_cast<float>(GetCore()->GetScreenWidth());
  m_volume = std::clamp((x - BarLeft()) / BarLength(), 0.0f, 1.0f);
  SetWaveOutVolume(m_volume);
  if (knob != nullptr) PlaceKnob(*knob);
}

void CMenuInterface::AnimateAnimals() {
  for (CWidget* widget : m_menu->GetChildren()) {
    auto* sprite = dynamic_cast<CSprItem*>(widget->GetItem());
    if (sprite == nullptr || sprite->looping ||
        std::none_of(std::begin(kAnimals), std::end(kAnimals),
                     [widget](const char* name) { return widget->GetName() == name; })) {
      continue;
    }
    // Tested before the random start, so a sprite of one frame, whose frame 0 is also its last,
    // stays at rest.
    if (sprite->GetFrame() == sprite->GetFrameCount() - 1) {
      sprite->Animate(false);
      sprite->SetFrame(0);
    } else if (sprite->GetFrame() == 0 && RandomInt(kAnimalChance) == 0) {
      sprite->Animate(true);
    }
  }
}

void CMenuInterface::AnimateMonkey() {
  CWidget* widget = FindMenuWidget("Singe");
  auto* sprite = widget != nullptr ? dynamic_cast<CSprItem*>(widget->GetItem()) : nullptr;
  if (sprite == nullptr || sprite->GetFrame() != kMonkeySegments[m_monkeySegment][1] - 1) return;
  // Segment 0 is the one returned to: after another segment it comes next, and after it the draw
  // may pick it again. For example, at frame 141 a draw of 2 jumps to frame 229, and at frame 308
  // the sprite goes back to frame 0.
  m_monkeySegment = m_monkeySegment != 0 ? 0 : RandomInt(5);
  const int first = kMonkeySegments[m_monkeySegment][0];
  if (first < sprite->GetFrameCount()) sprite->SetFrame(first);
}

void CMenuInterface::Draw() {
  if (IntroVideos() >= 0) return;
  CInterface::Draw();
  CDirectDrawSurface& back = CDirectDrawWindow::BackSurface;
  if (!back.IsCreated()) return;
  const auto version = GetCore()->GetGameVersion();
  char text[48];
  // The last two numbers are joined without a point: 1, 0 and 3 give "v1.03".
  std::snprintf(text, sizeof text, "v%d.%d%d", version[0], version[1], version[2]);
  back.Lock(0);
  DrawString(back, CPoint(0, GetCore()->GetScreenHeight() - 15), text, &kVersionColour);
  back.Unlock();
}

void CMenuInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  if (!m_ready || GetCore()->GetCurInterface() != this || widget == nullptr) return;
  const bool onItem = widget != m_menu && value == kLeftButton;
  // Counts a press on the bare menu too, so the item chosen is the one under the release, wherever
  // on this screen the press fell.
  if (kind == kWidgetPress && value == kLeftButton) m_leftPressed = true;
  if (kind == kWidgetPress && onItem) {
    const std::string& name = widget->GetName();
    CItem* item = widget->GetItem();
    if (name == "Retour") m_soundManager->PlaySound("Retour", 1, false);
    bool drag = false;
    if (item != nullptr && item->GetKind() == kItemButton2) {
      // "Retour" has had its own sound just above, so it is left out here to avoid playing two.
      if (name != "Retour") m_soundManager->PlaySound("Choix", 1, false);
      drag = name == "Volume";
    } else if (item != nullptr && item->GetKind() == kItemSprite && name == "VolumeBT") {
      m_soundManager->PlaySound("Choix", 1, false);
      drag = true;
    }
    if (drag) {
      m_dragging = true;
      m_dragLine = MousePosition.y;
    }
  } else if (kind == kWidgetRelease) {
    // A release whose press this screen never saw (the click that closed a
    // screen over it) chooses nothing.
    if (onItem && m_leftPressed) {
      m_scriptManager->AddEvent(m_scriptHandle, widget->GetName().c_str(), "Clic", nullptr, 0);
    }
    if (value == kLeftButton) m_leftPressed = false;
    // A release of whichever button ends the drag, not just the left one.
    m_dragging = false;
    CGameCore* game = Game();
    if (m_menuNumber == 3 && game != nullptr) {
      // Saved on each release in menu 3, dragged or not, as a rounded percentage: 0.497 becomes
      // "50".
      game->SetProfileVar(game->GetProfileName(), "nVolume", std::to_string(int(m_volume * 100 + 0.5f)));
    }
  }
}

void CMenuInterface::ReleaseLists() {
  for (CWidget* widget : m_menu->GetChildren()) {
    CItem* item = widget->GetItem();
    if (item == nullptr || item->GetKind() != kItemListBox) continue;
    // The widget lets go of the list before the core deletes it; otherwise it would be left
    // holding a deleted item.
    widget->TakeItem();
    GetCore()->DeleteItem(item);
  }
}

// The destructor calls this again after an explicit End, and m_created keeps the second call from
// touching the container. The lists must go first, since ReleaseLists walks m_menu, which is
// destroyed and cleared right after.
void CMenuInterface::End() {
  if (m_created) {
    m_created = false;
    // The last click's sound is heard before the screen goes.
    plat::Sleep(kClosingWaitMs);
    ReleaseLists();
    GetRoot()->RemoveChild(m_menu).reset();
    m_menu = nullptr;
    for (const char* sound : {"Ouverture", "Choix", "Retour"}) m_soundManager->DestroySound(sound);
    if (m_mutedOutsideGame) SetOutsideVolumes(100);
    CInterface::End();
    CCore* core = GetCore();
    core->ReleaseCursor();
    core->SetForcedCursor(false);
    core->StartTransition(kCloseTransition);
    return;
  }
  CInterface::End();
}
