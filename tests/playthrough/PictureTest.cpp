// The play-throughs' pictures: PNG files written and read back, frames
// reduced for their references, and the comparison within a tolerance.
#include <gtest/gtest.h>

#include <string>

#include "tests/TestFolder.h"
#include "tests/playthrough/Picture.h"

namespace playthrough {
namespace {

// Checks PNG writing and reading, block reduction and tolerance comparison on pictures of a few
// pixels, whose expected results can be worked out by hand. Make builds each picture from literal
// 0x00RRGGBB pixels given row by row, so their number has to be width times height. Files go into
// a TestFolder that each file test creates for itself, and the tests share no other state.
Picture Make(int width, int height, std::vector<uint32_t> pixels) { return Picture{width, height, std::move(pixels)}; }

TEST(PlayThroughPicture, APngWrittenReadsBackPixelForPixel) {
  TestFolder folder("picture");
  // Six different colours, among them each pure channel and one with three unequal channels, make
  // swapped channels or misplaced pixels show.
  const Picture picture = Make(3, 2, {0x000000, 0xFFFFFF, 0x123456, 0xFF0000, 0x00FF00, 0x0000FF});
  std::string error;
  const std::filesystem::path file = folder / "deeper" / "frame.png";
  ASSERT_TRUE(WritePng(file, picture, error)) << error;
  Picture read;
  ASSERT_TRUE(ReadPng(file, read, error)) << error;
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  EXPECT_EQ(read.pixels, picture.pixels);
}

TEST(PlayThroughPicture, AFileThatIsNoPngIsRefusedWithAReason) {
  TestFolder folder("picture");
  Picture read;
  std::string error;
  EXPECT_FALSE(ReadPng(folder.Write("frame.png", "not a picture"), read, error));
  EXPECT_FALSE(error.empty());
  // `error` may still hold the first refusal's text, so only the return value counts here.
  EXPECT_FALSE(ReadPng(folder / "missing.png", read, error));
}

TEST(PlayThroughPicture, ReducingAveragesEachBlockAndDropsTheLeftOver) {
  // 5 x 2 halved: two blocks of 2 x 2 per channel, the fifth column dropped.
  const Picture picture = Make(5, 2, {0x000000, 0x030303, 0xFF0000, 0xFF0000, 0x777777,  //
                                      0x000000, 0x000000, 0x0000FF, 0x0000FF, 0x777777});
  const Picture reduced = Reduce(picture, 2);
  EXPECT_EQ(reduced.width, 2);
  EXPECT_EQ(reduced.height, 1);
  EXPECT_EQ(reduced.pixels, (std::vector<uint32_t>{0x010101, 0x800080})) << "3/4 rounds to 1, 510/4 to 128";
}

TEST(PlayThroughPicture, ComparisonCountsThePixelsBeyondTheTolerance) {
  struct Case {
    uint32_t seen, reference;
    int tolerance, pixelsOff, worst;
    const char* why;
  };
  // The worst difference is reported even when no pixel counts as off: red 0x10 against 0x18 gives
  // 8 with pixelsOff 0.
  const Case cases[] = {
      {0x102030, 0x102030, 0, 0, 0, "the same"},
      {0x102030, 0x182030, 8, 0, 8, "at the tolerance"},
      {0x102030, 0x102039, 8, 1, 9, "blue one beyond"},
      {0xFF0000, 0x000000, 8, 1, 255, "red at its farthest"},
  };
  for (const Case& test : cases) {
    const Picture reference = Make(2, 1, {0x404040, test.reference});
    const Comparison result = Compare(Make(2, 1, {0x404040, test.seen}), reference, test.tolerance);
    EXPECT_TRUE(result.sameSize) << test.why;
    EXPECT_EQ(result.pixelsOff, test.pixelsOff) << test.why;
    EXPECT_EQ(result.worstChannel, test.worst) << test.why;
    // The mask clears the bits that the shift moves from one channel into the next; 0x182030 dims
    // to 0x06080C.
    const uint32_t marked = test.pixelsOff > 0 ? 0xFF0000 : (test.reference >> 2) & 0x3F3F3F;
    EXPECT_EQ(result.difference.pixels, (std::vector<uint32_t>{0x101010, marked})) << test.why;
  }
  EXPECT_FALSE(Compare(Make(1, 1, {0}), Make(2, 1, {0, 0}), 8).sameSize);
}

}  // namespace
}  // namespace playthrough
