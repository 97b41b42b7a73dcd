/*
 * Takes the held object apart when the unmount key is clicked and sends its parts home. A click
 * opens a decomposition in the combination table, stores its id in the shared workshop state and
 * starts a pause; UpdateDecomposition then waits, distributes, reports and closes. The id, -1 when
 * none runs, also blocks a second start, so it is cleared as the very last step.
 */
#include "game/WorkshopDecomposition.h"

#include "game/MainInterface.h"
#include "game/WorkshopContext.h"
#include "game/WorkshopFlights.h"
#include "game/WorkshopGrid.h"
#include "game/WorkshopPointer.h"
#include "game/WorkshopRow.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "platform/system/Time.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRefusalColour = 0x00FFFFFFu;
constexpr uint32_t kReportMs = 4000;
constexpr int kStillSprite = -1;
constexpr int kTextNotDecomposable = 99, kTextGivesBack = 100, kTextTakenApart = 101;

}  // namespace

CWorkshopDecomposition::CWorkshopDecomposition(const CWorkshopContext& context, CWorkshopRow& row,
                                               CWorkshopFlights& flights, CWorkshopPointer& pointer,
                                               const CWorkshopGrid& grid)
    : m_context(context), m_row(row), m_flights(flights), m_pointer(pointer), m_grid(grid) {}

void CWorkshopDecomposition::AddUnmountKey() {
  m_unmount = m_context.AddSprite("Unmount", 53, 470, 69, 80, 86, "SPR_Clef", "Spr\\A_Clef.spr", kStillSprite);
}

// The checks run from the empty hand to the table's own answer, and the object leaves the hand
// only after a decomposition has been opened. A refusal at any point leaves it held.
void CWorkshopDecomposition::OnUnmountClick() {
  CCombiTable* table = workshop::GetCombiTable();
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  if (workshop::GetHeldSprite() == nullptr || table == nullptr) {
    m_context.PlaySound("AT_MarchePas");
    return;
  }
  // A click while a decomposition runs is ignored without a sound.
  if (state.currentDecomposition != -1) return;
  const WorkshopItem held = workshop::GetHeldObject();
  if (!table->IsDecomposable(held.name)) {
    m_context.PlaySound("AT_MarchePas");
    workshop::ShowTextById(kTextNotDecomposable, kRefusalColour);
    return;
  }
  const CombiOpened opened = table->BeginDecomposition(held);
  if (!opened.found) return;
  state.currentDecomposition = opened.id;
  workshop::ReleaseHeldObject();
  m_pointer.OnObjectPlaced();
  // The pause starts only for a decomposition that the table reports as pending.
  if (table->IsDecompositionPending(opened.id)) {
    // This start time is later compared with the `now` given to UpdateDecomposition, so both must
    // come from the same clock.
    StartDismantle(plat::TimeMilliseconds());
    m_context.PlaySound("AT_Demontage");
  } else {
    m_context.PlaySound("AT_Daccord");
  }
}

void CWorkshopDecomposition::StartDismantle(uint32_t now) {
  CCombiTable* table = workshop::GetCombiTable();
  // The results are marked present before the pause, so that the row can show them while it lasts.
  if (table != nullptr) table->MarkResultsPresent(workshop::GetWorkshopState().currentDecomposition);
  m_pointer.EnableInput(false);
  // m_state is left at idle: the default branch of UpdateDecomposition refreshes the row once more
  // and then enters kWait.
  m_wait.Start(now);
}

void CWorkshopDecomposition::UpdateDecomposition(uint32_t now, bool leftButtonDown) {
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  CCombiTable* table = workshop::GetCombiTable();
  switch (m_state) {
    case kWait:
      if (m_wait.IsOver(now, leftButtonDown)) m_state = kDistribute;
      break;
    case kDistribute:
      if (table != nullptr) {
        // The elements are sent home before the report and the closing, while the id still leads
        // to them.
        m_row.SendElementsHome(state.currentDecomposition, false, m_flights, m_grid.GetCompanion(),
                               m_grid.GetHandSlot(0));
      }
      if (CMainInterface* main = m_context.Main()) {
        main->DisplayTimedText(BuildDecompositionReport(state.currentDecomposition), kReportMs, kWhite);
      }
      m_state = kClose;
      m_row.ClearPunctuation();
      break;
    case kClose:
      // Closing waits for the last flight, and input stays off until then.
      if (!m_flights.IsEmpty()) break;
      m_pointer.EnableInput(true);
      if (table != nullptr) table->CloseCombination(state.currentDecomposition);
      m_state = kIdle;
      // Cleared after the table has closed the decomposition, as that call needs the id. From here
      // on the key works again.
      state.currentDecomposition = -1;
      break;
    default:
      m_row.RefreshCombinationRow(false);
      if (m_wait.IsStarted()) m_state = kWait;
      break;
  }
}

// Lists the results that may be shown, then the other elements, on two lines. Each list starts
// with an empty separator that turns into " ; " after its first name, so a hidden result, skipped
// before that, leaves no stray separator. With no table or an id of -1 just the two headings
// remain.
std::string CWorkshopDecomposition::BuildDecompositionReport(int32_t id) const {
  CCombiTable* table = workshop::GetCombiTable();
  std::string results = CMainInterface::TextOf(kTextGivesBack);
  std::string components = CMainInterface::TextOf(kTextTakenApart);
  const char* resultsSeparator = "";
  const char* componentsSeparator = "";
  if (table != nullptr && id != -1) {
    for (CombiStep step = table->GetFirstElement(id); step.kind != CombiElementKind::None;
         step = table->GetNextElement(id)) {
      if (step.kind == CombiElementKind::Result) {
        if (!workshop::IsShownResult(step.element.name)) continue;
        results += resultsSeparator + workshop::GetNameText(step.element.name);
        resultsSeparator = " ; ";
      } else {
        components += componentsSeparator + workshop::GetNameText(step.element.name);
        componentsSeparator = " ; ";
      }
    }
  }
  return results + "\r\n" + components + "\r\n";
}
