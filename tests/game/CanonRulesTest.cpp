/*
 * Checks the cannon's rules, which are called without any object and depend only on a frame number
 * or a drawn number. Frames in the tables lie between 0 and 359 and wrap. The robot's target is
 * worked out for one frame and then handed to the check that tells whether another frame has
 * reached it.
 */
#include <gtest/gtest.h>

#include "game/Canon.h"

namespace {

TEST(CanonRules, TheFlamesHitOnlyInsideTheFiringWindows) {
  struct Case {
    int frame;
    bool hit;
    bool grapeshotHit;
  } cases[] = {{0, true, true},     {11, true, true},     {12, false, true},    {18, false, true},
               {19, false, false},  {115, false, false},  {116, false, true},   {121, true, true},
               {126, true, true},   {127, false, true},   {130, false, true},   {131, false, false},
               {209, false, false}, {210, false, true},   {211, true, true},    {217, true, true},
               {218, false, true},  {224, false, true},   {225, false, false},  {345, false, false},
               {346, false, true},  {353, false, true},   {354, true, true},    {359, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(CanonRules::IsHit(c.frame), c.hit) << c.frame;
    EXPECT_EQ(CanonRules::IsGrapeshotHit(c.frame), c.grapeshotHit) << c.frame;
  }
}

// A frame already on a multiple takes the next one: 30 aims at 60. From 330 on the target is 0,
// where a plain "frame >= target" would fire at once; 345 and 359 must still count as aiming, 0
// and 29 as arrived.
TEST(CanonRules, TheRobotAimsAtTheNextMultipleOfThirtyAndWrapsToZero) {
  struct Case {
    int frame;
    int target;
    int firesAt;     // a frame at which it fires
    int holdsAt;     // a frame at which it still aims
  } cases[] = {{0, 30, 30, 29}, {29, 30, 31, 29}, {30, 60, 60, 59}, {200, 210, 210, 200},
               {329, 330, 359, 329}, {330, 0, 0, 345}, {345, 0, 29, 359}};
  for (const Case& c : cases) {
    EXPECT_EQ(CanonRules::RobotTarget(c.frame), c.target) << c.frame;
    EXPECT_TRUE(CanonRules::HasReachedTarget(c.firesAt, c.target)) << c.frame;
    EXPECT_FALSE(CanonRules::HasReachedTarget(c.holdsAt, c.target)) << c.frame;
  }
}

TEST(CanonRules, TheRobotsFirstShotAlwaysMissesThenOneDrawInThreeHits) {
  for (int draw = 0; draw <= 3; ++draw) {
    EXPECT_FALSE(CanonRules::RobotShotHits(true, draw)) << draw;
    EXPECT_EQ(CanonRules::RobotShotHits(false, draw), draw == 0) << draw;
  }
}

}  // namespace
