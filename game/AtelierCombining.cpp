// The workshop's combination row: dropping an object onto another opens a
// combination, the objects fly into the row, a complete combination is
// committed with its recipe's effects, and the results and tools fly home;
// the "Unmount" key takes the held object apart again.
#include <cmath>
#include <cstdio>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "game/Atelier.h"
#include "game/GameGlobals.h"
#include "game/WorkshopEffects.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

namespace {

// The alpha byte is full here and zero in kRefusalColour, although both colours go to the same
// timed text calls.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRefusalColour = 0x00FFFFFFu;
constexpr uint32_t kRefusalMs = 2000;
constexpr uint32_t kReportMs = 4000;
// WaitOver compares against this: the row keeps showing a finished combination or decomposition
// this long unless the left button cuts it short.
constexpr uint32_t kWaitMs = 3000;
constexpr int kHintEmptySlot = 79, kHintKnownPrefix = 81, kHintUnknownResult = 82, kHintUnknownComponent = 83;
constexpr int kTextNoRecipe = 91, kTextCombined = 92, kTextDoesNotFit = 93, kTextReport = 94;
constexpr int kTextResults = 95, kTextLife = 96, kTextTools = 97, kTextUsed = 98, kTextNotDecomposable = 99;
constexpr int kTextGivesBack = 100, kTextTakenApart = 101;
// Where a flight aims in its target widget, and where it leaves its source:
// the middle of a 78-pixel slot of the layout.
constexpr float kSlotMiddle = 0.0380859375f;
constexpr float kSourceMiddleX = 39.0f / 1024;
constexpr float kSourceMiddleY = 39.0f / 768;

// Builds a slot widget's name, for example "objcmb(Huitre 2)" from "objcmb", "Huitre" and 2.
// OnCombinationSlotClick parses this form back, so the space between object and slot matters and
// an object's name must not contain one.
std::string Format(const char* format, const std::string& object, int slot) {
  return std::string(format) + "(" + object + " " + std::to_string(slot) + ")";
}

// The form without an object, such as "voidcmb(3)", used for empty slots and for the signs between
// them.
std::string Numbered(const char* prefix, int slot) { return std::string(prefix) + "(" + std::to_string(slot) + ")"; }

// Switches the widget and its picture together, so the two can't disagree; a null widget is
// ignored, which lets callers pass buttons without testing them.
void Enable(CWidget* widget, bool on) {
  if (widget == nullptr) return;
  widget->SetEnabled(on);
  if (CItem* item = widget->GetItem()) item->SetEnabled(on);
}

// A slot the row has: the recipes a script declares may hand out more.
bool InRow(int slot) { return slot >= 0 && slot < CAtelierInterface::kRowSlots; }

}  // namespace

// May be null, so the methods that start from a click or a frame test it before use.
CCombiTable* CAtelierInterface::Table() const { return workshop::GetCombiTable(); }

// Moves a point one frame towards its target and returns true once the rest is no longer than a
// step. It then leaves x and y as they were, so the last short hop is not drawn.
bool CAtelierInterface::StepFlight(float& x, float& y, float targetX, float targetY, float framesPerSecond) {
  // The step comes to about 1 / framesPerSecond, one screen unit per second at any frame rate: at
  // 60 frames per second it is 0.0167, so a distance of 0.5 takes about 30 frames. A rate of zero
  // gives a step of zero instead of a division by zero.
  const float step = framesPerSecond > 0 ? 60.0f / framesPerSecond * 0.016666668f : 0.0f;
  const float dx = targetX - x, dy = targetY - y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  if (distance <= step) return true;
  // The distance is above zero here, since anything up to the step, itself never negative, has
  // returned already.
  x += dx / distance * step;
  y += dy / distance * step;
  return false;
}

// The flight owns its sprite from here on. A null sprite is accepted: the flight is still
// recorded, and UpdateFlights lands it at its next run, so the object it carries is not lost.
void CAtelierInterface::StartFlight(const WorkshopItem& object, std::unique_ptr<CSprItem> sprite, float x, float y,
                                    CWidget* target, bool giveBack) {
  if (sprite != nullptr) {
    sprite->SetPosition(x, y);
  }
  m_flights.push_back(WorkshopFlight{object, std::move(sprite), target, giveBack});
}

