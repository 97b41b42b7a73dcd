/*
 * Checks a list of rectangular zones, each stored with a signed value and addressed by its place
 * in insertion order.
 */
#include "display/ZoneList.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoneList, KeepsZonesInInsertionOrder) {
  CZoneList zones;
  EXPECT_EQ(zones.Count(), 0);
  EXPECT_TRUE(zones.Add(10, 20, 30, 5, 111));
  EXPECT_TRUE(zones.Add(-4, 7, 0, 0, -2));
  ASSERT_EQ(zones.Count(), 2);

  CZoneRect rect;
  intptr_t value = 0;
  ASSERT_TRUE(zones.GetRect(0, &rect));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  // Add takes a position and a size while GetRect hands back edges, so 10 + 30 gives the right
  // edge 40 and 20 + 5 the bottom 25.
  EXPECT_EQ(rect.right, 40);
  EXPECT_EQ(rect.bottom, 25);
  ASSERT_TRUE(zones.GetValue(0, &value));
  EXPECT_EQ(value, 111);

  ASSERT_TRUE(zones.GetRect(1, &rect));
  EXPECT_EQ(rect.right, rect.left);
  EXPECT_EQ(rect.bottom, rect.top);
  ASSERT_TRUE(zones.GetValue(1, &value));
  EXPECT_EQ(value, -2);
}

TEST(ZoneList, OutOfRangeOrNullOutputWritesNothing) {
  CZoneList zones;
  zones.Add(1, 2, 3, 4, 5);
  // The 9s match nothing in the stored zone, so a failed call that wrote to its output would show.
  CZoneRect rect{9, 9, 9, 9};
  intptr_t value = 9;
  EXPECT_FALSE(zones.GetRect(1, &rect));
  EXPECT_FALSE(zones.GetValue(1, &value));
  EXPECT_FALSE(zones.GetRect(0, nullptr));
  EXPECT_FALSE(zones.GetValue(0, nullptr));
  EXPECT_EQ(rect.left, 9);
  EXPECT_EQ(value, 9);
}

TEST(ZoneList, ClearNumbersNewZonesFromZero) {
  CZoneList zones;
  zones.Add(1, 1, 1, 1, 1);
  zones.Add(2, 2, 2, 2, 2);
  zones.Clear();
  EXPECT_EQ(zones.Count(), 0);
  zones.Add(3, 3, 3, 3, 3);
  intptr_t value = 0;
  ASSERT_TRUE(zones.GetValue(0, &value));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(zones.Count(), 1);
}

}  // namespace
