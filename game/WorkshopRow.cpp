/*
 * Shows a combination or a decomposition as a row of slots with signs between them, and clears the
 * row again by sending its objects home. RefreshCombinationRow walks the table's elements and
 * hides some, then ShowRowElement picks picture, name and hint from the element's state.
 * MakeSprites supplies the pictures that are cloned into the slots and signs; without it those
 * stay empty. BuildRow has to come before SendElementsHome, which uses the slot widgets directly.
 */
#include "game/WorkshopRow.h"

#include <memory>

#include "game/MainInterface.h"
#include "game/WorkshopFlights.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "game/WorkshopContext.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

constexpr int kStillSprite = -1;
constexpr int kHintEmptySlot = 79, kHintKnownPrefix = 81, kHintUnknownResult = 82, kHintUnknownComponent = 83;

}  // namespace

// Yields names such as "objcmb(Couteau 2)": the prefix tells the slot's state, the number its
// place in the row.
std::string CWorkshopRow::SlotName(const char* prefix, const std::string& object, int slot) {
  return std::string(prefix) + "(" + object + " " + std::to_string(slot) + ")";
}

std::string CWorkshopRow::EmptySlotName(const char* prefix, int slot) {
  return std::string(prefix) + "(" + std::to_string(slot) + ")";
}

CWorkshopRow::CWorkshopRow(const CWorkshopContext& context) : m_context(context) {}

CWorkshopRow::~CWorkshopRow() = default;

void CWorkshopRow::MakeSprites() {
  // Both sprites serve as templates: the row shows clones of them, never the sprites themselves.
  m_unknown = CWorkshopContext::MakeSprite("SPR_Unknown", "Spr\\I_interrogation.spr", kStillSprite, true);
  m_punctuation = CWorkshopContext::MakeSprite("SPR_Punct", "Spr\\formula.spr", kStillSprite, true);
}

void CWorkshopRow::BuildRow() {
  const float rowY = 631.0f / 1024.0f;
  for (int i = 0; i < kSlots; ++i) {
    // Slots are 106 apart, 78 for the slot and 28 for the sign after it: slot 0 starts at 221, its
    // sign at 299 and slot 1 at 327.
    auto slot = std::make_unique<CWidget>(EmptySlotName("voidcmb", i), CWorkshopContext::LayoutX(221 + 106 * i), rowY,
                                          CWorkshopContext::LayoutX(78), CWorkshopContext::LayoutY(78), 0,
                                          kHintEmptySlot, true, false);
    slot->SetVisible(true);
    m_row[size_t(i)] = m_context.Root()->AddChild(std::move(slot));
    // Nothing follows the last slot, so there is one sign fewer than slots.
    if (i == kSlots - 1) break;
    auto sign = std::make_unique<CWidget>(EmptySlotName("punc", i), CWorkshopContext::LayoutX(221 + 106 * i + 78),
                                          rowY + CWorkshopContext::LayoutY(25), CWorkshopContext::LayoutX(28),
                                          CWorkshopContext::LayoutY(28), 0, CWidget::kNoText, true, false);
    sign->SetVisible(true);
    // Signs are decoration between the slots and are left disabled.
    sign->SetEnabled(false);
    m_punct[size_t(i)] = m_context.Root()->AddChild(std::move(sign));
  }
}

void CWorkshopRow::ClearPunctuation() {
  for (CWidget* sign : m_punct) {
    if (sign != nullptr) sign->SetItem(nullptr);
  }
}

void CWorkshopRow::RefreshCombinationRow(bool combinationMode) {
  // The loop below sets signs but never removes one, so those of a longer earlier row would
  // otherwise remain.
  ClearPunctuation();
  CCombiTable* table = workshop::GetCombiTable();
  const workshop::WorkshopState& state = workshop::GetWorkshopState();
  const int32_t id = combinationMode ? state.currentCombination : state.currentDecomposition;
  bool resultSeen = false;
  CombiStep step;
  for (int slot = 0; slot < kSlots; ++slot) {
    // With no table or no current recipe (-1) each slot gets a blank step and is drawn empty.
    if (table == nullptr || id == -1) {
      step = CombiStep();
    } else {
      // The first call starts the table's walk and the later ones continue it, so exactly one call
      // per slot keeps slot and element in line.
      step = slot == 0 ? table->GetFirstElement(id) : table->GetNextElement(id);
    }
    const CombiElement& element = step.element;
    // Elements past kCombiToDismantle are always hidden; from kCombiKnown up to there, those that
    // are not shown results are.
    const bool hidden = element.state > kCombiToDismantle ||
                        (element.state >= kCombiKnown && !workshop::IsShownResult(element.name));
    // A hidden element still uses up its slot, which is drawn empty; the elements after it do not
    // move up.
    if (hidden) step.kind = CombiElementKind::None;
    ShowRowElement(slot, step, combinationMode);
    // A sign stands before its element, so slot 0 has none, and neither does a slot shown empty.
    if (slot == 0 || step.kind == CombiElementKind::None || m_punctuation == nullptr ||
        m_punct[size_t(slot - 1)] == nullptr) {
      continue;
    }
    // The first result after slot 0 gets frame 1 and everything else frame 0: for components A, B
    // and results C, D the signs take frames 0, 1, 0.
    const bool firstResult = step.kind == CombiElementKind::Result && !resultSeen;
    resultSeen = resultSeen || step.kind == CombiElementKind::Result;
    CWidget* sign = m_punct[size_t(slot - 1)];
    CSprItem* clone = m_punctuation->Clone(EmptySlotName("punc", slot - 1), sign->GetX(), sign->GetY());
    if (clone != nullptr) clone->SetFrame(firstResult ? 1 : 0);
    sign->SetItem(clone);
  }
}