// The source widget's picture is what flies.
void CAtelierInterface::StartFlightFromWidget(const WorkshopItem& object, CWidget* source, CWidget* target,
                                              bool giveBack) {
  // The picture is taken out of the widget, so it has no other owner. If it is not a CSprItem it
  // can't fly and is deleted here; the flight then goes on without a sprite.
  CItem* item = source->TakeItem();
  std::unique_ptr<CSprItem> sprite(dynamic_cast<CSprItem*>(item));
  if (sprite == nullptr) delete item;
  StartFlight(object, std::move(sprite), source->GetX() + kSourceMiddleX, source->GetY() + kSourceMiddleY, target,
              giveBack);
}

// Advances the flights by one frame and removes those that have landed. The state machines wait
// for m_flights to be empty, so a flight that never ended would keep them waiting and the input
// off.
void CAtelierInterface::UpdateFlights() {
  const float rate = GetCore()->GetFramesPerSecond();
  for (auto flight = m_flights.begin(); flight != m_flights.end();) {
    // With nowhere to go or nothing to show, the flight counts as landed at once, and its object
    // is still given back below.
    bool arrived = flight->target == nullptr || flight->sprite == nullptr;
    if (!arrived) {
      float x = flight->sprite->GetX(), y = flight->sprite->GetY();
      // The target's position is read anew each frame, so a flight follows a widget that moves.
      arrived = StepFlight(x, y, flight->target->GetX() + kSlotMiddle, flight->target->GetY() + kSlotMiddle, rate);
      flight->sprite->SetPosition(x, y);
    }
    if (!arrived) {
      ++flight;
      continue;
    }
    // An object on its way home enters the store only on landing. One flying into the row has
    // giveBack false, because the combination table already holds it.
    if (flight->giveBack) workshop::AddWorkshopObject(flight->object.name, flight->object.instanceId);
    // Erasing destroys the sprite and yields the next flight, which is why the iterator is not
    // advanced on this path.
    flight = m_flights.erase(flight);
  }
}

// ---- Dropping and clicking ----

bool CAtelierInterface::DropOnObject(WorkshopItem& target, CWidget* widget, const std::string& emptyName) {
  // Drops the held object onto another: both join the current combination if they fit, else they
  // open a new one. On false the hand, the target and its widget are left as they were; on true
  // both objects belong to the combination and the target's slot is empty.
  CCombiTable* table = Table();
  if (table == nullptr) return false;
  CCore* core = GetCore();
  const float pointerX = float(MousePosition.x) / float(core->GetScreenWidth());
  const float pointerY = float(MousePosition.y) / float(core->GetScreenHeight());
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  // Copied, since the hand is emptied below while the object's name is still needed for the text.
  const WorkshopItem held = workshop::GetHeldObject();
  int slotA = -1, slotB = -1;
  bool extends = false;
  if (state.currentCombination != -1) {
    // Both objects are tried on a copy first. If the first fitted and the second didn't, trying
    // them directly would leave the current combination with a stray component.
    const int32_t trial = table->CopyCombination(state.currentCombination);
    extends = InRow(table->AddToCombination(trial, held)) && InRow(table->AddToCombination(trial, target));
    table->CloseCombination(trial);
    if (extends) {
      // Repeats on the real combination what the copy accepted; the numbers returned are the row
      // slots the two objects fly to.
      slotA = table->AddToCombination(state.currentCombination, held);
      slotB = table->AddToCombination(state.currentCombination, target);
    }
  }
  if (!extends) {
    // Reached with no combination open or when the current one refuses the pair. A current one is
    // not closed here; the new one merely takes its place as current.
    const CombiOpened opened = table->BeginCombination(held, target, slotA, slotB);
    // A recipe may be found and still hand out a slot beyond the row. It is closed again, as m_row
    // has no widget to index for that slot.
    if (opened.found && !(InRow(slotA) && InRow(slotB))) table->CloseCombination(opened.id);
    if (!opened.found || !(InRow(slotA) && InRow(slotB))) {
      if (m_main != nullptr) m_main->DisplayTimedTextById(kTextNoRecipe, kRefusalMs, kRefusalColour);
      PlaySound("AT_MarchePas");
      return false;
    }
    state.currentCombination = opened.id;
  }
  // The flight starts at the pointer, where the held object is. giveBack is false in both flights:
  // the objects now belong to the combination, and returning them to the store would duplicate
  // them.
  StartFlight(held, workshop::ReleaseHeldObject(), pointerX, pointerY, m_row[size_t(slotA)], false);
  StartFlightFromWidget(target, widget, m_row[size_t(slotB)], false);
  if (m_main != nullptr) {
    m_main->DisplayTimedText(CMainInterface::TextOf(kTextCombined) + "\r\n" + NameText(held.name) + "\r\n" +
                                 NameText(target.name),
                             kRefusalMs, kRefusalColour);
  }
  // Cleared only now, because the flight and the text above still read the target.
  target = WorkshopItem();
  widget->SetTextId(CWidget::kNoText);
  widget->SetName(emptyName);
  workshop::StoreChanged();
  OnObjectPlaced();
  // Input stays off while the two objects fly; kCheckDrop either turns it on again or commits the
  // combination, which keeps it off until kClose.
  m_inputEnabled = false;
  m_combinationState = kCheckDrop;
  return true;
}

