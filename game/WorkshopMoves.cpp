/*
 * Turns clicks on the workshop's slots into moves between the store and the hand. Whether a held
 * sprite exists decides the meaning of a click: without one the object is taken, with one it is
 * put down, refused with a timed text, or passed to the combination when the slot is occupied.
 * Taking goes through TakeFrom, then the store entry is emptied and the pointer told; placing
 * writes the store and the slot first, then releases the held object and tells the pointer.
 * Inventory cells are identified by reading column and row back from the widget's name.
 */
#include "game/WorkshopMoves.h"

#include <cstdio>
#include <string>

#include "game/MainInterface.h"
#include "game/WorkshopCombination.h"
#include "game/WorkshopContext.h"
#include "game/WorkshopGrid.h"
#include "game/WorkshopPointer.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The refusals' texts are shown without their alpha, as they always were.
constexpr uint32_t kRefusalColour = 0x00FFFFFFu;
constexpr uint32_t kRefusalMs = 2000;
constexpr int kHintCell = 75, kHintLastPageCell = 77;
constexpr int kTextEmptyHand = 102, kTextNotCompanion = 103, kTextCompanionInCell = 104;
constexpr int kTextPageFull = 1299;

// Object names carry no blank: a slot's name reads back up to the first one.
bool ReadCell(const std::string& name, const char* format, std::string* object, int& column, int& row) {
  // Room for the 255 characters the format allows plus the terminator.
  char text[256] = {};
  // A null object selects the form for empty cells, whose names carry two numbers and no object.
  if (object == nullptr) return std::sscanf(name.c_str(), format, &column, &row) == 2;
  // "objinv(Couteau 2 1)" converts three values: Couteau, 2 and 1. A name with another prefix
  // fails at its first differing letter and converts none.
  if (std::sscanf(name.c_str(), format, text, &column, &row) != 3) return false;
  *object = text;
  // The numbers go on to address a cell of the store's page, so a column or row outside the grid
  // is refused here.
  return column >= 0 && column < workshop::kColumnCount && row >= 0 && row < workshop::kRowCount;
}

std::string CellName(const std::string& object, int column, int row) {
  return "objinv(" + object + " " + std::to_string(column) + " " + std::to_string(row) + ")";
}

std::string EmptyCellName(int column, int row) {
  return "voidinv(" + std::to_string(column) + " " + std::to_string(row) + ")";
}

// Gives an empty string for a missing widget, an empty slot or an item that is not a sprite.
std::string SpriteFileOf(const CWidget* widget) {
  const auto* sprite = widget != nullptr ? dynamic_cast<const CSprItem*>(widget->GetItem()) : nullptr;
  return sprite != nullptr ? sprite->GetFileName() : std::string();
}

}  // namespace

CWorkshopMoves::CWorkshopMoves(const CWorkshopContext& context, CWorkshopGrid& grid, CWorkshopPointer& pointer,
                               CWorkshopCombination& combination)
    : m_context(context), m_grid(grid), m_pointer(pointer), m_combination(combination) {}

// The object comes into the hand, shown from the slot's picture, which the
// slot loses.
void CWorkshopMoves::TakeFrom(CWidget* widget, const WorkshopItem& object) {
  // The file name has to be read before the slot is emptied on the next line; afterwards there is
  // no sprite to ask.
  workshop::HoldObject(object, SpriteFileOf(widget));
  widget->SetItem(nullptr);
}

void CWorkshopMoves::OnInventoryObjectClick(CWidget* widget) {
  std::string object;
  int column = 0, row = 0;
  if (!ReadCell(widget->GetName(), "objinv(%255s %d %d)", &object, column, row)) return;
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  // A reference into the page, so the combination works on the stored object itself; the lookup
  // creates a blank entry when the cell has none.
  WorkshopItem& cell = state.pages[size_t(state.currentPage)][{column, row}];
  if (workshop::GetHeldSprite() != nullptr) {
    m_combination.DropOnObject(cell, widget, EmptyCellName(column, row));
    return;
  }
  // Has to come before the erase below, which destroys the entry that cell refers to.
  TakeFrom(widget, cell);
  widget->SetName(EmptyCellName(column, row));
  // The cell is free now, so it takes the empty-cell hint, which differs on page 7.
  widget->SetTextId(state.currentPage == 7 ? kHintLastPageCell : kHintCell);
  state.pages[size_t(state.currentPage)].erase({column, row});
  workshop::StoreChanged();
  m_pointer.OnObjectTaken();
}

