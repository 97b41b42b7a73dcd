#include "game/WorkshopFlights.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "tests/game/WorkshopFixture.h"

namespace {

// One screen unit a second: 1/60 of the screen a frame.
constexpr float kFrameRate = 60;

std::vector<std::string> PileNames() {
  std::vector<std::string> names;
  for (const WorkshopItem& item : workshop::GetHandPile()) names.push_back(item.name);
  return names;
}

class WorkshopFlightsTest : public WorkshopStoreTest {
 protected:
  // A picture leaves (x, y) for the middle of the slot.
  void Send(const char* object, float x, float y, CWidget& slot, bool giveBack) {
    flights.StartFlight(WorkshopItem{object, 7, 0}, std::make_unique<CSprItem>(), x, y, &slot, giveBack);
  }

  CWorkshopFlights flights;
  // Slots whose middle is at (0.5, 0.5).
  CWidget home{"home", 0.5f - 0.0380859375f, 0.5f - 0.0380859375f, 0.076f, 0.076f, 0, -1, true, false};
  CWidget slot{"slot", 0.5f - 0.0380859375f, 0.5f - 0.0380859375f, 0.076f, 0.076f, 0, -1, true, false};
};

// An object sent home goes back into the store in the frame it lands, and
// only once; one flying into the row stays out of the store.
TEST_F(WorkshopFlightsTest, AnObjectSentHomeIsBackInTheStoreOnceWhenItLands) {
  struct Case {
    const char* why;
    bool giveBack;
    std::vector<std::string> pile;
  };
  const Case cases[] = {
      {"sent home", true, {"Couteau"}},
      {"into the row", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    workshop::ResetWorkshopStore();
    Send("Couteau", 0.5f, 0.2f, c.giveBack ? home : slot, c.giveBack);
    int frames = 0;
    for (; frames < 100 && !flights.IsEmpty(); ++frames) {
      EXPECT_TRUE(PileNames().empty()) << "frame " << frames;
      flights.UpdateFlights(kFrameRate);
    }
    EXPECT_EQ(frames, 18) << "0.3 of the screen at 1/60 a frame, within a step";
    for (int more = 0; more < 5; ++more) flights.UpdateFlights(kFrameRate);
    EXPECT_EQ(PileNames(), c.pile);
  }
}

// Each flight lands in its own time: the near one leaves the list while the
// far one flies on, and the pile takes them in the order they land.
TEST_F(WorkshopFlightsTest, FlightsLandEachInItsOwnTime) {
  Send("Perle", 0.5f, 0.1f, home, true);
  Send("Osier", 0.5f, 0.45f, home, true);
  for (int frame = 0; frame < 3; ++frame) flights.UpdateFlights(kFrameRate);
  EXPECT_EQ(flights.GetCount(), 1u);
  EXPECT_EQ(PileNames(), std::vector<std::string>{"Osier"});
  for (int frame = 0; frame < 30 && !flights.IsEmpty(); ++frame) flights.UpdateFlights(kFrameRate);
  EXPECT_TRUE(flights.IsEmpty());
  EXPECT_EQ(PileNames(), (std::vector<std::string>{"Perle", "Osier"}));
}

// A slot that shows no picture still sends its object: it lands in the
// next frame rather than being lost.
TEST_F(WorkshopFlightsTest, AnObjectWithoutAPictureLandsAtOnce) {
  CWidget source{"objcmb(Perle 0)", 0.2f, 0.8f, 0.076f, 0.076f, 0, -1, true, false};
  flights.StartFlightFromWidget(WorkshopItem{"Perle", 3, 0}, &source, &home, true);
  EXPECT_EQ(flights.GetCount(), 1u);
  flights.UpdateFlights(kFrameRate);
  EXPECT_TRUE(flights.IsEmpty());
  EXPECT_EQ(PileNames(), std::vector<std::string>{"Perle"});
}

}  // namespace