// With an empty hand, a click takes a component back out of the combination; with an object in
// hand, it tries to add it, whichever slot was clicked.
void CAtelierInterface::OnCombinationSlotClick(CWidget* widget) {
  CCombiTable* table = Table();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  const std::string& name = widget->GetName();
  if (table == nullptr) return;
  if (workshop::GetHeldSprite() == nullptr) {
    char object[256] = {};
    int slot = 0;
    // Only slots named "objcmb" hold something to take; others are ignored without a sound.
    // "objcmb(Huitre 2)" gives object "Huitre" and slot 2, and the width 255 leaves room for the
    // terminator in the 256-byte buffer.
    if (name.rfind("objcmb", 0) != 0 || std::sscanf(name.c_str(), "objcmb(%255s %d)", object, &slot) != 2) return;
    CombiElement element;
    if (!table->FindComponent(state.currentCombination, object, element)) {
      PlaySound("AT_MarchePas");
      return;
    }
    const std::string file = widget->GetItem() != nullptr
                                 ? static_cast<const CSprItem*>(widget->GetItem())->GetFileName()
                                 : std::string();
    // The instance id and time stamp travel with the name, so the hand receives this very object
    // and not a fresh one of the same kind.
    workshop::HoldObject(WorkshopItem{element.name, element.instanceId, element.timeStamp}, file);
    // Renaming the slot also makes it unclickable for an empty hand, since "knowncmb" fails the
    // test above.
    widget->SetName(Format("knowncmb", object, slot));
    widget->SetTextId(kHintKnownPrefix);
    OnObjectTaken();
    table->RemoveFromCombination(state.currentCombination, object);
    // A combination whose last present component has been taken is closed, and the id the table
    // returns becomes the current one.
    if (!table->HasPresentComponent(state.currentCombination)) {
      state.currentCombination = table->CloseCombination(state.currentCombination);
    }
    return;
  }
  if (state.currentCombination == -1) {
    PlaySound("AT_MarchePas");
    return;
  }
  const WorkshopItem held = workshop::GetHeldObject();
  // Again a trial on a copy, so a refused object leaves the combination untouched; the copy is
  // closed at the end on both branches.
  const int32_t trial = table->CopyCombination(state.currentCombination);
  if (!InRow(table->AddToCombination(trial, held))) {
    if (m_main != nullptr) m_main->DisplayTimedTextById(kTextDoesNotFit, kRefusalMs, kWhite);
    PlaySound("AT_MarchePas");
  } else {
    table->AddToCombination(state.currentCombination, held);
    workshop::ReleaseHeldObject();
    OnObjectPlaced();
    // Nothing flies here, so completion is checked at once instead of through kCheckDrop.
    if (table->IsCombinationComplete(state.currentCombination)) {
      CommitCurrentCombination();
      PlaySound("AT_Reussi");
    } else {
      PlaySound("AT_Daccord");
    }
  }
  table->CloseCombination(trial);
}

