#pragma once

#include <cstdint>
#include <string>

#include "game/WorkshopWait.h"

class CWidget;
class CWorkshopContext;
class CWorkshopFlights;
class CWorkshopGrid;
class CWorkshopPointer;
class CWorkshopRow;

// The workshop's "Unmount" key: the held object is taken apart by the
// combination that made it, the row shows its parts, and after a pause the
// components fly home.
class CWorkshopDecomposition {
 public:
  enum { kIdle = 0, kWait = 1, kDistribute = 2, kClose = 3 };

  CWorkshopDecomposition(const CWorkshopContext& context, CWorkshopRow& row, CWorkshopFlights& flights,
                         CWorkshopPointer& pointer, const CWorkshopGrid& grid);

  void AddUnmountKey();
  CWidget* GetUnmountKey() const { return m_unmount; }

  void OnUnmountClick();
  // One step of the state machine, once a frame while a decomposition runs.
  void UpdateDecomposition(uint32_t now, bool leftButtonDown);

  int GetState() const { return m_state; }

 private:
  void StartDismantle(uint32_t now);
  std::string BuildDecompositionReport(int32_t id) const;

  const CWorkshopContext& m_context;
  CWorkshopRow& m_row;
  CWorkshopFlights& m_flights;
  CWorkshopPointer& m_pointer;
  const CWorkshopGrid& m_grid;
  CWidget* m_unmount = nullptr;  // the widget belongs to the screen's root
  int m_state = kIdle;
  CWorkshopWait m_wait;
};
