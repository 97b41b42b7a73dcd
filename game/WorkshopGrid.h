#pragma once

#include <array>
#include <cstddef>

class CWidget;
class CWorkshopContext;

// The slots the workshop shows from its store: the 7 x 4 cells of the
// current inventory page, the four slots of the hand pile (only the top one
// takes clicks) and the companion's slot. Their names carry what they hold
// ("objinv(Couteau 2 1)", "objcaph(Couteau 0)", the companion object's own
// name) and are read back on clicks.
class CWorkshopGrid {
 public:
  static constexpr int kHandSlots = 4;

  explicit CWorkshopGrid(const CWorkshopContext& context);

  void BuildInventoryGrid();
  // The cells follow the current page of the store.
  void RefreshInventoryGrid();
  // Once a frame: the cells again when the store changed since they were
  // last shown.
  void RefreshIfStoreChanged();
  // The next frame shows the cells again, whatever the store did.
  void ShowCellsAgain() { --m_gridVersion; }
  void CreateCompanionSlot();
  void BuildHandSlots();
  void RefreshHandPile();
  void RefreshCompanionSlot();

  CWidget* GetCell(int column, int row) const { return m_cells[size_t(column * 4 + row)]; }
  CWidget* GetHandSlot(int slot) const { return m_hand[size_t(slot)]; }
  CWidget* GetCompanion() const { return m_companion; }

 private:
  const CWorkshopContext& m_context;
  // The widgets belong to the screen's root.
  std::array<CWidget*, 28> m_cells{};
  std::array<CWidget*, kHandSlots> m_hand{};
  CWidget* m_companion = nullptr;
  unsigned m_gridVersion = 0;
};
