// Leaving the workshop for the journal, the PDA or the menus and coming
// back, leaving it for good, its indicators (the encyclopedia alert, the
// blinking buttons, the shutter over the combination row) and the hover
// texts and clicks of its widgets.
#include <strings.h>

#include "core/Core.h"
#include "game/Atelier.h"
#include "game/GameGlobals.h"
#include "game/WorkshopStore.h"
#include "scene/ButtonItem.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"

namespace {

// Routes the workshop's widget events to their handlers, opens and returns from sub-modules, and
// keeps the indicators' pictures up to date. Widgets are recognised by the start of their name
// when their contents change, and by pointer or full name when they are fixed. Leaving for a
// module takes the bar off the screen and starts a countdown, at whose end UpdateReattach restores
// bar, gauge and carried object. The alert and the shutter are state machines advanced by repeated
// calls, so a state set in one place takes effect at the next update.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// UpdateReattach counts this down: its first call lowers it to 1 and the second does the work.
constexpr int kReattachFrames = 2;
constexpr uint32_t kBeepMs = 500;
constexpr uint32_t kAlertMs = 5001;
constexpr uint32_t kBlinkMs = 250;
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
// The start states last for one update: they set the animation going and hand over to the moving
// state, which waits for its end.
enum { kShutClosed = 0, kShutStartOpening = 5, kShutOpening = 10, kShutOpen = 20, kShutStartClosing = 25,
       kShutClosing = 30 };

// Compares the first count characters without regard to case, so a count below the prefix's length
// accepts a shorter match: "voidcaph" with 6 tests for "voidca".
bool Starts(const std::string& name, const char* prefix, size_t count) {
  return strncasecmp(name.c_str(), prefix, count) == 0;
}

bool Is(const std::string& name, const char* other) { return strcasecmp(name.c_str(), other) == 0; }

// The picture a widget shows: its sprite, or a button's own sprite, so that
// the buttons' blink lands on what is drawn.
CSprItem* SpriteOf(const CWidget* widget) {
  CItem* item = widget != nullptr ? widget->GetItem() : nullptr;
  // Buttons are tried first, since their drawn sprite lies inside them; any other item that is not
  // a sprite gives null.
  if (auto* button = dynamic_cast<CButtonBase*>(item)) return button->GetSprItem();
  return dynamic_cast<CSprItem*>(item);
}

}  // namespace

// ---- Leaving and coming back ----

void CAtelierInterface::LeaveForModule(const std::string& module) {
  if (m_main != nullptr) {
    CWidget* gauge = m_main->FindWidget("JaugeL");
    // Noted before the bar is detached, so that UpdateReattach can bring the gauge back as it was.
    m_gaugeLShown = gauge != nullptr && gauge->IsVisible();
    if (m_attached) m_main->DetachFromModuleScreen(GetRoot(), m_barState, true);
    m_attached = false;
  }
  m_reattachCountdown = kReattachFrames;
  m_moduleLeftFor = module;
  // Only the picture at the pointer goes; the object stays in the hand, and UpdateReattach shows
  // it again.
  workshop::ShowAtPointer(nullptr);
}

void CAtelierInterface::OpenJournal() {
  LeaveForModule("Journal");
  GetCore()->CreatePuzzle("Journal");
}

void CAtelierInterface::OpenPda() {
  LeaveForModule("Pda1");
  GetCore()->CreatePuzzle("Pda");
}

void CAtelierInterface::OpenMenus() {
  LeaveForModule("Menus");
  if (IsCallPending() && m_main != nullptr) m_main->SendSoundEvent("TelephoneSonne", 0);
  // Both globals are set before the menus are created, so their scripts can read them from the
  // start.
  SetScriptGlobal("bInGame", 1);
  SetScriptGlobal("nMenu", 2);
  GetCore()->CreatePuzzle("Menus");
}

