/*
 * Puts together one text about the held object from the main interface's texts and the combination
 * table, and shows the part that starts at the scroll position. The methods share that position
 * and the line count: a released text button moves m_textScroll alone, so BuildHeldDescription has
 * to run again before the shown text follows. The rebuild also measures the lines and then enables
 * the buttons, whose limits depend on that count.
 */
#include "game/WorkshopDescription.h"

#include <algorithm>

#include "game/GameGlobals.h"
#include "game/MainInterface.h"
#include "game/WorkshopContext.h"
#include "game/WorkshopStore.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kTextHolding = 105, kTextMadeOf = 106, kTextHint = 107, kTextNoBattery = 108;
constexpr int kShownLines = 7;
constexpr int kScrollLines = 6;

}  // namespace

CWorkshopDescription::CWorkshopDescription(const CWorkshopContext& context) : m_context(context) {}

// What the held object is, what it was made of when it can be taken apart,
// its description and its hint (unless they begin with "~").
void CWorkshopDescription::BuildHeldDescription() {
  const WorkshopItem& held = workshop::GetHeldObject();
  std::string text = CMainInterface::TextOf(kTextHolding) + workshop::GetNameText(held.name);
  CCombiTable* table = workshop::GetCombiTable();
  if (table != nullptr && table->IsDecomposable(held.name)) {
    text += "\r\n" + CMainInterface::TextOf(kTextMadeOf);
    // Empty before the first component and " + " afterwards, so two components read "A + B" with
    // no sign at either end.
    const char* separator = "";
    for (CombiStep step = table->GetFirstMadeElement(held); step.kind != CombiElementKind::None;
         step = table->GetNextMadeElement(held)) {
      if (step.kind != CombiElementKind::Component) continue;
      text += separator + workshop::GetNameText(step.element.name);
      separator = " + ";
    }
  }
  const std::string description = CMainInterface::TextOf(workshop::GetDescriptionTextId(held.name));
  // rfind with position 0 can match at the start alone, so this is a prefix test; a "~" further
  // inside the text does not hide it.
  if (description.rfind('~', 0) != 0) text += "\r\n\r\n" + description;
  const std::string hint = CMainInterface::TextOf(workshop::GetHintTextId(held.name));
  if (hint.rfind('~', 0) != 0) {
    text += "\r\n\r\n" + CMainInterface::TextOf(kTextHint) +
            (IsBatteryOn() ? hint : CMainInterface::TextOf(kTextNoBattery));
  }
  // Stored before the interface is looked up, so GetDescription has the full text even when there
  // is nowhere to show it.
  m_description = std::move(text);
  CMainInterface* main = m_context.Main();
  if (main == nullptr) return;
  // The text area shows the lines from the scroll position on.
  size_t from = 0;
  // Each pass skips one line break: at scroll 2, "a\r\nb\r\nc" is shown from index 6, the "c".
  // Running out of breaks leaves npos, which shows an empty text.
  for (int line = 0; line < m_textScroll && from != std::string::npos; ++line) {
    from = m_description.find("\r\n", from);
    if (from != std::string::npos) from += 2;
  }
  const std::string shown = from == std::string::npos ? std::string() : m_description.substr(from);
  const uint32_t white = kWhite;
  main->DisplayText(shown, &white, 0);
  CTxtItem* area = main->GetCurrentText();
  // The area holds just the lines after the scroll position, so the skipped ones are added back: 4
  // lines counted at scroll 6 make 10.
  m_textLines = area != nullptr ? area->CountLines() + m_textScroll : 0;
  if (m_textLines < kShownLines) main->DisplayText(shown, &white, CMainInterface::kCentred);
  UpdateTextScrollButtons();
}

void CWorkshopDescription::UpdateTextScrollButtons() {
  CMainInterface* main = m_context.Main();
  if (main == nullptr) return;
  CWidget* up = main->FindWidget("TxtUp");
  CWidget* pageUp = main->FindWidget("TxtPgUp");
  CWidget* down = main->FindWidget("TxtDown");
  CWidget* pageDown = main->FindWidget("TxtPgDown");
  if (workshop::GetHeldSprite() == nullptr) {
    // With nothing held the position returns to the top, so the next object's text does not open
    // part-way down.
    m_textScroll = 0;
    for (CWidget* button : {up, pageUp, down, pageDown}) CWorkshopContext::EnableWidget(button, false);
    return;
  }
  CWorkshopContext::EnableWidget(up, m_textScroll > 0);
  CWorkshopContext::EnableWidget(pageUp, m_textScroll > 0);
  // Ten lines with seven shown can move down while the scroll is below 3.
  CWorkshopContext::EnableWidget(down, m_textScroll < m_textLines - kShownLines);
  CWorkshopContext::EnableWidget(pageDown, m_textScroll < m_textLines - kShownLines);
}

void CWorkshopDescription::OnTextScrollRelease(const std::string& name) {
  if (name == "TxtUp") {
    m_textScroll = std::max(0, m_textScroll - kScrollLines);
  } else if (name == "TxtDown") {
    // With 10 lines, steps from 0 go to 6 and then stop at 8; the inner max keeps the limit from
    // going negative for a text of one line or none.
    m_textScroll = std::min(m_textScroll + kScrollLines, std::max(0, m_textLines - 2));
  } else if (name == "TxtPgUp") {
    m_textScroll = 0;
  } else if (name == "TxtPgDown") {
    m_textScroll = std::max(0, m_textLines - kShownLines);
  }
}
