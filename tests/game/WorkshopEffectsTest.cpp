/*
 * Checks two calculations of the workshop with tables of inputs and expected results.
 * ApplyRecipeEffects takes a recipe name, two conditions and a store; it returns the effects and
 * updates the counters in that store. StepFlight moves a point toward a target and tells whether
 * it has arrived. Each row works on its own local store or coordinates, so the rows do not depend
 * on each other or on their order.
 */
#include "game/WorkshopEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/WorkshopFlights.h"
#include "game/WorkshopStore.h"

namespace {

using workshop::ApplyRecipeEffects;
using workshop::RecipeConditions;
using workshop::RecipeEffects;
using workshop::WorkshopState;

// The first row of the recipe whose condition holds gives the effects; the
// one-shot counters count as the effects run.
TEST(WorkshopEffects, TheFirstMatchingRowOfTheEffectsTableApplies) {
  struct Case {
    const char* recipe;
    bool lifeFull, batteryOn;
    int oysters, comic04, bonus41, bonus49;  // the store's counters before
    std::vector<std::string> objects;
    int life, bonus;
    const char* comic;
    int voice;
    bool keepOyster;
    int state;
    int oystersAfter, comic04After, bonus41After, bonus49After;
  };
  // Combi2 chooses its comic by the oyster count before the call: 0 gives BDi_06, 1 gives BDi_07,
  // 2 gives BDi_08 and keeps the oyster, 3 gives BDi_07 again, and the count rises by one each
  // time. Combi41 and Combi49 show their comic again but give the bonus just while their counter
  // is 0. The rows with a voice line lead to state 8, the others to state 4. A name that matches
  // no row, such as "combi1" in lower case, gives no effects and state 4.
  const Case cases[] = {
      {"Combi1", true, false, 0, 0, 0, 0, {"NoixDeCocoOuverte"}, 0, 0, "", 0, false, 4, 0, 0, 0, 0},
      {"Combi1", false, false, 0, 0, 0, 0, {}, 3, 0, "scp/bds/BDi_02.scp", 0, false, 4, 0, 0, 0, 0},
      {"Combi2", false, false, 0, 0, 0, 0, {}, 1, 0, "scp/bds/BDi_06.scp", 0, false, 4, 1, 0, 0, 0},
      {"Combi2", true, false, 1, 0, 0, 0, {}, 0, 0, "scp/bds/BDi_07.scp", 0, false, 4, 2, 0, 0, 0},
      {"Combi2", false, false, 2, 0, 0, 0, {}, 0, 0, "scp/bds/BDi_08.scp", 0, true, 4, 3, 0, 0, 0},
      {"Combi2", false, false, 3, 0, 0, 0, {}, 1, 0, "scp/bds/BDi_07.scp", 0, false, 4, 4, 0, 0, 0},
      {"Combi3", false, false, 0, 0, 0, 0, {"Perle"}, 1, 0, "scp/bds/BDi_09.scp", 0, false, 4, 0, 0, 0, 0},
      {"Combi3", true, false, 0, 0, 0, 0, {"Perle"}, 0, 0, "scp/bds/BDi_09.scp", 0, false, 4, 0, 0, 0, 0},
      {"Combi4", true, false, 0, 0, 0, 0, {"OeufDOiseau"}, 0, 0, "", 127, false, 8, 0, 0, 0, 0},
      {"Combi175", true, false, 0, 0, 0, 0, {"OeufDeTortue"}, 0, 0, "", 127, false, 8, 0, 0, 0, 0},
      {"Combi175", false, false, 0, 0, 0, 0, {}, 2, 0, "scp/bds/BDi_12.scp", 0, false, 4, 0, 0, 0, 0},
      {"Combi16", false, false, 0, 0, 0, 0, {}, 0, 0, "scp/bds/BDi_01.scp", 0, false, 4, 0, 0, 0, 0},
      {"Combi41", false, false, 0, 0, 0, 0, {}, 0, 5, "scp/bds/BDi_11.scp", 0, false, 4, 0, 0, 1, 0},
      {"Combi41", false, false, 0, 0, 1, 0, {}, 0, 0, "scp/bds/BDi_11.scp", 0, false, 4, 0, 0, 1, 0},
      {"Combi49", false, false, 0, 0, 0, 0, {}, 0, 2, "scp/bds/BDi_10.scp", 0, false, 4, 0, 0, 0, 1},
      {"Combi49", false, false, 0, 0, 0, 1, {}, 0, 0, "scp/bds/BDi_10.scp", 0, false, 4, 0, 0, 0, 1},
      {"Combi132", false, true, 0, 0, 0, 0, {}, 0, 0, "", 0, false, 4, 0, 0, 0, 0},
      {"Combi133", false, false, 0, 0, 0, 0, {}, 0, 0, "scp/bds/BDp_06.scp", 1022, false, 8, 0, 0, 0, 0},
      {"Combi6", false, false, 0, 0, 0, 0, {}, 0, 0, "scp/bds/BDi_05.scp", 0, false, 4, 0, 0, 0, 0},
      {"Combi9", false, false, 0, 0, 0, 0, {}, 0, 0, "scp/bds/BDi_04.scp", 0, false, 4, 0, 1, 0, 0},
      {"Combi164", false, false, 0, 1, 0, 0, {}, 0, 0, "", 0, false, 4, 0, 1, 0, 0},
      {"Combi50", false, false, 0, 0, 0, 0, {}, 0, 0, "", 0, false, 4, 0, 0, 0, 0},
      {"combi1", true, false, 0, 0, 0, 0, {}, 0, 0, "", 0, false, 4, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.recipe) + (c.lifeFull ? " life full" : "") + (c.batteryOn ? " battery on" : "") +
                 " oysters " + std::to_string(c.oysters));
    WorkshopState store;
    store.oysterCount = c.oysters;
    store.comic04Given = c.comic04;
    store.combi41BonusGiven = c.bonus41;
    store.combi49BonusGiven = c.bonus49;
    // The counters must be set before this call, since they help to choose the row, and the same
    // store is read again below for the new counts.
    const RecipeEffects effects = ApplyRecipeEffects(c.recipe, RecipeConditions{c.lifeFull, c.batteryOn}, store);
    EXPECT_EQ(effects.objectsAdded, c.objects);
    EXPECT_EQ(effects.lifeToAdd, c.life);
    EXPECT_EQ(effects.bonusToAdd, c.bonus);
    EXPECT_EQ(effects.comic, c.comic);
    EXPECT_EQ(effects.voiceLine, c.voice);
    EXPECT_EQ(effects.keepOyster, c.keepOyster);
    EXPECT_EQ(effects.nextState, c.state);
    EXPECT_EQ(store.oysterCount, c.oystersAfter);
    EXPECT_EQ(store.comic04Given, c.comic04After);
    EXPECT_EQ(store.combi41BonusGiven, c.bonus41After);
    EXPECT_EQ(store.combi49BonusGiven, c.bonus49After);
  }
}

