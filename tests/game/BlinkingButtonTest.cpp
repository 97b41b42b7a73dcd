#include "game/BlinkingButton.h"

#include <gtest/gtest.h>

#include <cstdint>

// A waiting button turns its picture only when more than a quarter second
// has passed since its last turn, counted from that turn.
TEST(BlinkingButton, TurnsAfterMoreThanAQuarterSecondSinceItsLastTurn) {
  struct Step {
    const char* why;
    uint32_t now;
    int frame;
  };
  const Step steps[] = {
      {"a quarter second is not enough", 1250, 0},
      {"a millisecond more turns it", 1251, 1},
      {"the next turn counts from the last one", 1501, 1},
      {"and comes a quarter second after it", 1502, 0},
  };
  CBlinkingButton button;
  button.Restart(1000);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    button.Blink(step.now);
    EXPECT_EQ(button.GetFrame(), step.frame);
  }
  button.Blink(1800);
  button.Restart(2000);
  EXPECT_EQ(button.GetFrame(), 0) << "a restart shows the first picture";
}