void CWorkshopMoves::OnEmptyCellClick(CWidget* widget) {
  int column = 0, row = 0;
  if (workshop::GetHeldSprite() == nullptr || !ReadCell(widget->GetName(), "voidinv(%d %d)", nullptr, column, row)) {
    return;
  }
  const WorkshopItem held = workshop::GetHeldObject();
  CMainInterface* main = m_context.Main();
  // Companion objects may not lie in the inventory; the refusal returns before anything changes,
  // so the object stays in the hand.
  if (workshop::IsCompanionObject(held.name)) {
    if (main != nullptr) main->DisplayTimedTextById(kTextCompanionInCell, kRefusalMs, kRefusalColour);
    return;
  }
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  state.pages[size_t(state.currentPage)][{column, row}] = held;
  m_context.SetSlotObject(widget, CellName(held.name, column, row), held.name, workshop::GetNameTextId(held.name));
  // Released after the cell and its widget have been filled, and before OnObjectPlaced, whose
  // button update looks at whether something is still held.
  workshop::ReleaseHeldObject();
  m_pointer.OnObjectPlaced();
  workshop::ShowText(" ", kWhite);
}

void CWorkshopMoves::OnHandObjectClick(CWidget* widget) {
  auto& pile = workshop::GetWorkshopState().handPile;
  if (pile.empty()) return;
  if (workshop::GetHeldSprite() != nullptr) {
    // The object leaves the pile when the combination returns true; otherwise it stays on top. The
    // store is marked as changed in both cases.
    if (m_combination.DropOnObject(pile.front(), widget, "voidcaph(0)")) pile.pop_front();
    workshop::StoreChanged();
    return;
  }
  // Copied, because pop_front destroys the element a reference would point to.
  const WorkshopItem top = pile.front();
  pile.pop_front();
  workshop::StoreChanged();
  TakeFrom(widget, top);
  // The slot stays without a text until the hand pile is refreshed and shows the next object.
  widget->SetTextId(CWidget::kNoText);
  m_pointer.OnObjectTaken();
}

void CWorkshopMoves::OnEmptyHandClick() {
  CMainInterface* main = m_context.Main();
  // An object cannot be put back onto the empty pile: with one held the click brings a refusal
  // text, with none it does nothing.
  if (workshop::GetHeldSprite() != nullptr && main != nullptr) {
    main->DisplayTimedTextById(kTextEmptyHand, kRefusalMs, kRefusalColour);
  }
}

void CWorkshopMoves::OnCompanionSlotClick(CWidget* widget) {
  WorkshopItem& companion = workshop::GetWorkshopState().companion;
  if (workshop::GetHeldSprite() == nullptr) {
    if (companion.name.empty()) return;
    // The companion is still the stored object here; clearing it first would put a blank object in
    // the hand.
    TakeFrom(widget, companion);
    widget->SetTextId(CWidget::kNoText);
    widget->SetName("");
    companion = WorkshopItem();
    workshop::StoreChanged();
    m_pointer.OnObjectTaken();
    return;
  }
  // An occupied slot hands the drop to the combination, whatever kind of object is held.
  if (!companion.name.empty()) {
    m_combination.DropOnObject(companion, widget, "voidzib");
    return;
  }
  const WorkshopItem held = workshop::GetHeldObject();
  // The reverse of the rule for inventory cells: this slot takes companion objects and refuses all
  // others.
  if (!workshop::IsCompanionObject(held.name)) {
    CMainInterface* main = m_context.Main();
    if (main != nullptr) main->DisplayTimedTextById(kTextNotCompanion, kRefusalMs, kRefusalColour);
    return;
  }
  companion = held;
  m_context.SetSlotObject(widget, held.name, held.name, workshop::GetNameTextId(held.name));
  workshop::ReleaseHeldObject();
  m_pointer.OnObjectPlaced();
}

// The pile goes into the free cells of the current page, the newest first;
// what does not fit stays in the pile.
void CWorkshopMoves::StoreAll() {
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  workshop::InventoryPage& page = state.pages[size_t(state.currentPage)];
  CWidget* top = m_grid.GetHandSlot(0);
  // The position carries over from one object to the next, so each cell is visited once. With (0,
  // 0) taken, a pile of A, B goes to (1, 0) and (2, 0).
  int column = 0, row = 0;
  while (!state.handPile.empty()) {
    const auto cell = page.find({column, row});
    if (cell == page.end() || cell->second.name.empty()) {
      // Copied before the pop, since both the page and the widget below still need it.
      const WorkshopItem object = state.handPile.front();
      state.handPile.pop_front();
      page[{column, row}] = object;
      CWidget* widget = m_grid.GetCell(column, row);
      if (widget != nullptr) {
        // The picture moves over from the top hand slot, so that slot must be showing the object
        // just popped; the refresh below brings up the next one before the next pass.
        widget->SetItem(top != nullptr ? top->TakeItem() : nullptr);
        widget->SetName(CellName(object.name, column, row));
        widget->SetTextId(workshop::GetNameTextId(object.name));
      }
      workshop::StoreChanged();
      m_grid.RefreshHandPile();
    }
    // Fills along a row first: after (6, 0) comes (0, 1).
    if (++column == workshop::kColumnCount) {
      column = 0;
      ++row;
    }
    // Past the last cell, (6, 3), the walk ends with the page-full text for four seconds.
    if (row == workshop::kRowCount) {
      CMainInterface* main = m_context.Main();
      if (main != nullptr) main->DisplayTimedTextById(kTextPageFull, 4000, kWhite);
      return;
    }
  }
}
