/*
 * Runs the joining of objects in the workshop, from the drop or slot click that adds one to the
 * moment the row is emptied. The click handlers change the combination table and m_state, and
 * UpdateCombination carries on from there frame by frame. A commit takes its next state from the
 * recipe's effects. The combination worked on is currentCombination in the shared workshop state,
 * -1 for none, and it must stay set until the report is built and the elements are sent home.
 * Input goes off at an accepted drop or a commit, and later states give it back.
 */
#include "game/WorkshopCombination.h"

#include <cstdio>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "game/GameGlobals.h"
#include "game/MainInterface.h"
#include "game/WorkshopContext.h"
#include "game/WorkshopEffects.h"
#include "game/WorkshopFlights.h"
#include "game/WorkshopGrid.h"
#include "game/WorkshopPointer.h"
#include "game/WorkshopRow.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRefusalColour = 0x00FFFFFFu;
constexpr uint32_t kRefusalMs = 2000;
constexpr uint32_t kReportMs = 4000;
constexpr int kHintKnownPrefix = 81;
constexpr int kTextNoRecipe = 91, kTextCombined = 92, kTextDoesNotFit = 93, kTextReport = 94;
constexpr int kTextResults = 95, kTextLife = 96, kTextTools = 97, kTextUsed = 98;

// A slot the row has: the recipes a script declares may hand out more.
bool InRow(int slot) { return slot >= 0 && slot < CWorkshopRow::kSlots; }

}  // namespace

// The context, row, flights, pointer and grid are kept by reference, so they must outlive this
// object.
CWorkshopCombination::CWorkshopCombination(const CWorkshopContext& context, CWorkshopRow& row,
                                           CWorkshopFlights& flights, CWorkshopPointer& pointer,
                                           const CWorkshopGrid& grid,
                                           std::function<void(const std::string&)> leaveForModule)
    : m_context(context),
      m_row(row),
      m_flights(flights),
      m_pointer(pointer),
      m_grid(grid),
      m_leaveForModule(std::move(leaveForModule)) {}

CCombiTable* CWorkshopCombination::Table() { return workshop::GetCombiTable(); }

void CWorkshopCombination::AddBrowseButtons() {
  // The final -1 is the text id; AddButton gives a negative one an empty caption, so these buttons
  // show just their sprites.
  m_up = m_context.AddButton("Up", 882, 451, 31, 31, 51, "SPR_Up", "Spr\\A_Bouton_combinaison_up.SPR", -1);
  m_down = m_context.AddButton("Down", 882, 534, 31, 31, 50, "SPR_Down", "Spr\\A_Bouton_combinaison_down.SPR", -1);
}

// ---- Dropping and clicking ----

