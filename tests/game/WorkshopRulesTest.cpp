/*
 * Checks the rules by which workshop objects are sorted, change with time, give something back or
 * count as a bad fire. The tests fill the shared workshop state directly, call one rule and read
 * the same state again. The base fixture empties that state around each test and installs the
 * test's own combination table, in which Made() builds objects whose ids the rules can look up.
 */
#include "game/WorkshopRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/CombiTable.h"
#include "game/WorkshopStore.h"
#include "tests/game/WorkshopFixture.h"

namespace {

using workshop::GetWorkshopState;
using workshop::WorkshopState;

class WorkshopRules : public WorkshopStoreTest {
 protected:
  // A made object of the recipe that holds these components, as the
  // workshop gives it: its instance id leads back to what went in.
  WorkshopItem Made(const std::vector<std::string>& components, const std::string& result) {
    int slotA, slotB;
    // The first two components open the combination and the others join it one by one, so the list
    // needs at least two names. With Briquet, ChiffonBrule and Houille, the third is added under
    // instance id 3.
    const int32_t id = table.BeginCombination({components[0], 1, 0}, {components[1], 2, 0}, slotA, slotB).id;
    for (size_t i = 2; i < components.size(); ++i) table.AddToCombination(id, {components[i], int32_t(i + 1), 0});
    EXPECT_TRUE(table.IsCombinationComplete(id));
    // The id must still lead to the components after the combination is closed, as the lens and
    // burnt rag tests need, so it is committed first.
    table.CommitCombination(id);
    table.CloseCombination(id);
    return {result, id, 0};
  }
};

// Names are compared whole and with their case: "zib" and a name with a trailing blank do not
// match. SingeSavonne is on both lists, a companion object that is also hidden as a result.
TEST_F(WorkshopRules, CompanionObjectsAndHiddenResultsAreFixedLists) {
  for (const char* name : {"Zib", "ZibTenantUnCouteau", "SingeSavonne", "ZibTenantUnMorceauDeGraisse"}) {
    EXPECT_TRUE(workshop::IsCompanionObject(name)) << name;
  }
  for (const char* name : {"zib", "Couteau", "", "ZibTenantUnCouteau "}) EXPECT_FALSE(workshop::IsCompanionObject(name));
  for (const char* name : {"Annexe1", "Annexe4", "NoixExplosee", "ZibSurMatelas", "Serpent", "SingeSavonne"}) {
    EXPECT_FALSE(workshop::IsShownResult(name)) << name;
  }
  for (const char* name : {"Briquet", "annexe1", "Annexe5"}) EXPECT_TRUE(workshop::IsShownResult(name)) << name;
}

TEST_F(WorkshopRules, ACompanionObjectGoesToTheCompanionAnyOtherOnTopOfThePile) {
  workshop::AddWorkshopObject("Couteau", 4);
  workshop::AddWorkshopObject("ZibTenantUnCouteau", 5);
  workshop::AddWorkshopObject("Zib", 6);
  workshop::AddWorkshopObject("Silex", 7);
  EXPECT_EQ(GetWorkshopState().companion.name, "Zib") << "the newest replaces the companion's";
  EXPECT_EQ(GetWorkshopState().companion.instanceId, 6);
  ASSERT_EQ(GetWorkshopState().handPile.size(), 2u);
  EXPECT_EQ(GetWorkshopState().handPile.front().name, "Silex");
  EXPECT_TRUE(workshop::HasWorkshopObject("Zib", false));
}

// Boiling water cools after 30 s wherever it is while the workshop is open;
// outside it only the held object changes. An age of exactly the delay is
// not enough; a time stamp ahead of the clock is very old.
TEST_F(WorkshopRules, BoilingWaterCoolsAfterThirtySeconds) {
  // The age is the clock minus the stamp in unsigned 32 bits. From 10000 to 40000 it is 30000, not
  // yet over the delay. A stamp of 50000 at 40000 wraps to 4294957296, far beyond it.
  struct Case {
    const char* why;
    uint32_t stamp;
    uint32_t now;
    bool fullScan;
    bool cellChanges, pileChanges, heldChanges;
  };
  const Case cases[] = {
      {"30 s exactly", 10000, 40000, true, false, false, false},
      {"one millisecond more", 10000, 40001, true, true, true, true},
      {"outside the workshop", 10000, 40001, false, false, false, true},
      {"stamped ahead of the clock", 50000, 40000, true, true, true, true},
      {"fresh", 39000, 40000, true, false, false, false},
  };
  for (const Case& c : cases) {
    workshop::ResetWorkshopStore();
    GetWorkshopState().pages[3][{2, 1}] = {"EauBouillante", 1, c.stamp};
    GetWorkshopState().handPile = {{"Silex", 2, 0}, {"EauBouillante", 3, c.stamp}};
    ASSERT_TRUE(workshop::HoldObject({"EauBouillante", 4, c.stamp}, "Spr\\Eau.spr"));
    // Both values are taken after the setup, which changes the store itself, so a difference below
    // comes from the timed update alone.
    const unsigned version = workshop::GetStoreVersion();
    const int32_t nextId = CCombiTable::NextId();
    workshop::UpdateTimedChanges(c.now, c.fullScan);
    const WorkshopState& state = GetWorkshopState();
    EXPECT_EQ(state.pages[3].at({2, 1}).name, c.cellChanges ? "Eau" : "EauBouillante") << c.why;
    EXPECT_EQ(state.handPile[1].name, c.pileChanges ? "Eau" : "EauBouillante") << c.why;
    EXPECT_EQ(state.handPile[0].name, "Silex") << c.why;
    EXPECT_EQ(state.held.name, c.heldChanges ? "Eau" : "EauBouillante") << c.why;
    if (c.heldChanges) {
      EXPECT_EQ(state.held.timeStamp, c.now) << c.why << ": a new object";
      EXPECT_GE(state.held.instanceId, nextId) << c.why;
    }
    // The pile needs no term of its own here, because in these rows it changes only together with
    // the cell.
    EXPECT_EQ(workshop::GetStoreVersion() != version, c.cellChanges || c.heldChanges) << c.why;
  }
}

TEST_F(WorkshopRules, WetAlgaeDryOnlyOnceThePotteryIsKnown) {
  GetWorkshopState().handPile = {{"AlguesHumides", 1, 0}};
  // The age is 1000000 ms and the algae are still wet, so time alone does not dry them.
  workshop::UpdateTimedChanges(1000000, true);
  EXPECT_EQ(GetWorkshopState().handPile.front().name, "AlguesHumides") << "no script global: never";
}

TEST_F(WorkshopRules, ObjectsLeftInTheWorldGiveSomethingBack) {
  const WorkshopItem lensFire = Made({"Lentille", "Amadou", "BoisDEpave"}, "FeuPretAPartir");
  workshop::ApplyLeaveRules(lensFire);
  ASSERT_EQ(GetWorkshopState().handPile.size(), 1u);
  EXPECT_EQ(GetWorkshopState().handPile.front().name, "Lentille");
  EXPECT_EQ(table.GetFirstCombinationId(), -1) << "the decomposition read is closed";

  // This object and the next two were not made in the table; their names alone decide. The cage
  // goes on top of the pile and Zib to the companion, which is why the pile ends with two objects.
  workshop::ApplyLeaveRules({"SerpentEnCage", 9, 0});
  EXPECT_EQ(GetWorkshopState().handPile.front().name, "CageReparee");
  workshop::ApplyLeaveRules({"ZibTenantUnCouteau", 10, 0});
  EXPECT_EQ(GetWorkshopState().companion.name, "Zib");
  workshop::ApplyLeaveRules({"Couteau", 11, 0});
  EXPECT_EQ(GetWorkshopState().handPile.size(), 2u) << "any other object gives nothing";
}

TEST_F(WorkshopRules, AFireMadeWithTheBurntRagIsBadUnlessTheCompanionHoldsIt) {
  // Both fires carry the same name, so only the components found through the instance id tell them
  // apart.
  const WorkshopItem badFire = Made({"Briquet", "ChiffonBrule", "Houille"}, "FeuPretAPartir");
  const WorkshopItem goodFire = Made({"Briquet", "Lichen", "Houille"}, "FeuPretAPartir");
  GetWorkshopState().handPile = {goodFire};
  EXPECT_FALSE(workshop::HasBadFireObject());
  GetWorkshopState().companion = badFire;
  EXPECT_FALSE(workshop::HasBadFireObject()) << "the companion is not searched";
  GetWorkshopState().pages[6][{0, 0}] = badFire;
  EXPECT_TRUE(workshop::HasBadFireObject());
  // The bad fire leaves the page before it joins the pile, so the last check proves that the pile
  // is searched too.
  GetWorkshopState().pages[6].clear();
  GetWorkshopState().handPile.push_back(badFire);
  EXPECT_TRUE(workshop::HasBadFireObject());
}

}  // namespace