// The sub-module has ended: the bar comes back onto this screen.
void CAtelierInterface::UpdateReattach() {
  // Zero means no return is pending. The test comes before the decrement, which keeps the counter
  // from going below zero.
  if (m_reattachCountdown == 0 || --m_reattachCountdown != 0) return;
  if (m_main != nullptr) m_main->Command("DisplayJaugeL", m_gaugeLShown ? "1" : "0");
  // Tested before the name is cleared below. OpenPda leaves under "Pda1", so an ordinary visit to
  // the PDA does not set off the alert.
  if (m_moduleLeftFor == "Pda2") {
    m_cursorId = kCursorNormal;
    m_inputEnabled = false;
    m_alertState = kAlertStart;
  }
  m_moduleLeftFor.clear();
  AttachBar();
  // Comes last because the branch above may have set the normal cursor, which must not win while
  // an object is carried.
  if (workshop::GetHeldSprite() != nullptr) SetDragCursor();
}

void CAtelierInterface::ExitWorkshop() {
  CCore* core = GetCore();
  CSprItem* held = workshop::GetHeldSprite();
  // The sprite is handed to the main interface before it is taken off the pointer, so the object
  // goes on being carried outside the workshop.
  if (held != nullptr && m_main != nullptr) m_main->SetDraggedItem(held);
  workshop::ShowAtPointer(nullptr);
  const std::string& name = workshop::GetHeldObject().name;
  CScene* scene = core->GetCurScenePtr();
  // The scene's script hears of a change only if the name differs from the one held on opening;
  // exchanging an object for another of the same name raises no event.
  if (name != m_heldAtOpening && scene != nullptr && core->GetScriptManager() != nullptr) {
    core->GetScriptManager()->AddEvent(scene->GetScriptHandle(), name.c_str(), "ObjectInHandChanged", nullptr, 0);
  }
  core->StopPuzzle();
}

// ---- Indicators ----

void CAtelierInterface::UpdateEncyclopediaAlert(uint32_t now) {
  CSprItem* key = SpriteOf(m_encyclopedia);
  switch (m_alertState) {
    case kAlertOff:
      if (key != nullptr) {
        key->SetFrame(0);
        key->Animate(false);
      }
      break;
    case kAlertStart:
      // From here on the hover text of the encyclopedia is 1560 instead of 1559.
      workshop::GetWorkshopState().encyclopediaAlertGiven = true;
      if (key != nullptr) {
        key->looping = true;
        key->SetFrame(0);
        key->Animate(true);
      }
      m_alertStart = now;
      // Set one interval back, so that the first beep sounds at the next update instead of half a
      // second later.
      m_alertLastSound = now - kBeepMs;
      m_alertState = kAlertBeeping;
      break;
    case kAlertBeeping:
      if (now - m_alertLastSound >= kBeepMs) {
        PlaySound("AT_AlerteEncyclo");
        m_alertLastSound = now;
      }
      if (now - m_alertStart >= kAlertMs) {
        m_alertState = kAlertDone;
        if (key != nullptr) key->Animate(false);
      }
      break;
    // Once the alert is over, the key rests on frame 1, which sets it apart from frame 0 of a key
    // that has had no alert.
    default:
      if (key != nullptr) {
        key->SetFrame(1);
        key->Animate(false);
      }
      break;
  }
}

// Compares the number of possible combinations with that of the previous call. Going from 0 to 2
// opens the shutter and from 1 to 0 closes it, while 2 to 1 changes nothing.
void CAtelierInterface::UpdateShutter() {
  CCombiTable* table = Table();
  int open = 0;
  for (int32_t id = table != nullptr ? table->GetFirstCombinationId() : -1; id != -1;
       id = table->GetNextCombinationId(id)) {
    ++open;
  }
  if (open == 0 && m_previousOpenCount > 0) m_shutterState = kShutStartClosing;
  if (open > 0 && m_previousOpenCount == 0) m_shutterState = kShutStartOpening;
  // Stored before the sprite is looked for, so changes are noticed even without a picture; the
  // start state then waits until there is one.
  m_previousOpenCount = open;
  CSprItem* shutter = SpriteOf(m_shutter);
  if (shutter == nullptr) return;
  const int last = shutter->GetFrameCount() - 1;
  switch (m_shutterState) {
    case kShutStartOpening:
      shutter->reversed = false;
      shutter->looping = false;
      shutter->SetFrame(0);
      shutter->Animate(true);
      PlaySound("AT_OuvreZone");
      m_shutterState = kShutOpening;
      break;
    case kShutOpening:
    case kShutOpen:
      // Also ends when the animation has stopped short of the last frame. The open state passes
      // through here on each call, which holds the shutter on that frame.
      if (m_shutterState == kShutOpen || shutter->GetFrame() >= last || !shutter->IsAnimating()) {
        shutter->SetFrame(last);
        shutter->Animate(false);
        m_shutterState = kShutOpen;
      }
      break;
    case kShutStartClosing:
      // Closing plays the opening animation backwards, hence the start on the last frame and the
      // end at frame 0.
      shutter->reversed = true;
      shutter->looping = false;
      shutter->SetFrame(last);
      shutter->Animate(true);
      PlaySound("AT_FermeZone");
      m_shutterState = kShutClosing;
      break;
    case kShutClosing:
      if (shutter->GetFrame() <= 0 || !shutter->IsAnimating()) {
        shutter->Animate(false);
        shutter->SetFrame(0);
        m_shutterState = kShutClosed;
      }
      break;
    default:
      shutter->SetFrame(0);
      shutter->Animate(false);
      break;
  }
}