// Needs an object in hand and no decomposition already running. The object leaves the hand only
// after the table has opened the decomposition; every earlier exit leaves it held.
void CAtelierInterface::OnUnmountClick() {
  CCombiTable* table = Table();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  if (workshop::GetHeldSprite() == nullptr || table == nullptr) {
    PlaySound("AT_MarchePas");
    return;
  }
  if (state.currentDecomposition != -1) return;
  const WorkshopItem held = workshop::GetHeldObject();
  if (!table->IsDecomposable(held.name)) {
    PlaySound("AT_MarchePas");
    workshop::ShowTextById(kTextNotDecomposable, kRefusalColour);
    return;
  }
  const CombiOpened opened = table->BeginDecomposition(held);
  if (!opened.found) return;
  // From the next update, this id makes UpdateCombination run the decomposition's states instead
  // of the combination's.
  state.currentDecomposition = opened.id;
  workshop::ReleaseHeldObject();
  OnObjectPlaced();
  // Only a pending decomposition starts the timer, and without it UpdateDecomposition just keeps
  // drawing the row.
  if (table->IsDecompositionPending(opened.id)) {
    StartDismantle();
    PlaySound("AT_Demontage");
  } else {
    PlaySound("AT_Daccord");
  }
}

void CAtelierInterface::OnBrowseRelease(const std::string& name) {
  CCombiTable* table = Table();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  if (table == nullptr) return;
  // Any name other than "Up" counts as down. An id of -1 means there is nothing further that way,
  // and the current combination stays.
  const int32_t id = name == "Up" ? table->GetPrevCombinationId(state.currentCombination)
                                  : table->GetNextCombinationId(state.currentCombination);
  if (id != -1) state.currentCombination = id;
}

void CAtelierInterface::UpdateBrowseButtons() {
  CCombiTable* table = Table();
  const int32_t current = workshop::GetWorkshopState().currentCombination;
  // With no combination open both buttons go off; otherwise each goes off only at its own end of
  // the list.
  const bool open = table != nullptr && table->GetFirstCombinationId() != -1;
  Enable(m_up, open && !table->IsFirstCombination(current));
  Enable(m_down, open && !table->IsLastCombination(current));
}

// ---- The row ----

void CAtelierInterface::ClearPunctuation() {
  for (CWidget* sign : m_punct) {
    if (sign != nullptr) sign->SetItem(nullptr);
  }
}

// Redraws all the slots and the signs between them from the table. The signs are removed first, so
// a row that has become shorter leaves none behind.
void CAtelierInterface::RefreshCombinationRow(bool combinationMode) {
  ClearPunctuation();
  CCombiTable* table = Table();
  const workshop::WorkshopState& state = workshop::GetWorkshopState();
  const int32_t id = combinationMode ? state.currentCombination : state.currentDecomposition;
  bool resultSeen = false;
  CombiStep step;
  for (int slot = 0; slot < kRowSlots; ++slot) {
    // Without a combination each slot gets an empty step, which clears it.
    if (table == nullptr || id == -1) {
      step = CombiStep();
    } else {
      // GetFirstElement starts the table's walk and GetNextElement continues it, so the slots must
      // be visited in order.
      step = slot == 0 ? table->GetFirstElement(id) : table->GetNextElement(id);
    }
    const CombiElement& element = step.element;
    // A result that isn't to be shown is hidden once it is at least known; while unknown it still
    // appears as the unknown picture. A hidden element leaves its slot empty, and the later ones
    // do not move up.
    const bool hidden = element.state > kCombiToDismantle ||
                        (element.state >= kCombiKnown && !workshop::IsShownResult(element.name));
    if (hidden) step.kind = CombiElementKind::None;
    ShowRowElement(slot, step, combinationMode);
    // The sign of index slot - 1 stands before this slot, so slot 0 has none.
    if (slot == 0 || step.kind == CombiElementKind::None || m_punctuation == nullptr || m_punct[size_t(slot - 1)] == nullptr) {
      continue;
    }
    // The sign before the first result gets frame 1, the others frame 0. With components in slots
    // 0 and 1 and a result in slot 2, sign 0 shows frame 0 and sign 1 frame 1.
    const bool firstResult = step.kind == CombiElementKind::Result && !resultSeen;
    resultSeen = resultSeen || step.kind == CombiElementKind::Result;
    CWidget* sign = m_punct[size_t(slot - 1)];
    CSprItem* clone = m_punctuation->Clone(Numbered("punc", slot - 1), sign->GetX(), sign->GetY());
    if (clone != nullptr) clone->SetFrame(firstResult ? 1 : 0);
    sign->SetItem(clone);
  }
}