// One screen unit a second: 1/60 of a unit a frame at 60 frames a second,
// nothing while the rate is not measured; within a step the flight has
// arrived where it is.
TEST(WorkshopFlight, StepsOneScreenUnitASecondTowardItsTarget) {
  struct Case {
    float x, y, targetX, targetY, rate;
    bool arrived;
    float afterX, afterY;
  };
  const float step60 = 60.0f / 60.0f * 0.016666668f;
  // At 60 frames a second the step is 1/60, about 0.0167, and at 30 it is twice that. The target
  // at (0.3, 0.4) is 0.5 away, so the step splits into 0.6 and 0.8 of its length. A distance of
  // 0.01 is less than a step: the flight has arrived, and the point is not moved onto the target.
  // With a rate of 0 nothing moves, but a point already on its target still counts as arrived.
  const Case cases[] = {
      {0, 0, 1, 0, 60, false, step60, 0},
      {0, 0, 0, 1, 30, false, 0, 2 * step60},
      {0, 0, 0.3f, 0.4f, 60, false, 0.6f * step60, 0.8f * step60},
      {0, 0, 0.01f, 0, 60, true, 0, 0},
      {0, 0, 1, 0, 0, false, 0, 0},
      {0.5f, 0.5f, 0.5f, 0.5f, 0, true, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    // StepFlight writes the new place into its first two arguments, so it gets copies and the row
    // stays as it was.
    float x = c.x, y = c.y;
    EXPECT_EQ(CWorkshopFlights::StepFlight(x, y, c.targetX, c.targetY, c.rate), c.arrived);
    EXPECT_NEAR(x, c.afterX, 1e-6f);
    EXPECT_NEAR(y, c.afterY, 1e-6f);
  }
}

}  // namespace
