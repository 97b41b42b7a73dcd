#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "game/CombiTable.h"

class CSprItem;
class CWidget;

// An object on its way across the workshop's screen, to a slot of the
// combination row or back home to the hand pile or the companion.
struct WorkshopFlight {
  WorkshopItem object;
  std::unique_ptr<CSprItem> sprite;
  CWidget* target = nullptr;
  // The object goes back into the store when it lands.
  bool giveBack = false;
};

// The objects flying across the workshop's screen, in the order they left.
// Both the combination and the decomposition send objects on their way here
// and wait until every one has landed.
class CWorkshopFlights {
 public:
  // One frame of a flight toward the target point: one screen unit per
  // second at the measured frame rate, nothing at a rate of 0. True once
  // the sprite is within a step of the target (it does not snap onto it).
  static bool StepFlight(float& x, float& y, float targetX, float targetY, float framesPerSecond);

  CWorkshopFlights();
  ~CWorkshopFlights();

  void StartFlight(const WorkshopItem& object, std::unique_ptr<CSprItem> sprite, float x, float y, CWidget* target,
                   bool giveBack);
  // The source widget's picture is what flies; the widget loses it.
  void StartFlightFromWidget(const WorkshopItem& object, CWidget* source, CWidget* target, bool giveBack);
  // Every flight one step on; the ones that land leave the list, giving
  // their object back to the store when they were sent home.
  void UpdateFlights(float framesPerSecond);
  void Draw() const;

  bool IsEmpty() const { return m_flights.empty(); }
  size_t GetCount() const { return m_flights.size(); }

 private:
  std::vector<WorkshopFlight> m_flights;
};
