/*
 * Keeps a list of sprites travelling to target widgets and moves each one a step per update.
 * Starting a flight hands the sprite to the list, which owns it until landing; the target is a
 * plain pointer and has to outlive the flight. On landing the entry is erased, and an object sent
 * home goes back into the store at that moment, not when it leaves.
 */
#include "game/WorkshopFlights.h"

#include <cmath>

#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

// Where a flight aims in its target widget, and where it leaves its source:
// the middle of a 78-pixel slot of the layout.
constexpr float kSlotMiddle = 0.0380859375f;
// Half a 78-pixel slot in a 1024 by 768 layout: about 0.038 across and 0.051 down.
constexpr float kSourceMiddleX = 39.0f / 1024;
constexpr float kSourceMiddleY = 39.0f / 768;

}  // namespace

CWorkshopFlights::CWorkshopFlights() = default;

CWorkshopFlights::~CWorkshopFlights() = default;

bool CWorkshopFlights::StepFlight(float& x, float& y, float targetX, float targetY, float framesPerSecond) {
  // The two factors cancel to one over the frame rate: about 0.0167 per frame at 60, 0.033 at 30.
  const float step = framesPerSecond > 0 ? 60.0f / framesPerSecond * 0.016666668f : 0.0f;
  const float dx = targetX - x, dy = targetY - y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // Also guards the division below, since a distance of 0 is never greater than the step.
  if (distance <= step) return true;
  x += dx / distance * step;
  y += dy / distance * step;
  return false;
}

void CWorkshopFlights::StartFlight(const WorkshopItem& object, std::unique_ptr<CSprItem> sprite, float x, float y,
                                   CWidget* target, bool giveBack) {
  if (sprite != nullptr) {
    sprite->SetPosition(x, y);
  }
  m_flights.push_back(WorkshopFlight{object, std::move(sprite), target, giveBack});
}

void CWorkshopFlights::StartFlightFromWidget(const WorkshopItem& object, CWidget* source, CWidget* target,
                                             bool giveBack) {
  CItem* item = source->TakeItem();
  std::unique_ptr<CSprItem> sprite(dynamic_cast<CSprItem*>(item));
  // An item that is not a sprite cannot fly and has no owner once taken from the widget, so it is
  // freed here.
  if (sprite == nullptr) delete item;
  StartFlight(object, std::move(sprite), source->GetX() + kSourceMiddleX, source->GetY() + kSourceMiddleY, target,
              giveBack);
}

void CWorkshopFlights::UpdateFlights(float framesPerSecond) {
  for (auto flight = m_flights.begin(); flight != m_flights.end();) {
    // A flight with no target or picture counts as landed, so its object still reaches the store.
    bool arrived = flight->target == nullptr || flight->sprite == nullptr;
    if (!arrived) {
      float x = flight->sprite->GetX(), y = flight->sprite->GetY();
      arrived = StepFlight(x, y, flight->target->GetX() + kSlotMiddle, flight->target->GetY() + kSlotMiddle,
                           framesPerSecond);
      flight->sprite->SetPosition(x, y);
    }
    if (!arrived) {
      ++flight;
      continue;
    }
    // Has to come before the erase, which destroys the entry holding the object; the same instance
    // id goes back with it.
    if (flight->giveBack) workshop::AddWorkshopObject(flight->object.name, flight->object.instanceId);
    flight = m_flights.erase(flight);
  }
}

void CWorkshopFlights::Draw() const {
  for (const WorkshopFlight& flight : m_flights) {
    if (flight.sprite != nullptr) flight.sprite->OnPaint();
  }
}