// The caller keeps time and frame for each button, so several can blink independently.
void CAtelierInterface::Blink(CWidget* button, uint32_t& time, int& frame, uint32_t now) {
  // Unsigned subtraction keeps the interval right even when the millisecond count wraps round to
  // zero.
  if (now - time > kBlinkMs) {
    // Swaps 0 and 1, so frame must start as one of these.
    frame = 1 - frame;
    time = now;
  }
  if (CSprItem* sprite = SpriteOf(button)) sprite->SetFrame(frame);
}

// ---- Hover texts and clicks ----

void CAtelierInterface::OnEnter(CWidget* widget) {
  const std::string& name = widget->GetName();
  // While an object is held the cursor is left alone throughout, so that the carrying cursor
  // survives passing over other widgets.
  const bool holding = workshop::GetHeldSprite() != nullptr;
  if (Starts(name, "objinv", 6)) {
    if (!holding) m_cursorId = kCursorOverObject;
    CSprItem* sprite = SpriteOf(widget);
    // Frame 2 is the highlight, used only if the sprite has that many frames; OnLeave goes back to
    // frame 0.
    if (sprite != nullptr && sprite->GetFrameCount() > 2) sprite->SetFrame(2);
  } else if (Starts(name, "voidinv", 7)) {
  } else if (Starts(name, "objcmb", 6) || Starts(name, "knowncmb", 7) || Starts(name, "unknowncmb", 10)) {
    workshop::ShowTextById(80, kWhite);
    if (!holding) m_cursorId = Starts(name, "objcmb", 6) ? kCursorOverObject : kCursorNormal;
  } else if (Starts(name, "objdecmb", 8) || Starts(name, "knowndecmb", 9)) {
    // Cuts the object out of the name: "knowndecmb(key 2)" gives "key 2)" and then "key". Without
    // a bracket, npos + 1 is 0 and the search starts at the beginning of the name.
    std::string object = name.substr(name.find('(') + 1);
    object = object.substr(0, object.find(' '));
    CombiElement found;
    CCombiTable* table = Table();
    // The table is asked only for the known kind. A result found there shows the name in
    // 0xFFFF0000; all other cases stay white.
    const bool result = Starts(name, "knowndecmb", 9) && table != nullptr &&
                        table->FindResult(workshop::GetWorkshopState().currentCombination, object, found);
    workshop::ShowTextById(workshop::GetNameTextId(object), result ? 0xFFFF0000u : kWhite);
  } else if (m_main != nullptr && widget == m_main->FindWidget("JaugeL")) {
    workshop::ShowTextById(65, kWhite);
  } else if (m_main != nullptr && widget == m_main->FindWidget("JaugeR")) {
    workshop::ShowTextById(66, kWhite);
  } else if (m_main != nullptr && widget == m_main->FindWidget("Bonus")) {
    workshop::ShowTextById(68, kWhite);
  } else if (widget == m_encyclopedia) {
    workshop::ShowTextById(workshop::GetWorkshopState().encyclopediaAlertGiven ? 1560 : 1559, kWhite);
  } else if (widget == m_hand[0]) {
    workshop::ShowTextById(74, kWhite);
    if (!workshop::GetHandPile().empty() && !holding) m_cursorId = kCursorOverObject;
  } else if (widget == m_unmount) {
    workshop::ShowTextById(87, kWhite);
    CCombiTable* table = Table();
    CSprItem* key = SpriteOf(m_unmount);
    // The key lights up only when the held object can be taken apart, which tells the player that
    // a click will have an effect.
    if (holding && key != nullptr && table != nullptr && table->IsDecomposable(workshop::GetHeldObject().name)) {
      key->SetFrame(1);
    }
  } else if (widget == m_up || widget == m_down) {
    workshop::ShowTextById(85, kWhite);
  } else if (widget == m_companion) {
    workshop::ShowTextById(workshop::GetWorkshopState().companion.name.empty() ? 89 : 90, kWhite);
  } else if (widget == m_storeAll) {
    workshop::ShowTextById(1295, kWhite);
  } else if (widget == m_journal) {
    workshop::ShowTextById(1292, kWhite);
  }
}