// One slot of the row by the element it shows (or none).
void CAtelierInterface::ShowRowElement(int slot, const CombiStep& step, bool combinationMode) {
  // Sets the slot's picture, name and hint together. The name's prefix tells the state, and
  // OnCombinationSlotClick relies on it to know what can be taken.
  CWidget* widget = m_row[size_t(slot)];
  if (widget == nullptr) return;
  const CombiElement& element = step.element;
  const std::string& object = element.name;
  const char* empty = combinationMode ? "voidcmb" : "voiddecmb";
  // Each slot needs its own clone, as a widget takes over the item it is given.
  auto unknownPicture = [this, slot](const std::string& name) -> CItem* {
    CSprItem* clone = m_unknown != nullptr ? m_unknown->Clone(name, 0, 0) : nullptr;
    if (clone != nullptr) clone->SetFrame(0);
    return clone;
  };
  auto knownText = [this, &object]() { return CMainInterface::TextOf(kHintKnownPrefix) + NameText(object); };
  if (step.kind == CombiElementKind::None) {
    SetSlotObject(widget, Numbered(empty, slot), "", kHintEmptySlot);
    return;
  }
  const bool inStore = workshop::HasWorkshopObject(object, false);
  switch (element.state) {
    case kCombiUnknown: {
      const std::string name = combinationMode ? Format("unknowncmb", object, slot) : Numbered(empty, slot);
      widget->SetItem(unknownPicture(name));
      widget->SetName(name);
      // When taking apart, an unknown element carries the name and hint of an empty slot, so that
      // neither reveals it; in a combination the hint tells a missing result from a missing
      // component.
      widget->SetTextId(!combinationMode                           ? kHintEmptySlot
                        : step.kind == CombiElementKind::Result ? kHintUnknownResult
                                                                  : kHintUnknownComponent);
      break;
    }
    case kCombiKnown: {
      const std::string name = Format(combinationMode ? "knowncmb" : "knowndecmb", object, slot);
      if (inStore) {
        // An object in the store shows its own picture at frame 1 with a composed text, hence
        // kLiteralText here and SetText below; otherwise the unknown picture stands in for it.
        SetSlotObject(widget, name, object, CWidget::kLiteralText);
        if (auto* sprite = dynamic_cast<CSprItem*>(widget->GetItem())) sprite->SetFrame(1);
        widget->SetText(knownText());
      } else {
        widget->SetItem(unknownPicture(name));
        widget->SetName(name);
        widget->SetTextId(combinationMode ? kHintUnknownComponent : kHintEmptySlot);
      }
      break;
    }
    default:
      // The remaining states show the object itself, and in a combination the "objcmb" name makes
      // it takeable.
      SetSlotObject(widget, Format(combinationMode ? "objcmb" : "objdecmb", object, slot), object,
                    workshop::GetNameTextId(object));
      break;
  }
}

// ---- The state machines ----

// The row waits 3 s, or for a click, before the objects go home.
bool CAtelierInterface::WaitOver(uint32_t& timer, uint32_t now) const {
  const CCore* core = GetCore();
  // The unsigned difference stays right when the clock wraps. From a timer of 1000 the wait still
  // holds at 4000 and ends at 4001.
  if (now - timer <= kWaitMs && !core->m_leftButton) return false;
  // Switched off so that the idle state doesn't start the same wait again.
  timer = kTimerOff;
  return true;
}

