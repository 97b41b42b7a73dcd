// The player's hands in the workshop: taking objects from the grid, the
// hand pile and the companion, putting them down, storing the whole pile,
// the hand pile's and the companion's slots, and the held object's
// description with its scroll buttons.
#include <cstdio>

#include "core/Core.h"
#include "game/Atelier.h"
#include "game/GameGlobals.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"

namespace {

// Moves one object at a time between the hand and the page cells, the hand pile or the companion
// slot, in answer to clicks on their widgets. The held sprite decides the direction: without one a
// filled slot gives its object up, with one the click places the object, refuses it or goes on to
// DropOnObject. A cell's position travels in its widget's name, written on placing and read back
// on the next click. Taking must fill the hand before the drag cursor is set, and placing must
// empty it before the scroll buttons are refreshed, since both steps look at the held sprite.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The refusals' texts are shown without their alpha, as they always were.
constexpr uint32_t kRefusalColour = 0x00FFFFFFu;
constexpr uint32_t kRefusalMs = 2000;
constexpr int kHintEmptyHand = 73, kHintCell = 75, kHintLastPageCell = 77, kHintEmptyCompanion = 88;
constexpr int kTextEmptyHand = 102, kTextNotCompanion = 103, kTextCompanionInCell = 104;
constexpr int kTextHolding = 105, kTextMadeOf = 106, kTextHint = 107, kTextNoBattery = 108;
constexpr int kTextPageFull = 1299;
constexpr int kShownLines = 7;
constexpr int kScrollLines = 6;

// Object names carry no blank: a slot's name reads back up to the first one.
bool ReadCell(const std::string& name, const char* format, std::string* object, int& column, int& row) {
  char text[256] = {};
  // Without an object to fill, the format holds just two numbers, as the empty cells' names do.
  if (object == nullptr) return std::sscanf(name.c_str(), format, &column, &row) == 2;
  if (std::sscanf(name.c_str(), format, text, &column, &row) != 3) return false;
  *object = text;
  // The numbers are already written when this refuses them, so callers may use column and row only
  // after true.
  return column >= 0 && column < workshop::kColumnCount && row >= 0 && row < workshop::kRowCount;
}

// Must stay in step with the format OnInventoryObjectClick reads: an object "key" in column 3, row
// 1 gives "objinv(key 3 1)". OnClick chooses the handler by the part before the bracket.
std::string CellName(const std::string& object, int column, int row) {
  return "objinv(" + object + " " + std::to_string(column) + " " + std::to_string(row) + ")";
}

std::string EmptyCellName(int column, int row) {
  return "voidinv(" + std::to_string(column) + " " + std::to_string(row) + ")";
}

std::string HandName(const std::string& object, int slot) {
  return "objcaph(" + object + " " + std::to_string(slot) + ")";
}

// Gives an empty string when there is no widget, no item, or an item that is not a sprite.
std::string SpriteFileOf(const CWidget* widget) {
  const auto* sprite = widget != nullptr ? dynamic_cast<const CSprItem*>(widget->GetItem()) : nullptr;
  return sprite != nullptr ? sprite->GetFileName() : std::string();
}

// The widget and the item it shows carry separate enabled flags, so both are set together.
void Enable(CWidget* widget, bool on) {
  if (widget == nullptr) return;
  widget->SetEnabled(on);
  if (CItem* item = widget->GetItem()) item->SetEnabled(on);
}

}  // namespace

std::string CAtelierInterface::NameText(const std::string& object) const {
  return CMainInterface::TextOf(workshop::GetNameTextId(object));
}

// Reads the held sprite, so the object must already be in the hand. It is also used to bring the
// carried picture back after a sub-module, without the sound of taking.
void CAtelierInterface::SetDragCursor() {
  CCore* core = GetCore();
  core->Cursor(kCursorCarrying, "spr\\c_atelier.spr");
  m_cursorId = kCursorCarrying;
  workshop::ShowAtPointer(workshop::GetHeldSprite());
}

void CAtelierInterface::OnObjectTaken() {
  SetDragCursor();
  PlaySound("AT_PrendreItem");
}

