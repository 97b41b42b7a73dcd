/*
 * Checks CGapBuffer against a std::vector given the same insertions, then tests searching and
 * clearing on their own. The insertion patterns differ in how far the position jumps between
 * steps, which moves the gap in different ways.
 */
#include "base/GapBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Where each of forty insertions goes, given the count already there.
struct Pattern {
  const char* name;
  // The result must lie between 0 and count, as both containers insert there.
  size_t (*at)(size_t count, int step);
};

// With 12 elements "back and forth" gives 4 on an even step and 9 on an odd one. "scattered"
// divides by count + 1, which allows the end position and avoids dividing by zero on the first
// insertion.
const Pattern kPatterns[] = {
    {"front", [](size_t, int) { return size_t(0); }},
    {"back", [](size_t count, int) { return count; }},
    {"middle", [](size_t count, int) { return count / 2; }},
    {"back and forth", [](size_t count, int step) { return step % 2 == 0 ? count / 3 : count - count / 4; }},
    {"scattered", [](size_t count, int step) { return size_t(step * 7) % (count + 1); }},
};

TEST(GapBufferTest, KeepsTheOrderOfAVectorFilledAlike) {
  for (const Pattern& pattern : kPatterns) {
    CGapBuffer<std::string> buffer;
    std::vector<std::string> expected;
    for (int step = 0; step < 40; ++step) {
      const size_t at = pattern.at(expected.size(), step);
      const std::string text = "line " + std::to_string(step);
      buffer.Insert(at, text);
      expected.insert(expected.begin() + std::ptrdiff_t(at), text);
      ASSERT_EQ(buffer.Size(), expected.size()) << pattern.name;
      // The whole content is compared after each insertion, so a failure names the step that broke
      // it.
      for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(buffer[i], expected[i]) << pattern.name << " step " << step;
    }
  }
}

TEST(GapBufferTest, FindsTheFirstEqualElementOnEitherSideOfTheGap) {
  CGapBuffer<std::string> buffer;
  for (const char* text : {"a", "b", "c", "b", "d"}) buffer.Insert(buffer.Size(), text);
  buffer.Insert(2, "x");  // the gap now stands after "x": a b x | c b d
  EXPECT_EQ(buffer.Find("a"), 0u);
  // "b" stands at 1 and 4, on both sides of the gap; the lower index wins.
  EXPECT_EQ(buffer.Find("b"), 1u);
  EXPECT_EQ(buffer.Find("x"), 2u);
  EXPECT_EQ(buffer.Find("c"), 3u);
  EXPECT_EQ(buffer.Find("d"), 5u);
  EXPECT_EQ(buffer.Find("missing"), buffer.Size());
  EXPECT_EQ(buffer.Find(""), buffer.Size()) << "the spare slots of the gap are no elements";
}

TEST(GapBufferTest, StartsAgainEmptyAfterClear) {
  CGapBuffer<std::string> buffer;
  // Twenty insertions leave old texts behind that must not show up after Clear.
  for (int i = 0; i < 20; ++i) buffer.Insert(0, std::to_string(i));
  buffer.Clear();
  EXPECT_EQ(buffer.Size(), 0u);
  buffer.Insert(0, "only");
  ASSERT_EQ(buffer.Size(), 1u);
  EXPECT_EQ(buffer[0], "only");
}

}  // namespace