bool CWorkshopCombination::DropOnObject(WorkshopItem& target, CWidget* widget, const std::string& emptyName) {
  // Tries to extend the current combination with both objects first, and opens a new one when that
  // fails. The target and its widget are changed only once both objects have a slot in the row, so
  // a refusal leaves them and the held object as they were.
  CCombiTable* table = Table();
  if (table == nullptr) return false;
  CCore* core = GetCore();
  // The pointer's pixels become fractions of the screen: x 512 on a screen 1024 wide gives 0.5.
  // The held object's flight starts there.
  const float pointerX = float(MousePosition.x) / float(core->GetScreenWidth());
  const float pointerY = float(MousePosition.y) / float(core->GetScreenHeight());
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  const WorkshopItem held = workshop::GetHeldObject();
  CMainInterface* main = m_context.Main();
  int slotA = -1, slotB = -1;
  bool extends = false;
  if (state.currentCombination != -1) {
    // The additions are tried on a copy because the first may fit and the second not; the real
    // combination would then be left with half a drop. The copy is closed whatever the outcome,
    // and the real additions follow only after both succeeded.
    const int32_t trial = table->CopyCombination(state.currentCombination);
    extends = InRow(table->AddToCombination(trial, held)) && InRow(table->AddToCombination(trial, target));
    table->CloseCombination(trial);
    if (extends) {
      slotA = table->AddToCombination(state.currentCombination, held);
      slotB = table->AddToCombination(state.currentCombination, target);
    }
  }
  if (!extends) {
    const CombiOpened opened = table->BeginCombination(held, target, slotA, slotB);
    // A recipe may be found and still hand out a slot beyond the row. The combination just opened
    // is then closed again, so that it does not linger among those that "Up" and "Down" page
    // through.
    if (opened.found && !(InRow(slotA) && InRow(slotB))) table->CloseCombination(opened.id);
    if (!opened.found || !(InRow(slotA) && InRow(slotB))) {
      if (main != nullptr) main->DisplayTimedTextById(kTextNoRecipe, kRefusalMs, kRefusalColour);
      m_context.PlaySound("AT_MarchePas");
      return false;
    }
    // Set only for a newly opened combination; an extended one is current already.
    state.currentCombination = opened.id;
  }
  // Slot A belongs to the held object and slot B to the target. The held object's description was
  // copied earlier, since it is needed here and in the text below after the hand has been emptied.
  m_flights.StartFlight(held, workshop::ReleaseHeldObject(), pointerX, pointerY, m_row.GetSlot(slotA), false);
  m_flights.StartFlightFromWidget(target, widget, m_row.GetSlot(slotB), false);
  if (main != nullptr) {
    main->DisplayTimedText(CMainInterface::TextOf(kTextCombined) + "\r\n" + workshop::GetNameText(held.name) +
                               "\r\n" + workshop::GetNameText(target.name),
                           kRefusalMs, kRefusalColour);
  }
  // The target is emptied last: its flight and the text above still read its name.
  target = WorkshopItem();
  widget->SetTextId(CWidget::kNoText);
  widget->SetName(emptyName);
  workshop::StoreChanged();
  m_pointer.OnObjectPlaced();
  m_pointer.EnableInput(false);
  // Whether the combination is complete is decided in kCheckDrop, once both objects have landed.
  // Until then input stays off.
  m_state = kCheckDrop;
  return true;
}

void CWorkshopCombination::OnCombinationSlotClick(CWidget* widget) {
  // With an empty hand the click takes a component back out of the row; with a held object it
  // tries to add that object to the current combination.
  CCombiTable* table = Table();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  const std::string& name = widget->GetName();
  if (table == nullptr) return;
  if (workshop::GetHeldSprite() == nullptr) {
    char object[256] = {};
    int slot = 0;
    // The slot's name carries its content: "objcmb(Huitre 3)" gives the object "Huitre" and slot
    // 3. Names without the prefix or without both values are ignored in silence. The width 255
    // leaves room for the terminating zero in the buffer of 256.
    if (name.rfind("objcmb", 0) != 0 || std::sscanf(name.c_str(), "objcmb(%255s %d)", object, &slot) != 2) return;
    CombiElement element;
    if (!table->FindComponent(state.currentCombination, object, element)) {
      m_context.PlaySound("AT_MarchePas");
      return;
    }
    const std::string file = widget->GetItem() != nullptr
                                 ? static_cast<const CSprItem*>(widget->GetItem())->GetFileName()
                                 : std::string();
    // The name, instance and time stamp are carried over from the component, so the hand holds the
    // same object and not a new one of its kind.
    workshop::HoldObject(WorkshopItem{element.name, element.instanceId, element.timeStamp}, file);
    // The slot keeps the object and its number under the "knowncmb" name, which the prefix test
    // above no longer matches, so a second click with an empty hand takes nothing.
    widget->SetName(CWorkshopRow::SlotName("knowncmb", object, slot));
    widget->SetTextId(kHintKnownPrefix);
    m_pointer.OnObjectTaken();
    table->RemoveFromCombination(state.currentCombination, object);
    // Once the last present component is taken out, the combination is closed, and the id that
    // CloseCombination returns becomes the current one.
    if (!table->HasPresentComponent(state.currentCombination)) {
      state.currentCombination = table->CloseCombination(state.currentCombination);
    }
    return;
  }
  if (state.currentCombination == -1) {
    m_context.PlaySound("AT_MarchePas");
    return;
  }
  const WorkshopItem held = workshop::GetHeldObject();
  // As with a drop, the fit is tested on a copy, so a refused object leaves the combination
  // unchanged and stays in the hand.
  const int32_t trial = table->CopyCombination(state.currentCombination);
  if (!InRow(table->AddToCombination(trial, held))) {
    if (CMainInterface* main = m_context.Main()) main->DisplayTimedTextById(kTextDoesNotFit, kRefusalMs, kWhite);
    m_context.PlaySound("AT_MarchePas");
  } else {
    table->AddToCombination(state.currentCombination, held);
    workshop::ReleaseHeldObject();
    m_pointer.OnObjectPlaced();
    // No flight starts on this path, so completeness is tested at once instead of through
    // kCheckDrop.
    if (table->IsCombinationComplete(state.currentCombination)) {
      CommitCurrentCombination();
      m_context.PlaySound("AT_Reussi");
    } else {
      m_context.PlaySound("AT_Daccord");
    }
  }
  // Reached by both outcomes, so the copy never stays open.
  table->CloseCombination(trial);
}