// Callers release the held object first; UpdateTextScrollButtons then finds no held sprite,
// switches the buttons off and puts the scroll back to the top for the next object.
void CAtelierInterface::OnObjectPlaced() {
  m_cursorId = kCursorNormal;
  workshop::ShowAtPointer(nullptr);
  UpdateTextScrollButtons();
  PlaySound("AT_PrendreItem");
}

// The object comes into the hand, shown from the slot's picture, which the
// slot loses.
void CAtelierInterface::TakeFrom(CWidget* widget, const WorkshopItem& object) {
  // The file name has to be read before the item is removed, as SpriteFileOf would otherwise find
  // no sprite and return an empty name.
  workshop::HoldObject(object, SpriteFileOf(widget));
  widget->SetItem(nullptr);
}

void CAtelierInterface::OnInventoryObjectClick(CWidget* widget) {
  std::string object;
  int column = 0, row = 0;
  if (!ReadCell(widget->GetName(), "objinv(%255s %d %d)", &object, column, row)) return;
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  // Indexing adds an empty record when the cell has none; StoreAll counts a record without a name
  // as free for that reason.
  WorkshopItem& cell = state.pages[size_t(state.currentPage)][{column, row}];
  if (workshop::GetHeldSprite() != nullptr) {
    DropOnObject(cell, widget, EmptyCellName(column, row));
    return;
  }
  // The cell is a reference into the page, so the object goes into the hand before the record is
  // erased, and the reference is not used after that.
  TakeFrom(widget, cell);
  // From now on a click on this widget goes to OnEmptyCellClick, which finds the same column and
  // row in the new name.
  widget->SetName(EmptyCellName(column, row));
  widget->SetTextId(state.currentPage == 7 ? kHintLastPageCell : kHintCell);
  state.pages[size_t(state.currentPage)].erase({column, row});
  workshop::StoreChanged();
  OnObjectTaken();
}

void CAtelierInterface::OnEmptyCellClick(CWidget* widget) {
  int column = 0, row = 0;
  if (workshop::GetHeldSprite() == nullptr || !ReadCell(widget->GetName(), "voidinv(%d %d)", nullptr, column, row)) {
    return;
  }
  // A copy, because the name is still needed for the cell while the hand is being emptied.
  const WorkshopItem held = workshop::GetHeldObject();
  // Companion objects are kept out of the page cells; the refusal leaves the object in the hand
  // and the cell untouched.
  if (workshop::IsCompanionObject(held.name)) {
    if (m_main != nullptr) m_main->DisplayTimedTextById(kTextCompanionInCell, kRefusalMs, kRefusalColour);
    return;
  }
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  state.pages[size_t(state.currentPage)][{column, row}] = held;
  SetSlotObject(widget, CellName(held.name, column, row), held.name, workshop::GetNameTextId(held.name));
  workshop::ReleaseHeldObject();
  OnObjectPlaced();
  workshop::ShowText(" ", kWhite);
}

void CAtelierInterface::OnHandObjectClick(CWidget* widget) {
  auto& pile = workshop::GetWorkshopState().handPile;
  if (pile.empty()) return;
  if (workshop::GetHeldSprite() != nullptr) {
    // The pile loses its front object only when DropOnObject returns true; otherwise the record
    // stays where it is.
    if (DropOnObject(pile.front(), widget, "voidcaph(0)")) pile.pop_front();
    workshop::StoreChanged();
    return;
  }
  // Copied before the pop, which destroys the front record.
  const WorkshopItem top = pile.front();
  pile.pop_front();
  workshop::StoreChanged();
  TakeFrom(widget, top);
  widget->SetTextId(CWidget::kNoText);
  OnObjectTaken();
}

// Nothing is put on the pile by a click on an empty slot: a held object gets a refusal, and an
// empty hand gets no answer.
void CAtelierInterface::OnEmptyHandClick() {
  if (workshop::GetHeldSprite() != nullptr && m_main != nullptr) {
    m_main->DisplayTimedTextById(kTextEmptyHand, kRefusalMs, kRefusalColour);
  }
}

