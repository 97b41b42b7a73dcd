/*
 * Creates the widgets for the inventory cells, the hand pile and the companion once, then redraws
 * them from the store's state. The build methods have to run first, because the refreshes skip
 * slots that do not exist yet. The cells are redrawn when the store's version differs from the one
 * last shown; the hand pile and the companion have no such check and are redrawn whenever their
 * refresh is called.
 */
#include "game/WorkshopGrid.h"

#include <cstdio>
#include <memory>
#include <string>

#include "game/WorkshopContext.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

constexpr int kHintEmptyHand = 73, kHintCell = 75, kHintLastPageCell = 77, kHintEmptyCompanion = 88;
constexpr int kLastPage = 7;

std::string HandName(const std::string& object, int slot) {
  return "objcaph(" + object + " " + std::to_string(slot) + ")";
}

}  // namespace

CWorkshopGrid::CWorkshopGrid(const CWorkshopContext& context) : m_context(context) {}

void CWorkshopGrid::BuildInventoryGrid() {
  for (int c = 0; c < workshop::kColumnCount; ++c) {
    for (int r = 0; r < workshop::kRowCount; ++r) {
      // Cells are stored column by column, four rows each, the same index GetCell uses: column 2,
      // row 1 is cell 9, placed at 388, 147. The step of 92 leaves 14 between slots 78 wide.
      m_cells[size_t(c * 4 + r)] = m_context.AddWidget("", 204 + 92 * c, 55 + 92 * r, 78, 78, CWidget::kNoText);
    }
  }
  RefreshInventoryGrid();
}

// A cell whose name already says what it holds is left as it is: the
// widgets stay in place, so that a press and its release reach the same one.
void CWorkshopGrid::RefreshInventoryGrid() {
  // Marks the grid as up to date, so RefreshIfStoreChanged does nothing until the version moves on
  // or ShowCellsAgain alters this copy.
  m_gridVersion = workshop::GetStoreVersion();
  const workshop::WorkshopState& state = workshop::GetWorkshopState();
  const workshop::InventoryPage& cells = state.pages[size_t(state.currentPage)];
  for (int c = 0; c < workshop::kColumnCount; ++c) {
    for (int r = 0; r < workshop::kRowCount; ++r) {
      CWidget* widget = m_cells[size_t(c * 4 + r)];
      if (widget == nullptr) continue;
      const auto cell = cells.find({c, r});
      char name[320];
      // An entry with an empty name counts as a free cell, just like a missing entry.
      if (cell == cells.end() || cell->second.name.empty()) {
        std::snprintf(name, sizeof name, "voidinv(%d %d)", c, r);
        // Free cells are set again on each refresh, because their hint depends on the page and
        // their name does not.
        m_context.SetSlotObject(widget, name, "", state.currentPage == kLastPage ? kHintLastPageCell : kHintCell);
        continue;
      }
      const std::string& object = cell->second.name;
      std::snprintf(name, sizeof name, "objinv(%s %d %d)", object.c_str(), c, r);
      // The picture is checked as well as the name: a cell that lost its picture but kept its name
      // is drawn again.
      if (widget->GetName() != name || widget->GetItem() == nullptr) {
        m_context.SetSlotObject(widget, name, object, workshop::GetNameTextId(object));
      }
    }
  }
}

void CWorkshopGrid::RefreshIfStoreChanged() {
  // Tested for difference, not for order, so the decrement in ShowCellsAgain triggers a redraw
  // even when it wraps below zero.
  if (workshop::GetStoreVersion() != m_gridVersion) RefreshInventoryGrid();
}

void CWorkshopGrid::CreateCompanionSlot() {
  m_companion = m_context.AddWidget("voidzib", 901, 316, 78, 78, kHintEmptyCompanion);
  const WorkshopItem& companion = workshop::GetWorkshopState().companion;
  if (!companion.name.empty()) {
    m_context.SetSlotObject(m_companion, companion.name, companion.name, workshop::GetNameTextId(companion.name));
  }
}

// The pile is shown from its back on opening; every frame after shows it
// from its front.
void CWorkshopGrid::BuildHandSlots() {
  const auto& pile = workshop::GetHandPile();
  size_t fromBack = 0;
  // Goes from the last slot to the top one and from the back of the pile forward: a pile of A, B
  // puts B in slot 3 and A in slot 2, and leaves slots 1 and 0 empty.
  for (int n = kHandSlots - 1; n >= 0; --n) {
    auto slot = std::make_unique<CWidget>("", 0.86875f + 0.00625f * float(n), 0.083333336f + 0.025f * float(n),
                                          CWorkshopContext::LayoutX(78), CWorkshopContext::LayoutY(78), 0,
                                          CWidget::kNoText, true, false);
    slot->SetVisible(true);
    // Just the top slot is enabled; the ones beneath also get no text when they hold an object.
    slot->SetEnabled(n == 0);
    if (fromBack < pile.size()) {
      const std::string& object = pile[pile.size() - 1 - fromBack++].name;
      m_context.SetSlotObject(slot.get(), HandName(object, n), object,
                              n == 0 ? workshop::GetNameTextId(object) : CWidget::kNoText);
    } else {
      m_context.SetSlotObject(slot.get(), "voidcaph(" + std::to_string(n) + ")", "", kHintEmptyHand);
    }
    m_hand[size_t(n)] = m_context.Root()->AddChild(std::move(slot));
  }
}

void CWorkshopGrid::RefreshHandPile() {
  const auto& pile = workshop::GetHandPile();
  // Slot a shows the pile's object a, so slot 0 is the front; objects past the fourth stay in the
  // pile unseen.
  for (int a = 0; a < kHandSlots; ++a) {
    CWidget* slot = m_hand[size_t(a)];
    if (slot == nullptr) continue;
    if (size_t(a) >= pile.size()) {
      m_context.SetSlotObject(slot, "voidcaph(" + std::to_string(a) + ")", "", kHintEmptyHand);
      continue;
    }
    const std::string& object = pile[size_t(a)].name;
    m_context.SetSlotObject(slot, HandName(object, a), object,
                            a == 0 ? workshop::GetNameTextId(object) : CWidget::kNoText);
    auto* sprite = dynamic_cast<CSprItem*>(slot->GetItem());
    // Objects under the top one switch to frame 1, provided their sprite has more than one frame.
    if (sprite != nullptr && a > 0 && sprite->GetFrameCount() > 1) sprite->SetFrame(1);
  }
}

void CWorkshopGrid::RefreshCompanionSlot() {
  // Null until CreateCompanionSlot has run.
  if (m_companion == nullptr) return;
  const WorkshopItem& companion = workshop::GetWorkshopState().companion;
  if (companion.name.empty()) {
    m_context.SetSlotObject(m_companion, "", "", kHintEmptyCompanion);
  } else {
    m_context.SetSlotObject(m_companion, companion.name, companion.name, workshop::GetNameTextId(companion.name));
  }
}