void CAtelierInterface::OnLeave(CWidget* widget) {
  // The blank replaces whatever hover text OnEnter showed, for any widget.
  workshop::ShowText(" ", kWhite);
  const std::string& name = widget->GetName();
  const bool holding = workshop::GetHeldSprite() != nullptr;
  if (Starts(name, "objinv", 6) || Starts(name, "objcmb", 6) || Starts(name, "knowncmb", 7) ||
      Starts(name, "unknowncmb", 10) || widget == m_hand[0]) {
    if (!holding) m_cursorId = kCursorNormal;
  }
  if (Starts(name, "objinv", 6)) {
    if (CSprItem* sprite = SpriteOf(widget)) sprite->SetFrame(0);
  } else if (widget == m_unmount) {
    if (CSprItem* key = SpriteOf(m_unmount)) key->SetFrame(0);
  }
}

void CAtelierInterface::OnClick(CWidget* widget, intptr_t button) {
  // The right button leaves the workshop from whichever widget it is pressed on, except during a
  // dialogue.
  if (button == kRightButton) {
    if (!IsDialogPlaying()) ExitWorkshop();
    return;
  }
  if (button != kLeftButton) return;
  const std::string& name = widget->GetName();
  // One handler at most runs per click. This matters because a handler may rename its widget, and
  // the new name must not be matched in the same click.
  if (Starts(name, "objinv", 6)) {
    OnInventoryObjectClick(widget);
  } else if (Starts(name, "voidinv", 7)) {
    OnEmptyCellClick(widget);
  } else if (Starts(name, "voidcmb", 7) || Starts(name, "objcmb", 6) || Starts(name, "knowncmb", 8) ||
             Starts(name, "unknowncmb", 10)) {
    OnCombinationSlotClick(widget);
  } else if (Starts(name, "objcaph", 6)) {
    OnHandObjectClick(widget);
  } else if (Starts(name, "voidcaph", 6)) {
    OnEmptyHandClick();
  } else if (widget == m_unmount) {
    OnUnmountClick();
  } else if (widget == m_companion) {
    OnCompanionSlotClick(widget);
  } else if (m_main != nullptr && widget == m_main->FindWidget("BackToGame")) {
    m_main->PlayBackSound();
  } else if (Is(name, "Journal") || Is(name, "Pda") || Is(name, "Menu") || Is(name, "StoreAll")) {
    PlaySound("AT_ClickMenu");
  }
}

// The fixed buttons act here, on release; OnClick has only played their sound when they were
// pressed.
void CAtelierInterface::OnRelease(CWidget* widget) {
  const std::string& name = widget->GetName();
  if (m_main != nullptr && widget == m_main->FindWidget("BackToGame")) {
    if (!IsDialogPlaying()) ExitWorkshop();
  } else if (Is(name, "Up") || Is(name, "Down")) {
    // Passes on one fixed spelling, whatever the case of the letters in the widget's name.
    OnBrowseRelease(Is(name, "Up") ? "Up" : "Down");
  } else if (Is(name, "TxtUp") || Is(name, "TxtDown") || Is(name, "TxtPgUp") || Is(name, "TxtPgDown")) {
    OnTextScrollRelease(name);
  } else if (Is(name, "Journal")) {
    OpenJournal();
  } else if (Is(name, "Pda")) {
    OpenPda();
  } else if (Is(name, "Menu")) {
    OpenMenus();
  } else if (Is(name, "StoreAll")) {
    StoreAll();
  }
}