void CAtelierInterface::OnCompanionSlotClick(CWidget* widget) {
  WorkshopItem& companion = workshop::GetWorkshopState().companion;
  // An empty hand takes the companion out, and does nothing if the slot is empty too.
  if (workshop::GetHeldSprite() == nullptr) {
    if (companion.name.empty()) return;
    TakeFrom(widget, companion);
    widget->SetTextId(CWidget::kNoText);
    widget->SetName("");
    // Cleared only after TakeFrom, which was given a reference to this very record.
    companion = WorkshopItem();
    workshop::StoreChanged();
    OnObjectTaken();
    return;
  }
  if (!companion.name.empty()) {
    DropOnObject(companion, widget, "voidzib");
    return;
  }
  const WorkshopItem held = workshop::GetHeldObject();
  if (!workshop::IsCompanionObject(held.name)) {
    if (m_main != nullptr) m_main->DisplayTimedTextById(kTextNotCompanion, kRefusalMs, kRefusalColour);
    return;
  }
  companion = held;
  // Unlike a cell, this slot bears the bare object name, as there is no position to carry.
  SetSlotObject(widget, held.name, held.name, workshop::GetNameTextId(held.name));
  workshop::ReleaseHeldObject();
  OnObjectPlaced();
}

// The pile goes into the free cells of the current page, the newest first;
// what does not fit stays in the pile.
void CAtelierInterface::StoreAll() {
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  workshop::InventoryPage& page = state.pages[size_t(state.currentPage)];
  int column = 0, row = 0;
  while (!state.handPile.empty()) {
    // Columns run fastest, so the page fills row by row from the top left index, and occupied
    // cells are stepped over.
    const auto cell = page.find({column, row});
    if (cell == page.end() || cell->second.name.empty()) {
      const WorkshopItem object = state.handPile.front();
      state.handPile.pop_front();
      page[{column, row}] = object;
      // The widgets are stored column by column, four to a column: column 2, row 1 is entry 9.
      CWidget* widget = m_cells[size_t(column * 4 + row)];
      if (widget != nullptr) {
        // The picture moves over from the first hand slot instead of being loaded again. This
        // relies on RefreshHandPile having run after the previous object, so that the slot shows
        // the pile's new front.
        widget->SetItem(m_hand[0] != nullptr ? m_hand[0]->TakeItem() : nullptr);
        widget->SetName(CellName(object.name, column, row));
        widget->SetTextId(workshop::GetNameTextId(object.name));
      }
      workshop::StoreChanged();
      RefreshHandPile();
    }
    if (++column == workshop::kColumnCount) {
      column = 0;
      ++row;
    }
    if (row == workshop::kRowCount) {
      if (m_main != nullptr) m_main->DisplayTimedTextById(kTextPageFull, 4000, kWhite);
      return;
    }
  }
}

// Slot 0 shows the front of the pile, the object a click takes. Objects beyond the last slot stay
// in the pile without being shown, and slots beyond the pile's end become empty ones.
void CAtelierInterface::RefreshHandPile() {
  const auto& pile = workshop::GetHandPile();
  for (int a = 0; a < kHandSlots; ++a) {
    CWidget* slot = m_hand[size_t(a)];
    if (slot == nullptr) continue;
    if (size_t(a) >= pile.size()) {
      SetSlotObject(slot, "voidcaph(" + std::to_string(a) + ")", "", kHintEmptyHand);
      continue;
    }
    const std::string& object = pile[size_t(a)].name;
    SetSlotObject(slot, HandName(object, a), object, a == 0 ? workshop::GetNameTextId(object) : CWidget::kNoText);
    // Fetched after SetSlotObject, which sets up the slot's picture. The slots behind the first
    // show frame 1 when their sprite has more than one frame.
    auto* sprite = dynamic_cast<CSprItem*>(slot->GetItem());
    if (sprite != nullptr && a > 0 && sprite->GetFrameCount() > 1) sprite->SetFrame(1);
  }
}

void CAtelierInterface::RefreshCompanionSlot() {
  if (m_companion == nullptr) return;
  const WorkshopItem& companion = workshop::GetWorkshopState().companion;
  if (companion.name.empty()) {
    SetSlotObject(m_companion, "", "", kHintEmptyCompanion);
  } else {
    SetSlotObject(m_companion, companion.name, companion.name, workshop::GetNameTextId(companion.name));
  }
}

