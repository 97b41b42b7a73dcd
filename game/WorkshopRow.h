#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/CombiTable.h"

class CSprItem;
class CWidget;
class CWorkshopFlights;
class CWorkshopContext;

// The workshop's combination row: six slots with the plus and equals signs
// between them, showing the elements of the current combination or of the
// current decomposition. Slot names carry what a slot shows
// ("objcmb(Couteau 2)") and are read back on clicks.
class CWorkshopRow {
 public:
  static constexpr int kSlots = 6;

  // "prefix(object slot)" and "prefix(slot)".
  static std::string SlotName(const char* prefix, const std::string& object, int slot);
  static std::string EmptySlotName(const char* prefix, int slot);

  explicit CWorkshopRow(const CWorkshopContext& context);
  ~CWorkshopRow();

  // The question mark of unknown elements and the signs.
  void MakeSprites();
  void BuildRow();
  // The six slots and five signs from the current combination (true) or the
  // current decomposition (false).
  void RefreshCombinationRow(bool combinationMode);
  void ClearPunctuation();
  // What the player keeps of the row flies home, to the companion's slot
  // or to the hand pile's top slot; the slots empty.
  void SendElementsHome(int32_t id, bool combinationMode, CWorkshopFlights& flights, CWidget* companionHome,
                        CWidget* handHome);

  CWidget* GetSlot(int slot) const { return m_row[size_t(slot)]; }

 private:
  void ShowRowElement(int slot, const CombiStep& step, bool combinationMode);

  const CWorkshopContext& m_context;
  std::unique_ptr<CSprItem> m_unknown;
  std::unique_ptr<CSprItem> m_punctuation;
  std::array<CWidget*, kSlots> m_row{};  // the widgets belong to the screen's root
  std::array<CWidget*, kSlots - 1> m_punct{};
};