void CWorkshopCombination::OnBrowseRelease(const std::string& name) {
  CCombiTable* table = Table();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  if (table == nullptr) return;
  // Any name other than "Up" counts as "Down". An answer of -1 keeps the current combination.
  const int32_t id = name == "Up" ? table->GetPrevCombinationId(state.currentCombination)
                                  : table->GetNextCombinationId(state.currentCombination);
  if (id != -1) state.currentCombination = id;
}

void CWorkshopCombination::UpdateBrowseButtons() {
  CCombiTable* table = Table();
  const int32_t current = workshop::GetWorkshopState().currentCombination;
  // With no combination open both buttons go dead, and the first and last tests are not asked.
  const bool open = table != nullptr && table->GetFirstCombinationId() != -1;
  CWorkshopContext::EnableWidget(m_up, open && !table->IsFirstCombination(current));
  CWorkshopContext::EnableWidget(m_down, open && !table->IsLastCombination(current));
}

// ---- The state machine ----

void CWorkshopCombination::UpdateCombination(uint32_t now, bool leftButtonDown) {
  // A committed combination usually ends through kLifeAndBonus, kRestartWait, kIdle, kWait,
  // kDistribute and kClose, one state a frame at most; the recipe decides where it enters.
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  UpdateBrowseButtons();
  CCombiTable* table = Table();
  CMainInterface* main = m_context.Main();
  switch (m_state) {
    case kWait:
      if (m_wait.IsOver(now, leftButtonDown)) m_state = kDistribute;
      break;
    case kDistribute:
      // The elements set out for home while the combination is still open, because the row, and
      // the report after it, read them from the table.
      if (table != nullptr && state.currentCombination != -1) {
        m_row.SendElementsHome(state.currentCombination, true, m_flights, m_grid.GetCompanion(),
                               m_grid.GetHandSlot(0));
      }
      if (main != nullptr) main->DisplayTimedText(BuildCombinationReport(), kReportMs, kWhite);
      m_state = kClose;
      m_row.ClearPunctuation();
      break;
    case kClose:
      // The combination is closed and input returned only after the last flight has landed.
      if (!m_flights.IsEmpty()) break;
      m_pointer.EnableInput(true);
      if (table != nullptr) state.currentCombination = table->CloseCombination(state.currentCombination);
      m_state = kIdle;
      break;
    case kComic:
      StartComic();
      m_state = kLifeAndBonus;
      break;
    case kLifeAndBonus:
      ApplyLifeAndBonus(table != nullptr ? table->GetRecipeName(state.currentCombination) : std::string());
      m_state = kRestartWait;
      break;
    case kRestartWait:
      m_state = kIdle;
      // The pause starts here, but the state goes through idle first: the default branch refreshes
      // the row with the results and then sees the started wait.
      m_wait.Start(now);
      break;
    case kCheckDrop:
      if (!m_flights.IsEmpty()) break;
      // A complete combination keeps input off, as the commit takes over m_state; an incomplete
      // one hands control back to the player.
      if (table != nullptr && table->IsCombinationComplete(state.currentCombination)) {
        m_row.RefreshCombinationRow(true);
        CommitCurrentCombination();
        m_context.PlaySound("AT_Reussi");
      } else {
        m_context.PlaySound("AT_Daccord");
        m_pointer.EnableInput(true);
        m_state = kIdle;
      }
      break;
    // Nothing in this function leaves this state; EndVoiceOver moves it on to the comic.
    case kWaitVoice:
      break;
    default:
      m_row.RefreshCombinationRow(true);
      if (m_wait.IsStarted()) m_state = kWait;
      break;
  }
}

void CWorkshopCombination::EndVoiceOver() {
  // Outside kWaitVoice the call is ignored, so it cannot start a comic or break into another
  // state.
  if (m_state != kWaitVoice) return;
  if (CMainInterface* main = m_context.Main()) main->StopDialog();
  m_state = kComic;
}