// Empties the row slot by slot, in the order the elements were drawn. The table must not be null;
// both callers test it.
void CAtelierInterface::SendElementsHome(int32_t id, bool combinationMode) {
  CCombiTable* table = Table();
  int slot = 0;
  for (CombiStep step = table->GetFirstElement(id); step.kind != CombiElementKind::None && slot < kRowSlots;
       step = table->GetNextElement(id), ++slot) {
    CWidget* widget = m_row[size_t(slot)];
    const CombiElement& element = step.element;
    const bool shown = workshop::IsShownResult(element.name);
    // After a combination the results and the kept components go home and the used ones vanish;
    // after a decomposition the components go home. Either way an object that isn't shown does not
    // fly.
    const bool goesHome = combinationMode ? shown && (step.kind == CombiElementKind::Result || element.kept)
                                          : shown && step.kind == CombiElementKind::Component;
    if (goesHome) {
      // The companion's objects fly to its slot, the others to the first slot of the hand. With
      // giveBack set, the store gets them when they land.
      CWidget* home = workshop::IsCompanionObject(element.name) ? m_companion : m_hand[0];
      StartFlightFromWidget(element, widget, home, true);
    } else {
      widget->SetItem(nullptr);
    }
    widget->SetName(Numbered(combinationMode ? "voidcmb" : "voiddecmb", slot));
    widget->SetTextId(kHintEmptySlot);
  }
}

// One step per frame. A finished combination goes from its committed state through kLifeAndBonus
// and kRestartWait to idle with the timer set, then through kWait, kDistribute and kClose back to
// idle.
void CAtelierInterface::UpdateCombination(uint32_t now) {
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  if (state.currentDecomposition != -1) {
    UpdateDecomposition(now);
    return;
  }
  UpdateBrowseButtons();
  CCombiTable* table = Table();
  switch (m_combinationState) {
    case kWait:
      if (WaitOver(m_combinationTimer, now)) m_combinationState = kDistribute;
      break;
    case kDistribute:
      if (table != nullptr && state.currentCombination != -1) SendElementsHome(state.currentCombination, true);
      // The report reads the combination from the table, so it must be built before kClose closes
      // it.
      if (m_main != nullptr) m_main->DisplayTimedText(BuildCombinationReport(), kReportMs, kWhite);
      m_combinationState = kClose;
      ClearPunctuation();
      break;
    case kClose:
      // Input returns only when the last object has landed and is back in the store.
      if (!m_flights.empty()) break;
      m_inputEnabled = true;
      if (table != nullptr) state.currentCombination = table->CloseCombination(state.currentCombination);
      m_combinationState = kIdle;
      break;
    case kComic:
      StartComic();
      m_combinationState = kLifeAndBonus;
      break;
    case kLifeAndBonus:
      ApplyLifeAndBonus(table != nullptr ? table->GetRecipeName(state.currentCombination) : std::string());
      m_combinationState = kRestartWait;
      break;
    case kRestartWait:
      m_combinationState = kIdle;
      // The running timer makes the idle state draw the row once more, now with the results, and
      // then enter kWait.
      m_combinationTimer = now;
      break;
    case kCheckDrop:
      if (!m_flights.empty()) break;
      if (table != nullptr && table->IsCombinationComplete(state.currentCombination)) {
        // No other step of kCheckDrop redraws the row, so the landed objects are shown here before
        // the commit.
        RefreshCombinationRow(true);
        CommitCurrentCombination();
        PlaySound("AT_Reussi");
      } else {
        PlaySound("AT_Daccord");
        m_inputEnabled = true;
        m_combinationState = kIdle;
      }
      break;
    // Nothing in this switch leaves this state; m_combinationState has to be changed from
    // elsewhere.
    case kWaitVoice:
      break;
    default:
      // Idle: the row is redrawn each frame, which is how browsing, taking and adding become
      // visible.
      RefreshCombinationRow(true);
      if (m_combinationTimer != kTimerOff) m_combinationState = kWait;
      break;
  }
}

