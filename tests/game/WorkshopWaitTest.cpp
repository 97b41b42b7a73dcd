#include "game/WorkshopWait.h"

#include <gtest/gtest.h>

#include <cstdint>

// The row's pause ends strictly after three seconds, or at a click; once
// ended it is off, so that the row does not send its objects home twice.
TEST(WorkshopWait, EndsAfterThreeSecondsOrAtAClickAndIsThenOff) {
  struct Case {
    const char* why;
    uint32_t start;
    uint32_t elapsed;
    bool click;
    bool over;
  };
  const Case cases[] = {
      {"just started", 1000, 0, false, false},
      {"three seconds are still the pause", 1000, 3000, false, false},
      {"a millisecond more ends it", 1000, 3001, false, true},
      {"a click ends it at once", 1000, 10, true, true},
      {"the clock wrapping during the pause", 0xFFFFF000u, 3000, false, false},
      {"the clock wrapping, three seconds past", 0xFFFFF000u, 3001, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CWorkshopWait wait;
    EXPECT_FALSE(wait.IsStarted());
    wait.Start(c.start);
    EXPECT_TRUE(wait.IsStarted());
    EXPECT_EQ(wait.IsOver(c.start + c.elapsed, c.click), c.over);
    EXPECT_EQ(wait.IsStarted(), !c.over);
  }
}
