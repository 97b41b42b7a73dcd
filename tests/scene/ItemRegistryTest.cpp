/*
 * Checks the static registry that records each item as it is constructed, along with its state,
 * its previous state and a mark. Items enter themselves through the CItem constructor, SetState
 * updates and marks their record, and the Find functions append matching records to the caller's
 * list. The registry is shared by the whole process, so the fixture empties it before and after
 * each test.
 */
#include "scene/ItemRegistry.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/Item.h"

namespace {

class PlainItem : public CItem {
 public:
  // The base constructor enters the item before m_name is assigned, so the record starts with an
  // empty name whatever is passed here.
  PlainItem(int kind, const std::string& name) : CItem(kind) { m_name = name; }
  void Refresh() override {}
};

class ItemRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { CItemRegistry::Clear(); }
  void TearDown() override { CItemRegistry::Clear(); }

  // Uses a fresh list for each call, because FindByState returns the size of the whole list,
  // earlier entries included.
  static size_t CountByState(int state, int kind) {
    std::vector<ItemRecord*> found;
    return CItemRegistry::FindByState(found, state, kind);
  }
};

TEST_F(ItemRegistryTest, EveryItemIsEnteredWhenConstructed) {
  PlainItem zone(4, "");
  zone.Init("Door", 0, 0, 0, 0);
  std::vector<ItemRecord*> found;
  ASSERT_EQ(CItemRegistry::FindByState(found, 0, 4), 1u);
  EXPECT_EQ(found[0]->item, &zone);
  EXPECT_EQ(found[0]->name, "") << "the name as it was at construction";
  EXPECT_FALSE(found[0]->marked);
  // SetState does four things at once: it stores the new state, keeps the old one as
  // previousState, copies the item's current name and sets the mark.
  EXPECT_TRUE(CItemRegistry::SetState(&zone, 1));
  EXPECT_EQ(found[0]->name, "Door") << "copied again when created";
  EXPECT_EQ(found[0]->state, 1);
  EXPECT_EQ(found[0]->previousState, 0);
  EXPECT_TRUE(found[0]->marked);
  CItemRegistry::Add(nullptr);
  CItemRegistry::Add(&zone);
  EXPECT_EQ(CountByState(CItemRegistry::kAnyState, CItemRegistry::kAnyKind), 1u);
  EXPECT_EQ(found[0]->state, 1) << "an address entered again keeps its record";
  EXPECT_TRUE(found[0]->marked);
}

TEST_F(ItemRegistryTest, QueriesByStateAndKindWithWildcards) {
  PlainItem a(1, "a"), b(1, "b"), c(2, "c");
  CItemRegistry::SetState(&a, 1);
  CItemRegistry::SetState(&b, 2);
  CItemRegistry::SetState(&c, 1);
  struct Case {
    int state, kind;
    size_t count;
  };
  // State 7 and kind 21 match everything: {7, 21} finds all three items, {7, 1} finds a and b, and
  // {1, 21} finds a and c.
  const Case cases[] = {
      {7, 21, 3}, {7, 1, 2}, {1, 21, 2}, {1, 1, 1}, {2, 2, 0}, {5, 21, 0},
  };
  for (const Case& q : cases) {
    EXPECT_EQ(CountByState(q.state, q.kind), q.count) << q.state << "/" << q.kind;
  }
  // Two null entries are there first and one record of kind 2 is appended, so the result is 3.
  std::vector<ItemRecord*> found(2, nullptr);
  EXPECT_EQ(CItemRegistry::FindByState(found, 7, 2), 3u) << "appends to the caller's list";
  PlainItem stranger(1, "x");
  CItemRegistry::Clear();
  // After Clear the item still exists but has no record, and SetState does not create one.
  EXPECT_FALSE(CItemRegistry::SetState(&stranger, 1));
}

TEST_F(ItemRegistryTest, GenerationsAndMarks) {
  PlainItem old(1, "old");
  CItemRegistry::SetState(&old, 3);
  CItemRegistry::NewGeneration();
  std::vector<ItemRecord*> found;
  EXPECT_EQ(CItemRegistry::FindMarked(found, 21), 0u) << "a new generation clears the marks";
  EXPECT_EQ(CItemRegistry::FindUnmarked(found, 21), 1u);

  PlainItem fresh(2, "fresh");
  CItemRegistry::SetState(&fresh, 4);
  // Emptied before each further search, or the records already found would be counted again.
  found.clear();
  // Only `fresh` was entered after NewGeneration; `old` belongs to the generation before and is
  // left out.
  ASSERT_EQ(CItemRegistry::FindSinceGeneration(found, 1, 21), 1u);
  EXPECT_EQ(found[0]->item, &fresh);
  found.clear();
  EXPECT_EQ(CItemRegistry::FindMarked(found, 2), 1u);
  CItemRegistry::ClearMarks(4, 21);
  found.clear();
  EXPECT_EQ(CItemRegistry::FindMarked(found, 21), 0u);
}

TEST(ItemStateName, NamesEachStateAndNothingElse) {
  const char* const names[] = {"Unknown state", "Created", "Destroyed", "PreRefreshed",
                               "Refreshed",     "Deleted", "Instable",  "Unknown state"};
  // The loop runs past the last state, so both ends, 0 and 7, fall back to the same text as -1.
  for (int state = 0; state <= 7; ++state) EXPECT_STREQ(ItemStateName(state), names[state]) << state;
  EXPECT_STREQ(ItemStateName(-1), "Unknown state");
}

}  // namespace