// The shorter counterpart of the combination's states, with its own state and timer and no effects
// to apply.
void CAtelierInterface::UpdateDecomposition(uint32_t now) {
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  CCombiTable* table = Table();
  switch (m_decompositionState) {
    case kWait:
      if (WaitOver(m_decompositionTimer, now)) m_decompositionState = kDistribute;
      break;
    case kDistribute:
      if (table != nullptr) SendElementsHome(state.currentDecomposition, false);
      if (m_main != nullptr) {
        m_main->DisplayTimedText(BuildDecompositionReport(state.currentDecomposition), kReportMs, kWhite);
      }
      m_decompositionState = kClose;
      ClearPunctuation();
      break;
    case kClose:
      if (!m_flights.empty()) break;
      m_inputEnabled = true;
      if (table != nullptr) table->CloseCombination(state.currentDecomposition);
      m_decompositionState = kIdle;
      // Cleared after the close that still needs it; from the next frame the combination's states
      // run again.
      state.currentDecomposition = -1;
      break;
    default:
      RefreshCombinationRow(false);
      if (m_decompositionTimer != kTimerOff) m_decompositionState = kWait;
      break;
  }
}

// ---- Committing and its effects ----

void CAtelierInterface::CommitCurrentCombination() {
  CCombiTable* table = Table();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  if (table == nullptr) return;
  table->CommitCombination(state.currentCombination);
  // What the previous combination left must be cleared before CountNewResults, which adds to the
  // bonus; for the same reason the recipe's own bonus is added below and not assigned.
  m_comic.clear();
  m_lifeToAdd = 0;
  m_bonusToAdd = 0;
  CountNewResults();
  const workshop::RecipeConditions conditions{IsOrlaLifeFull(), IsBatteryOn()};
  const workshop::RecipeEffects effects =
      workshop::ApplyRecipeEffects(table->GetRecipeName(state.currentCombination), conditions, state);
  for (const std::string& object : effects.objectsAdded) workshop::AddWorkshopObject(object, -1);
  if (effects.keepOyster) {
    for (CombiStep step = table->GetFirstElement(state.currentCombination); step.kind != CombiElementKind::None;
         step = table->GetNextElement(state.currentCombination)) {
      // The flag is set through the table's current element, not the step, so that
      // SendElementsHome and the report find it on their later walks: "Huitre" is listed with the
      // tools and "Couteau" with the used objects.
      CombiElement* element = table->GetCurrentElement(state.currentCombination);
      if (step.kind != CombiElementKind::Component || element == nullptr) continue;
      if (element->name == "Huitre") element->kept = true;
      if (element->name == "Couteau") element->kept = false;
    }
  }
  m_comic = effects.comic;
  m_lifeToAdd += effects.lifeToAdd;
  m_bonusToAdd += effects.bonusToAdd;
  if (effects.voiceLine != 0) PlayVoiceLine(effects.voiceLine);
  // Comes after the voice line, and the recipe's effects alone decide whether a comic, a voice or
  // the life and bonus follow.
  m_combinationState = effects.nextState;
  m_inputEnabled = false;
}

// Gives one bonus for each result made for the first time. The counts live in the workshop's state
// and outlast the combination: with two results of which one was made before, the bonus grows by
// 1.
void CAtelierInterface::CountNewResults() {
  CCombiTable* table = Table();
  const int32_t id = workshop::GetWorkshopState().currentCombination;
  auto& counts = workshop::GetWorkshopState().resultCounts;
  for (CombiStep step = table->GetFirstElement(id); step.kind != CombiElementKind::None;
       step = table->GetNextElement(id)) {
    if (step.kind == CombiElementKind::Result && ++counts[step.element.name] == 1) ++m_bonusToAdd;
  }
}

void CAtelierInterface::PlayVoiceLine(int line) {
  m_inputEnabled = false;
  // Drawn before the line starts, since kWaitVoice doesn't redraw the row.
  RefreshCombinationRow(true);
  PlayDialog("Player", -1, line, 0xFFFFFF, m_soundManager);
  if (CScriptManager* scripts = GetCore()->GetScriptManager()) {
    // Leaves the line's number for the scripts, as text.
    SetScriptGlobalString(*scripts, "AtelierWaitEndOfVoixOff", std::to_string(line));
  }
}

