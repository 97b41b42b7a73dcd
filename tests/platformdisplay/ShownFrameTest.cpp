// The copy of the shown frame that lets a window skip a still screen: only
// a frame equal in size, layout and every pixel matches it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display/ShownFrame.h"

namespace {

// A 3 x 2 frame of 16-bit pixels in rows of 8 bytes: 6 bytes of pixels and
// 2 of padding.
struct Bytes {
  std::vector<uint8_t> data = std::vector<uint8_t>(16, 0);
  plat::Frame Frame(plat::FrameLayout layout = plat::FrameLayout::R5G6B5, int width = 3, int height = 2) {
    return {data.data(), width, height, 8, layout};
  }
};

TEST(ShownFrame, OnlyTheSamePixelsInTheSameShapeMatch) {
  struct Case {
    const char* why;
    void (*change)(Bytes& next, plat::Frame& frame);
    bool matches;
  };
  const Case cases[] = {
      {"the same frame again", [](Bytes&, plat::Frame&) {}, true},
      {"padding past a row is not shown", [](Bytes& next, plat::Frame&) { next.data[6] = 0xFF; }, true},
      {"the last byte of the last pixel", [](Bytes& next, plat::Frame&) { next.data[13] = 1; }, false},
      {"the first byte of the first pixel", [](Bytes& next, plat::Frame&) { next.data[0] = 1; }, false},
      {"another layout of the same bytes",
       [](Bytes&, plat::Frame& frame) { frame.layout = plat::FrameLayout::R5G5B5; }, false},
      {"one row fewer", [](Bytes&, plat::Frame& frame) { frame.height = 1; }, false},
      {"one column fewer", [](Bytes&, plat::Frame& frame) { frame.width = 2; }, false},
  };
  for (const Case& c : cases) {
    Bytes shown;
    shown.data[3] = 0x5A;
    plat::ShownFrame kept;
    kept.Keep(shown.Frame());
    Bytes next = shown;
    plat::Frame frame = next.Frame();
    c.change(next, frame);
    EXPECT_EQ(kept.Matches(frame), c.matches) << c.why;
  }
}

TEST(ShownFrame, NothingMatchesBeforeAFrameIsKeptOrAfterItIsForgotten) {
  Bytes bytes;
  plat::ShownFrame kept;
  EXPECT_FALSE(kept.Matches(bytes.Frame())) << "nothing shown yet";
  kept.Keep(bytes.Frame());
  EXPECT_TRUE(kept.Matches(bytes.Frame()));
  kept.Forget();
  EXPECT_FALSE(kept.Matches(bytes.Frame())) << "the window's picture was lost";
}

TEST(ShownFrame, KeepsACopyNotTheCallersPixels) {
  Bytes bytes;
  plat::ShownFrame kept;
  kept.Keep(bytes.Frame());
  bytes.data[2] = 7;  // the engine draws its next frame into the same memory
  EXPECT_FALSE(kept.Matches(bytes.Frame()));
}

}  // namespace