// What the held object is, what it was made of when it can be taken apart,
// its description and its hint (unless they begin with "~").
void CAtelierInterface::BuildHeldDescription() {
  const WorkshopItem& held = workshop::GetHeldObject();
  std::string text = CMainInterface::TextOf(kTextHolding) + NameText(held.name);
  CCombiTable* table = Table();
  if (table != nullptr && table->IsDecomposable(held.name)) {
    text += "\r\n" + CMainInterface::TextOf(kTextMadeOf);
    // Empty before the first component and " + " afterwards, so two components read "A + B"; steps
    // of other kinds add neither a name nor a separator.
    const char* separator = "";
    for (CombiStep step = table->GetFirstMadeElement(held); step.kind != CombiElementKind::None;
         step = table->GetNextMadeElement(held)) {
      if (step.kind != CombiElementKind::Component) continue;
      text += separator + NameText(step.element.name);
      separator = " + ";
    }
  }
  const std::string description = CMainInterface::TextOf(workshop::GetDescriptionTextId(held.name));
  // Searching backwards from position 0 can match only there, so this tests the first character
  // and ignores a "~" further on.
  if (description.rfind('~', 0) != 0) text += "\r\n\r\n" + description;
  const std::string hint = CMainInterface::TextOf(workshop::GetHintTextId(held.name));
  if (hint.rfind('~', 0) != 0) {
    text += "\r\n\r\n" + CMainInterface::TextOf(kTextHint) + (IsBatteryOn() ? hint : CMainInterface::TextOf(kTextNoBattery));
  }
  m_description = std::move(text);
  if (m_main == nullptr) return;
  // The text area shows the lines from the scroll position on.
  size_t from = 0;
  // Each pass skips one line break, so a scroll of 6 starts after the sixth. With fewer breaks
  // than that the search ends at npos and nothing is shown.
  for (int line = 0; line < m_textScroll && from != std::string::npos; ++line) {
    from = m_description.find("\r\n", from);
    if (from != std::string::npos) from += 2;
  }
  const std::string shown = from == std::string::npos ? std::string() : m_description.substr(from);
  const uint32_t white = kWhite;
  m_main->DisplayText(shown, &white, 0);
  CTxtItem* area = m_main->GetCurrentText();
  // The area counts just what it was given, so the skipped lines are added back: 9 shown after a
  // scroll of 6 make 15. The text must therefore be displayed before it can be counted.
  m_textLines = area != nullptr ? area->CountLines() + m_textScroll : 0;
  // A text shorter than the area is displayed a second time, centred, now that its length is
  // known.
  if (m_textLines < kShownLines) m_main->DisplayText(shown, &white, CMainInterface::kCentred);
  UpdateTextScrollButtons();
}

void CAtelierInterface::UpdateTextScrollButtons() {
  if (m_main == nullptr) return;
  CWidget* up = m_main->FindWidget("TxtUp");
  CWidget* pageUp = m_main->FindWidget("TxtPgUp");
  CWidget* down = m_main->FindWidget("TxtDown");
  CWidget* pageDown = m_main->FindWidget("TxtPgDown");
  if (workshop::GetHeldSprite() == nullptr) {
    m_textScroll = 0;
    for (CWidget* button : {up, pageUp, down, pageDown}) Enable(button, false);
    return;
  }
  Enable(up, m_textScroll > 0);
  Enable(pageUp, m_textScroll > 0);
  // With 20 lines the downward buttons work up to position 12 and go off at 13, where the last
  // seven lines are in view.
  Enable(down, m_textScroll < m_textLines - kShownLines);
  Enable(pageDown, m_textScroll < m_textLines - kShownLines);
}

// Changes the position alone; BuildHeldDescription turns it into visible text when it next runs.
void CAtelierInterface::OnTextScrollRelease(const std::string& name) {
  if (name == "TxtUp") {
    m_textScroll = std::max(0, m_textScroll - kScrollLines);
  } else if (name == "TxtDown") {
    // Stops two lines before the end: of 20 lines, a step from 12 reaches 18. TxtPgDown goes to 13
    // instead, the last full view.
    m_textScroll = std::min(m_textScroll + kScrollLines, std::max(0, m_textLines - 2));
  } else if (name == "TxtPgUp") {
    m_textScroll = 0;
  } else if (name == "TxtPgDown") {
    m_textScroll = std::max(0, m_textLines - kShownLines);
  }
}