// Marks the results as present and starts the timer, which takes UpdateDecomposition from drawing
// the row to kWait; input stays off until its kClose.
void CAtelierInterface::StartDismantle() {
  CCombiTable* table = Table();
  if (table != nullptr) table->MarkResultsPresent(workshop::GetWorkshopState().currentDecomposition);
  m_inputEnabled = false;
  m_decompositionTimer = plat::TimeMilliseconds();
}

void CAtelierInterface::StartComic() {
  // A recipe without a comic leaves the name empty, and kComic then passes straight on.
  if (!m_comic.empty()) GetCore()->Command("PlayComics", m_comic);
}

void CAtelierInterface::ApplyLifeAndBonus(const std::string& recipe) {
  if (m_main != nullptr && m_lifeToAdd != 0) m_main->AddOrlaLife(m_lifeToAdd);
  if (m_main != nullptr && m_bonusToAdd != 0) m_main->AddBonus(m_bonusToAdd, -1);
  // These two recipes lead straight to the PDA unless the battery is on. Input is turned on again
  // before leaving; UpdateCombination still moves to kRestartWait once this returns, so the
  // finished combination goes on from there.
  if ((recipe == "Combi132" || recipe == "Combi133") && !IsBatteryOn()) {
    m_inputEnabled = true;
    EnableDevices();
    LeaveForModule("Pda2");
    GetCore()->CreatePuzzle("Pda");
  }
}

// ---- Reports ----

std::string CAtelierInterface::BuildCombinationReport() {
  // Sorts the elements into results, kept tools and used components in one walk. Without a current
  // combination only the headings remain.
  CCombiTable* table = Table();
  const int32_t id = workshop::GetWorkshopState().currentCombination;
  std::string results = CMainInterface::TextOf(kTextResults);
  std::string tools = CMainInterface::TextOf(kTextTools);
  std::string used = CMainInterface::TextOf(kTextUsed);
  const char* resultsSeparator = "";
  const char* toolsSeparator = "";
  const char* usedSeparator = "";
  // The separator is passed by reference and starts empty, so it changes after the first name and
  // the list reads "A ; B ; C" with nothing in front.
  auto append = [this](std::string& part, const char*& separator, const std::string& object) {
    part += separator + NameText(object);
    separator = " ; ";
  };
  if (table != nullptr && id != -1) {
    for (CombiStep step = table->GetFirstElement(id); step.kind != CombiElementKind::None;
         step = table->GetNextElement(id)) {
      const CombiElement& element = step.element;
      if (step.kind == CombiElementKind::Result) {
        if (workshop::IsShownResult(element.name)) append(results, resultsSeparator, element.name);
      } else if (element.kept) {
        append(tools, toolsSeparator, element.name);
      } else {
        append(used, usedSeparator, element.name);
      }
    }
  }
  std::string report = CMainInterface::TextOf(kTextReport) + "\r\n" + results + "\r\n";
  // Still the amount set by the commit, as nothing clears it before the next one; the line is left
  // out when it is zero.
  if (m_lifeToAdd != 0) report += CMainInterface::TextOf(kTextLife) + " " + std::to_string(m_lifeToAdd) + "\r\n";
  return report + tools + "\r\n" + used + "\r\n";
}

// Has two parts only, without tools or life. It must run before the decomposition is closed, and
// an id of -1 gives just the headings.
std::string CAtelierInterface::BuildDecompositionReport(int32_t id) {
  CCombiTable* table = Table();
  std::string results = CMainInterface::TextOf(kTextGivesBack);
  std::string components = CMainInterface::TextOf(kTextTakenApart);
  const char* resultsSeparator = "";
  const char* componentsSeparator = "";
  if (table != nullptr && id != -1) {
    for (CombiStep step = table->GetFirstElement(id); step.kind != CombiElementKind::None;
         step = table->GetNextElement(id)) {
      if (step.kind == CombiElementKind::Result) {
        if (!workshop::IsShownResult(step.element.name)) continue;
        results += resultsSeparator + NameText(step.element.name);
        resultsSeparator = " ; ";
      } else {
        components += componentsSeparator + NameText(step.element.name);
        componentsSeparator = " ; ";
      }
    }
  }
  return results + "\r\n" + components + "\r\n";
}