// One slot of the row by the element it shows (or none).
void CWorkshopRow::ShowRowElement(int slot, const CombiStep& step, bool combinationMode) {
  CWidget* widget = m_row[size_t(slot)];
  if (widget == nullptr) return;
  const CombiElement& element = step.element;
  const std::string& object = element.name;
  const char* empty = combinationMode ? "voidcmb" : "voiddecmb";
  auto unknownPicture = [this, slot](const std::string& name) -> CItem* {
    // A missing template gives a null picture, which leaves the slot blank but still named.
    CSprItem* clone = m_unknown != nullptr ? m_unknown->Clone(name, 0, 0) : nullptr;
    if (clone != nullptr) clone->SetFrame(0);
    return clone;
  };
  auto knownText = [&object]() { return CMainInterface::TextOf(kHintKnownPrefix) + workshop::GetNameText(object); };
  if (step.kind == CombiElementKind::None) {
    m_context.SetSlotObject(widget, EmptySlotName(empty, slot), "", kHintEmptySlot);
    return;
  }
  const bool inStore = workshop::HasWorkshopObject(object, false);
  switch (element.state) {
    case kCombiUnknown: {
      // In combination mode the name keeps the object although the picture hides it; in
      // decomposition mode the slot is named and hinted like an empty one.
      const std::string name = combinationMode ? SlotName("unknowncmb", object, slot) : EmptySlotName(empty, slot);
      widget->SetItem(unknownPicture(name));
      widget->SetName(name);
      widget->SetTextId(!combinationMode                           ? kHintEmptySlot
                        : step.kind == CombiElementKind::Result ? kHintUnknownResult
                                                                  : kHintUnknownComponent);
      break;
    }
    case kCombiKnown: {
      const std::string name = SlotName(combinationMode ? "knowncmb" : "knowndecmb", object, slot);
      // A known element shows its own picture, at frame 1, just while the workshop has the object;
      // otherwise it gets the unknown picture but keeps its known name.
      if (inStore) {
        m_context.SetSlotObject(widget, name, object, CWidget::kLiteralText);
        if (auto* sprite = dynamic_cast<CSprItem*>(widget->GetItem())) sprite->SetFrame(1);
        // SetSlotObject has marked the text as literal, so the words themselves, prefix and object
        // name, are supplied here.
        widget->SetText(knownText());
      } else {
        widget->SetItem(unknownPicture(name));
        widget->SetName(name);
        widget->SetTextId(combinationMode ? kHintUnknownComponent : kHintEmptySlot);
      }
      break;
    }
    default:
      // Elements in the remaining states are drawn as full objects with their ordinary name text.
      m_context.SetSlotObject(widget, SlotName(combinationMode ? "objcmb" : "objdecmb", object, slot), object,
                              workshop::GetNameTextId(object));
      break;
  }
}

void CWorkshopRow::SendElementsHome(int32_t id, bool combinationMode, CWorkshopFlights& flights,
                                    CWidget* companionHome, CWidget* handHome) {
  CCombiTable* table = workshop::GetCombiTable();
  int slot = 0;
  // Stops at the end of the recipe or of the row, whichever comes first; slots past the last
  // element are not touched.
  for (CombiStep step = table->GetFirstElement(id); step.kind != CombiElementKind::None && slot < kSlots;
       step = table->GetNextElement(id), ++slot) {
    CWidget* widget = m_row[size_t(slot)];
    const CombiElement& element = step.element;
    const bool shown = workshop::IsShownResult(element.name);
    // For A + B giving C with B kept, a combination sends B and C home and drops A's picture,
    // while a decomposition sends A and B and drops C's. An element that is not a shown result
    // stays out in both modes.
    const bool goesHome = combinationMode ? shown && (step.kind == CombiElementKind::Result || element.kept)
                                          : shown && step.kind == CombiElementKind::Component;
    if (goesHome) {
      CWidget* home = workshop::IsCompanionObject(element.name) ? companionHome : handHome;
      // The last argument makes the object enter the store when it lands, so it is in neither the
      // row nor the store while it flies.
      flights.StartFlightFromWidget(element, widget, home, true);
    } else {
      widget->SetItem(nullptr);
    }
    // Renamed whether or not the object flew, so that the slot no longer names an object that has
    // left it.
    widget->SetName(EmptySlotName(combinationMode ? "voidcmb" : "voiddecmb", slot));
    widget->SetTextId(kHintEmptySlot);
  }
}
