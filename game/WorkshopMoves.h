#pragma once

struct WorkshopItem;
class CWidget;
class CWorkshopCombination;
class CWorkshopContext;
class CWorkshopGrid;
class CWorkshopPointer;

// The player's hands in the workshop: taking objects from the grid, the
// hand pile and the companion, putting them down, storing the whole pile.
// Dropping the held object onto another object is the combination's.
class CWorkshopMoves {
 public:
  CWorkshopMoves(const CWorkshopContext& context, CWorkshopGrid& grid, CWorkshopPointer& pointer,
                 CWorkshopCombination& combination);

  void OnInventoryObjectClick(CWidget* widget);
  void OnEmptyCellClick(CWidget* widget);
  void OnHandObjectClick(CWidget* widget);
  void OnEmptyHandClick();
  void OnCompanionSlotClick(CWidget* widget);
  void StoreAll();

 private:
  void TakeFrom(CWidget* widget, const WorkshopItem& object);

  const CWorkshopContext& m_context;
  CWorkshopGrid& m_grid;
  CWorkshopPointer& m_pointer;
  CWorkshopCombination& m_combination;
};