// ---- Committing and its effects ----

void CWorkshopCombination::CommitCurrentCombination() {
  // Settles the current combination and prepares what the later states pay out. The amounts are
  // reset first, then the new results are counted, then the recipe's own effects are added: two
  // results made for the first time and a recipe bonus of 3 give 5.
  CCombiTable* table = Table();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  if (table == nullptr) return;
  table->CommitCombination(state.currentCombination);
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
      // The flag is written to the table's current element, not to the local step. It decides
      // whether the report lists the object under tools or under used.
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
  // Set after the voice line has started, so the state machine finds the line already playing.
  m_state = effects.nextState;
  m_pointer.EnableInput(false);
}

// Each result adds to its name's tally in the shared state, and a tally that reaches 1 earns one
// bonus point. The same result made again brings the tally to 2 and earns nothing. The caller must
// have checked the table.
void CWorkshopCombination::CountNewResults() {
  CCombiTable* table = Table();
  const int32_t id = workshop::GetWorkshopState().currentCombination;
  auto& counts = workshop::GetWorkshopState().resultCounts;
  for (CombiStep step = table->GetFirstElement(id); step.kind != CombiElementKind::None;
       step = table->GetNextElement(id)) {
    if (step.kind == CombiElementKind::Result && ++counts[step.element.name] == 1) ++m_bonusToAdd;
  }
}

void CWorkshopCombination::PlayVoiceLine(int line) {
  m_pointer.EnableInput(false);
  // The row is drawn up to date here because the state machine refreshes it only when idle or at a
  // completed drop.
  m_row.RefreshCombinationRow(true);
  if (CMainInterface* main = m_context.Main()) main->PlayDialog("Player", -1, line, 0xFFFFFF, m_context.Sounds());
  if (CScriptManager* scripts = GetCore()->GetScriptManager()) {
    // The line number is left in a script global as text, where scripts can read it.
    SetScriptGlobalString(*scripts, "AtelierWaitEndOfVoixOff", std::to_string(line));
  }
}

void CWorkshopCombination::StartComic() {
  // A recipe without a comic sends no command, and the state machine moves on to life and bonus
  // just the same.
  if (!m_comic.empty()) GetCore()->Command("PlayComics", m_comic);
}

void CWorkshopCombination::ApplyLifeAndBonus(const std::string& recipe) {
  CMainInterface* main = m_context.Main();
  // Zero amounts are not passed on. The totals are kept afterwards, because the report still reads
  // the life total.
  if (main != nullptr && m_lifeToAdd != 0) main->AddOrlaLife(m_lifeToAdd);
  if (main != nullptr && m_bonusToAdd != 0) main->AddBonus(m_bonusToAdd, -1);
  // These two recipes lead into another module while the battery is off. Input comes back here
  // rather than in kClose, and leaveForModule runs before the puzzle is created so that the bar is
  // handed back first.
  if ((recipe == "Combi132" || recipe == "Combi133") && !IsBatteryOn()) {
    m_pointer.EnableInput(true);
    EnableDevices();
    m_leaveForModule("Pda2");
    GetCore()->CreatePuzzle("Pda");
  }
}

// ---- The report ----

std::string CWorkshopCombination::BuildCombinationReport() const {
  // Walks the elements once and sorts them into three lists: shown results, kept objects as tools,
  // the rest as used.
  CCombiTable* table = Table();
  const int32_t id = workshop::GetWorkshopState().currentCombination;
  std::string results = CMainInterface::TextOf(kTextResults);
  std::string tools = CMainInterface::TextOf(kTextTools);
  std::string used = CMainInterface::TextOf(kTextUsed);
  const char* resultsSeparator = "";
  const char* toolsSeparator = "";
  const char* usedSeparator = "";
  // The separator is taken by reference: empty for a list's first name and " ; " from then on, so
  // two names read "A ; B".
  auto append = [](std::string& part, const char*& separator, const std::string& object) {
    part += separator + workshop::GetNameText(object);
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
  // The life line appears for a loss too: -5 is printed as "-5".
  if (m_lifeToAdd != 0) report += CMainInterface::TextOf(kTextLife) + " " + std::to_string(m_lifeToAdd) + "\r\n";
  return report + tools + "\r\n" + used + "\r\n";
}
